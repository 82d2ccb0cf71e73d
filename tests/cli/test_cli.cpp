/*
 * Runs the built skorna-cli as a child process and checks its exit status, standard output (mostly
 * JSON) and standard error against schemes, fragment libraries and Paradox tables that each test
 * writes into its own temporary directory. runCli is the common path: it starts the tool with the
 * chosen environment and working directory, waits, and packs status, output bytes and trimmed
 * error text into a CliRun, which json parses. The Cli fixture registers classes once per suite,
 * and writeScheme builds the scheme several tests share. The cases hold the tool to three
 * statuses: 0 for success, 1 for a failure with a message on standard error, and 2 for a wrong
 * command line. Many tests first lay out an installation with the demo command and then damage or
 * copy it.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <fstream>
#include <numbers>
#include <set>
#include <thread>

#include "db/paradoxfile.h"
#include "db/session.h"
#include "db/table.h"
#include "platform/codec.h"
#include "support/fixtures.h"
#include "support/helplanguage.h"

namespace {

namespace build = blocks::build;

// Outcome of one run. err is decoded from UTF-8 and trimmed, so a one-line message compares whole,
// without its trailing newline.
struct CliRun {
    int status = -1;
    QByteArray out;
    QString err;
};

// An empty workDir keeps the test's own working directory, and an empty env means the system
// environment. The process gets up to 60 seconds, and the result is read from it whatever the wait
// returned.
CliRun runCli(const QStringList& args, const QString& workDir = {}, const QProcessEnvironment& env = {}) {
    QProcess p;
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    // The tool's texts as written, whatever the locale, unless a test asks for a language.
    QProcessEnvironment e = env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env;
    // Inserted only when the variable is absent: a test that sets SKORNA_TEXTS, even to an empty
    // value, keeps its own setting, and the tool then picks its language from the locale.
    if (!e.contains(QStringLiteral("SKORNA_TEXTS")))
        e.insert(QStringLiteral("SKORNA_TEXTS"), QStringLiteral("original"));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(SKORNA_CLI_PATH), args);
    p.waitForFinished(60000);
    // Standard output stays as raw bytes, because JSON and PNG-free text are parsed or compared by
    // the callers. Standard error becomes a trimmed QString.
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

// Output that is not a JSON object yields an empty object, so a lookup gives an undefined value
// (toInt returns 0) rather than throwing. The caller's own status check reports the real failure.
QJsonObject json(const CliRun& r) {
    return QJsonDocument::fromJson(r.out).object();
}

class Cli : public ::testing::Test {
protected:
    // Runs once before any test of the suite writes or reads a scheme.
    static void SetUpTestSuite() { fixtures::registerClasses(); }

    // A scheme with a line, a curve, an arc, a text, and blocks of several kinds drawing fragment 1.
    std::string writeScheme() {
        auto frag = fixtures::lineFragment({{{0, 0}, {20, 0}}, {{0, -6}, {20, -6}}}, {20, 0}, {10, -3});
        fixtures::writeLibrary(dir.file("frag.frg"), {{1, frag.get()}});
        fixtures::SchemeSpec spec;
        // A Windows path. The dump test expects the drive dropped and the rest joined to the
        // installation directory, giving <dir>/SCHEMES/FRAG.FRG.
        spec.fragLibName = "C:\\SCHEMES\\FRAG.FRG";
        // Object 0: a white line at y = 100 from x = 0 to 400. The dump reports the last argument
        // as Section 4, which matches the section added below.
        spec.objects.push_back(fixtures::line({0, 100}, {400, 100}, 0xFFFFFF, 2, 4));
        // "Привіт" in Windows-1251.
        spec.objects.push_back(
            build::text("\xCF\xF0\xE8\xE2\xB3\xF2", {20, 20}, 0x00FFFF, {.height = -19, .weight = 0}));
        // Object 2: an arc from angle 0 to pi. The locale test reads its EndAngle back as pi.
        spec.objects.push_back(build::arc({200, 150}, {300, 250}, 0, std::numbers::pi, 0xFF, 2, 1));
        spec.objects.push_back(build::curve({{0, 300}, {100, 200}, {200, 300}}, 0xFFFF00, 2));
        // Object 4: a manual block drawing fragment 1 with code 101, number 1 and label QS1. The
        // find and state tests depend on these values.
        spec.objects.push_back(
            build::device<blocks::TBlockManual>(1, {100, 100}, 0xFFFFFF, 0, 101, 1, "QS1", {0, 5}));
        // Object 5. Its RefKind 'P' comes back in the dump as the string "P".
        auto rotated = fixtures::block<blocks::TBlockRef>(1, {300, 100}, 0xFFFFFF, 3);
        rotated->RefKind = 'P';
        rotated->RefNumber = 12;
        spec.objects.push_back(std::move(rotated));
        // Object 6 draws fragment 99, which the library lacks. It is the source of the single
        // warning that dump reports.
        spec.objects.push_back(fixtures::block<blocks::TBlockFragment>(99, {350, 100}));
        // Section number 4 with a name converted to Windows-1251. The dump gives the name back in
        // UTF-8.
        spec.sections.push_back(std::make_unique<scheme::TPart>(4, 1, 2, platform::utf8ToCp1251("секція")));
        fixtures::writeScheme(dir.file("ss123.shm"), spec);
        // The scheme holds seven objects in this order: line, text, arc, curve, manual block,
        // reference block and fragment block. Tests index the dump output by these positions.
        return dir.file("ss123.shm");
    }

    // Each test gets a TempDir of its own, so files written by one test never meet another's.
    fixtures::TempDir dir;
};

}  // namespace

// Uses --dir to make the installation the temporary directory, so the library named in the header
// resolves to the file written by writeScheme.
TEST_F(Cli, DumpShowsHeaderObjectsSectionsAndWarnings) {
    const CliRun r = runCli({"dump", QString::fromStdString(writeScheme()), "--dir",
                             QString::fromStdString(dir.path().string())});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject o = json(r);
    EXPECT_EQ(o["header"]["format"].toInt(), 401);
    EXPECT_EQ(o["header"]["signature"].toString(), "MainShem 06/97");
    // The header's FragLibName comes out resolved. With C:\SCHEMES\FRAG.FRG and --dir D, the
    // result is D/SCHEMES/FRAG.FRG.
    EXPECT_EQ(o["header"]["FragLibName"].toString().toStdString(), dir.path().string() + "/SCHEMES/FRAG.FRG");
    const QJsonArray objects = o["objects"].toArray();
    ASSERT_EQ(objects.size(), 7);
    EXPECT_EQ(objects[0]["class"].toString(), "TShemLine");
    EXPECT_EQ(objects[0]["Section"].toInt(), 4);
    // The line from (0,100) to (400,100) is reported with a box wider than its end points: 5 units
    // more to the left, 2 to the right, and 5 above and below.
    EXPECT_EQ(objects[0]["rect"].toArray(), (QJsonArray{-5, 95, 402, 105}));
    EXPECT_EQ(objects[1]["Text"].toString(), QString::fromUtf8("Привіт"));
    EXPECT_EQ(objects[1]["Font"]["FaceName"].toString(), "Arial");
    EXPECT_EQ(objects[4]["class"].toString(), "TBlockManual");
    // No --states table is given, so the manual block's state is 192. The render test draws this
    // state as the silver, undetermined square.
    EXPECT_EQ(objects[4]["StateCode"].toInt(), 192);
    EXPECT_EQ(objects[5]["RefKind"].toString(), "P");
    EXPECT_EQ(o["sections"][0]["Name"].toString(), QString::fromUtf8("секція"));
    EXPECT_EQ(o["quickLinks"].toArray().size(), 10);
    const QJsonArray warnings = o["warnings"].toArray();
    // Exactly one warning: the missing fragment 99. Fragment 1 is present and adds nothing.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].toString(),
              QString::fromUtf8("ВНИМАНИЕ! В библиотеке фрагментов нет фрагмента №99"));
}

TEST_F(Cli, HitAndConnected) {
    const QString scheme = QString::fromStdString(writeScheme());
    // Scheme coordinates (50, 101) lie one unit from the white line at y = 100, so the hit is
    // object 0. A point at (5000, 5000) hits nothing, and the index is -1.
    CliRun r = runCli({"hit", scheme, "50", "101"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(json(r)["index"].toInt(), 0);
    r = runCli({"hit", scheme, "5000", "5000"});
    EXPECT_EQ(json(r)["index"].toInt(), -1);

    r = runCli({"connected", scheme, "0"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The white line passes through the origins of the three white blocks.
    EXPECT_EQ(json(r)["highlighted"].toArray(), (QJsonArray{0, 4, 5, 6})) << r.out.toStdString();
    EXPECT_EQ(json(r)["flags"].toArray().size(), 7);
    // Index 70 lies beyond the seven objects, which is a failure (status 1), not a usage error.
    r = runCli({"connected", scheme, "70"});
    EXPECT_EQ(r.status, 1);
}

// The bounds dump gives and the hit test goes by hold the whole drawn arc: a half circle through
// angle 0 (once a rectangle of width 0, never drawn nor hit) and the top of a tall box's ellipse.
TEST_F(Cli, ArcBoundsAndHitsCoverTheWholeDrawnArc) {
    fixtures::SchemeSpec spec;  // no fragment library named
    constexpr double pi = std::numbers::pi;
    // A circle in the box 0..100 with angles from 3pi/2 to pi/2 and width 0. The dump expects only
    // the right half, rect {50, 0, 100, 100}.
    spec.objects.push_back(build::arc({0, 0}, {100, 100}, 3 * pi / 2, pi / 2, 0xFF, 0));
    // The top quarter of an ellipse in a 60 x 400 box, with width 2. Its rect {198, -2, 262, 172}
    // is the box's top, widened by the pen's 2 units on three sides.
    spec.objects.push_back(build::arc({200, 0}, {260, 400}, pi / 4, 3 * pi / 4, 0xFF, 2));
    fixtures::writeScheme(dir.file("e.shm"), spec);
    const QString scheme = QString::fromStdString(dir.file("e.shm"));

    CliRun r = runCli({"dump", scheme});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonArray objects = json(r)["objects"].toArray();
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0]["rect"].toArray(), (QJsonArray{50, 0, 100, 100}));
    EXPECT_EQ(objects[1]["rect"].toArray(), (QJsonArray{198, -2, 262, 172}));
    struct Case {
        const char* x;
        const char* y;
        int index;
    };
    // (99,50) lies on the right half of the circle, which is drawn. (1,50) lies on its undrawn
    // left half. (230,1) is at the ellipse's top. (230,40) is inside the ellipse under that arc.
    // (50,50) is the circle's centre. Only points on a drawn stroke count as hits.
    const Case cases[] = {
        {"99", "50", 0}, {"1", "50", -1}, {"230", "1", 1}, {"230", "40", -1}, {"50", "50", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.x) + "," + c.y);
        r = runCli({"hit", scheme, c.x, c.y});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(json(r)["index"].toInt(), c.index);
    }

    // Named absolutely or relatively, a scheme without a library draws the same.
    const QString byPath = QString::fromStdString(dir.file("by-path.png"));
    // With zoom 100 and shift 0 0, one scheme unit is one pixel, so the circle's right edge falls
    // near pixel column 100.
    r = runCli({"render", scheme, "-o", byPath, "--zoom", "100", "--shift", "0", "0", "--size", "300x300"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The same render, with relative scheme and output names resolved against the working
    // directory. The two images must be identical.
    r = runCli(
        {"render", "e.shm", "-o", "by-name.png", "--zoom", "100", "--shift", "0", "0", "--size", "300x300"},
        QString::fromStdString(dir.path().string()));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage img(byPath);
    ASSERT_EQ(img.size(), QSize(300, 300));
    EXPECT_EQ(img, QImage(QString::fromStdString(dir.file("by-name.png"))));
    // The right half of the circle is drawn, the left one not.
    const auto redIn = [&img](int from, int to) {
        int n = 0;
        for (int x = from; x <= to; ++x) n += img.pixelColor(x, 50) == QColor(255, 0, 0) ? 1 : 0;
        return n;
    };
    EXPECT_GT(redIn(95, 100), 0);
    EXPECT_EQ(redIn(0, 5), 0);
}

TEST_F(Cli, FindListsMatchesInReadingOrderWithoutRegardToCase) {
    const QString scheme = QString::fromStdString(writeScheme());
    struct Case {
        const char* sought;
        QJsonArray indexes;
        // Read only when the case expects matches.
        const char* field;  ///< of the first match
    };
    // The text "Привіт" sits above the block labelled QS1 (code 101, number 1).
    const Case cases[] = {
        {"привіт", {1}, "Text"}, {"ПРИВІТ", {1}, "Text"}, {"qs", {4}, "Label"}, {"101", {4}, "EqCode"},
        {"1", {4}, "Label"},     {"10", {}, ""},          {"нема", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sought);
        const CliRun r = runCli({"find", scheme, QString::fromUtf8(c.sought)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QJsonArray matches = json(r)["matches"].toArray();
        QJsonArray indexes;
        for (const auto& m : matches) indexes.append(m.toObject().value("index").toInt());
        EXPECT_EQ(indexes, c.indexes) << r.out.toStdString();
        if (!matches.isEmpty()) {
            EXPECT_EQ(matches[0]["field"].toString(), c.field);
            EXPECT_EQ(matches[0]["rect"].toArray().size(), 4);
        }
    }
    // A find with no text to seek is a usage error, status 2.
    EXPECT_EQ(runCli({"find", scheme}).status, 2);
}

TEST_F(Cli, FailuresGiveTheSystemsMessages) {
    const std::string scheme = writeScheme();
    auto bytes = fixtures::readBytes(scheme);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        QString message;
    };
    const std::vector<Case> cases = {
        {"format number", [](auto& b) { b[16] = 0x90; }, QString::fromUtf8("Файл неизвестного формата")},
        {"signature", [](auto& b) { b[1] = 'X'; }, "Invalid acStream Format"},
        {"class name",
         [](auto& b) {
             // The search stops one short of the literal's end, so the closing NUL is not part of
             // the sought name. The second letter then turns TShemText into TZhemText.
             auto it = std::search(b.begin(), b.end(), std::begin("TShemText"), std::end("TShemText") - 1);
             *(it + 1) = 'Z';
         },
         "Class TZhemText not found"},
        {"truncated header", [](auto& b) { b.resize(600); }, "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto damaged = bytes;
        c.damage(damaged);
        fixtures::writeBytes(dir.file("bad.shm"), damaged);
        const CliRun r = runCli({"dump", QString::fromStdString(dir.file("bad.shm"))});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty());
        // The message, then the file and the cause on a line of their own.
        const QStringList lines = r.err.split('\n');
        // Exactly two lines: the message, then the file path followed by ": " and the cause.
        ASSERT_EQ(lines.size(), 2) << r.err.toStdString();
        EXPECT_EQ(lines[0], "skorna-cli: " + c.message);
        EXPECT_TRUE(lines[1].startsWith("skorna-cli: " + QString::fromStdString(dir.file("bad.shm")) + ": "))
            << r.err.toStdString();
    }
    // A missing library for the fragments command also fails with status 1 and writes nothing to
    // standard output.
    const CliRun missing = runCli({"fragments", QString::fromStdString(dir.file("nothing.frg"))});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.isEmpty());
}

TEST_F(Cli, FragmentsListsElements) {
    writeScheme();
    // The name is in upper case while the file was written as frag.frg.
    const CliRun r = runCli({"fragments", QString::fromStdString(dir.file("FRAG.FRG"))});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonArray f = json(r)["fragments"].toArray();
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0]["number"].toInt(), 1);
    // The lines span x 0..20 and y -6..0. The bounds are widened by one unit each way, giving {-1,
    // -7, 21, 1}.
    EXPECT_EQ(f[0]["bounds"].toArray(), (QJsonArray{-1, -7, 21, 1}));
    EXPECT_EQ(f[0]["Elements"][0]["class"].toString(), "TLine");
}

TEST_F(Cli, RenderShowsTheScheme) {
    const QString scheme = QString::fromStdString(writeScheme());
    const QString png = QString::fromStdString(dir.file("out.png"));
    const CliRun r =
        runCli({"render", scheme, "-o", png, "--zoom", "200", "--shift", "0", "0", "--size", "900x700"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QImage img(png);
    ASSERT_EQ(img.size(), QSize(900, 700));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(0, 96, 96));        // the panel's background
    EXPECT_EQ(img.pixelColor(100, 200), QColor(255, 255, 255));  // the white line at y = 100
    // The manual block's state square, undetermined: silver at (110, 97) scheme = (220, 194) pixels.
    EXPECT_EQ(img.pixelColor(220, 194), QColor(192, 192, 192));
    // Without --zoom, --shift or --size, the other formats must still produce a non-trivial file.
    // Size alone is checked, not content.
    for (const char* ext : {"svg", "pdf"}) {
        const QString out = QString::fromStdString(dir.file(std::string("out.") + ext));
        const CliRun v = runCli({"render", scheme, "-o", out});
        EXPECT_EQ(v.status, 0) << ext << v.err.toStdString();
        EXPECT_GT(QFileInfo(out).size(), 100);
    }
}

TEST_F(Cli, StatesFromNpoTableColourTheSquares) {
    // Three manual blocks 101, 102, 103 with number 1: the table says "1" (on), "0" (off) and "x".
    auto frag = fixtures::lineFragment({{{0, 0}, {20, 0}}}, {20, 0}, {10, -10});
    fixtures::writeLibrary(dir.file("frag.frg"), {{1, frag.get()}});
    fixtures::SchemeSpec spec;
    spec.fragLibName = "C:\\S\\FRAG.FRG";
    for (int i = 0; i < 3; ++i) {
        // Blocks 100 units apart at codes 101, 102 and 103, all with number 1, so a single table
        // row with Kod S and Num 1 covers all three.
        spec.objects.push_back(
            build::device<blocks::TBlockManual>(1, {100 + 100 * i, 100}, 0xFFFFFF, 0, 101 + i, 1));
    }
    fixtures::writeScheme(dir.file("ss123.shm"), spec);
    {
        db::Session session("");
        session.addStandardAlias("d", dir.path().string(), "Paradox");
        db::Table::createTable(session, "d", "NPO.DB",
                               {{"Kod", db::FieldType::Alpha, 1},
                                {"Num", db::FieldType::Short, 0},
                                {"Sost", db::FieldType::Alpha, 255}});
        db::Table npo(session, "d", "NPO.DB");
        npo.open();
        npo.append();
        npo.setText("Kod", "S");
        npo.setInteger("Num", 1);
        // Sost holds one character per code, in order: "1" for 101, "0" for 102 and "x" for 103.
        npo.setText("Sost", "10x");
        npo.post();
    }
    const QString scheme = QString::fromStdString(dir.file("ss123.shm"));
    const QString states = QString::fromStdString(dir.file("npo.db"));  // letter case does not matter
    CliRun r = runCli({"dump", scheme, "--states", states});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonArray objects = json(r)["objects"].toArray();
    ASSERT_EQ(objects.size(), 3);
    // "1" gives state 254, "0" gives 255, and "x" stays at the undetermined 192. The render draws
    // these as red, green and silver.
    EXPECT_EQ(objects[0]["StateCode"].toInt(), 254);
    EXPECT_EQ(objects[1]["StateCode"].toInt(), 255);
    EXPECT_EQ(objects[2]["StateCode"].toInt(), 192);

    const QString png = QString::fromStdString(dir.file("states.png"));
    r = runCli({"render", scheme, "--states", states, "-o", png, "--zoom", "100", "--shift", "0", "0",
                "--size", "500x200"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage img(png);
    // Squares centred 10 right of and 10 above each origin, 4 units across.
    EXPECT_EQ(img.pixelColor(110, 90), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(210, 90), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(310, 90), QColor(192, 192, 192));

    // A --states table that does not exist fails the whole dump with status 1.
    r = runCli({"dump", scheme, "--states", QString::fromStdString(dir.file("none.db"))});
    EXPECT_EQ(r.status, 1);
}

TEST_F(Cli, PrintPutsThePageGridIntoAPdfColumnByColumn) {
    auto frag = fixtures::lineFragment({{{0, 0}, {20, 0}}});
    fixtures::writeLibrary(dir.file("frag.frg"), {{1, frag.get()}});
    fixtures::SchemeSpec spec;
    spec.fragLibName = "C:\\SCHEMES\\FRAG.FRG";
    spec.objects.push_back(fixtures::rect({0, 0}, {100, 100}));
    spec.objects.push_back(fixtures::block<blocks::TBlockFragment>(1, {1700, 1200}));
    spec.objects.push_back(fixtures::rect({1700, 1200}, {1800, 1300}));
    fixtures::writeScheme(dir.file("ss2.shm"), spec);
    const QString scheme = QString::fromStdString(dir.file("ss2.shm"));
    const QString pdf = QString::fromStdString(dir.file("out.pdf"));
    // Counts "/Type /Page" entries in the PDF. The [^s] keeps the page-tree "/Pages" object out of
    // the count.
    const auto pdfPages = [&] {
        QFile file(pdf);
        if (!file.open(QIODevice::ReadOnly)) return -1;
        return static_cast<int>(
            QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
    };

    // A4 at 600 dpi and print zoom 100: pages of 793 x 1122 units, 3 columns and 2 rows.
    CliRun r = runCli({"print", scheme, "-o", pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonObject o = json(r);
    // The grid is whole pages from the origin: 3 x 793 = 2379 wide and 2 x 1122 = 2244 high. This
    // is enough for the rectangle ending at (1800, 1300), since 1800 > 2 x 793 and 1300 > 1122.
    // Pages are listed column by column.
    EXPECT_EQ(o["printerScale"].toInt(), 625);
    EXPECT_EQ(o["pageWidth"].toInt(), 793);
    EXPECT_EQ(o["grid"].toArray(), (QJsonArray{0, 0, 2379, 2244}));
    EXPECT_EQ(o["pages"].toArray(), (QJsonArray{QJsonArray{0, 0}, QJsonArray{0, 1}, QJsonArray{1, 0},
                                                QJsonArray{1, 1}, QJsonArray{2, 0}, QJsonArray{2, 1}}));
    EXPECT_EQ(pdfPages(), 6);

    // Only the pages with something on them.
    r = runCli({"print", scheme, "-o", pdf, "--auto-plan", "--color"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Only two pages hold objects. (0,0) holds the first rectangle. (2,1) holds the block and
    // rectangle at (1700, 1200), because 1700 / 793 ≈ 2.1 and 1200 / 1122 ≈ 1.07.
    EXPECT_EQ(json(r)["pages"].toArray(), (QJsonArray{QJsonArray{0, 0}, QJsonArray{2, 1}}));
    EXPECT_EQ(pdfPages(), 2);

    r = runCli({"print", scheme, "-o", pdf, "--zoom", "50"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // At zoom 50 each page covers twice the scheme: 1586 x 2244 units. The far rectangle is then
    // in column 1 (1800 / 1586 ≈ 1.1) and row 0.
    EXPECT_EQ(json(r)["pages"].toArray(), (QJsonArray{QJsonArray{0, 0}, QJsonArray{1, 0}}));
    EXPECT_EQ(pdfPages(), 2);

    // Refused: a grid beyond 50 rows, and zooms outside what the dialog takes.
    fixtures::SchemeSpec tall;
    tall.fragLibName = spec.fragLibName;
    tall.objects.push_back(fixtures::rect({0, 0}, {10, 6000}));
    fixtures::writeScheme(dir.file("tall.shm"), tall);
    // A scheme 6000 units tall at zoom 1000 needs more than the 50 rows allowed. The tool refuses
    // with status 1 and the dialog's message, rather than printing.
    r = runCli({"print", QString::fromStdString(dir.file("tall.shm")), "-o", pdf, "--zoom", "1000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              QString::fromUtf8(
                  "skorna-cli: Масштаб печати 1000% не допускается: схема не помещается на 500 x 50 страниц. "
                  "Уменьшите масштаб"));
    EXPECT_TRUE(r.out.isEmpty());
    // 0 and 1001 lie outside the accepted 1..1000, and "x" is no number. All three are usage
    // errors.
    for (const char* zoom : {"0", "1001", "x"}) {
        SCOPED_TRACE(zoom);
        EXPECT_EQ(runCli({"print", scheme, "-o", pdf, "--zoom", zoom}).status, 2);
    }
    // print writes only PDF, so a .png output is refused as a usage error.
    EXPECT_EQ(runCli({"print", scheme, "-o", QString::fromStdString(dir.file("out.png"))}).status, 2);
}

TEST_F(Cli, DemoInstallationIsCompleteAndLoadsCleanly) {
    const QString root = QString::fromStdString(dir.file("demo"));
    CliRun r = runCli({"demo", root});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The root now holds the first demo, so a second run without --force must fail.
    EXPECT_EQ(runCli({"demo", root}).status, 1);  // refuses to overwrite
    EXPECT_EQ(runCli({"demo", root, "--force"}).status, 0);

    // Every scheme of every circuit loads without a message, states read from its NPO.DB.
    int schemes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path() / "demo")) {
        if (entry.path().extension() != ".shm") continue;
        ++schemes;
        SCOPED_TRACE(entry.path().string());
        const QString npo = QString::fromStdString((entry.path().parent_path() / "NPO.DB").string());
        // Each scheme is loaded with the demo root as installation (a trailing "/" is accepted)
        // and the NPO.DB beside it. Any warning counts as an unclean load.
        r = runCli(
            {"dump", QString::fromStdString(entry.path().string()), "--dir", root + "/", "--states", npo});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(json(r)["warnings"].toArray().isEmpty());
    }
    // At least four schemes in each of three circuits, plus three more.
    EXPECT_GE(schemes, 3 * 4 + 3);

    // The generated lists were built: three stations and a closing row per circuit.
    r = runCli({"table", root + "/data/PstAllDist.DB"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(json(r)["rows"].toArray().size(), 3 * 4);
}

TEST_F(Cli, CheckFindsEveryPlantedProblem) {
    const QString root = QString::fromStdString(dir.file("demo"));
    ASSERT_EQ(runCli({"demo", root}).status, 0);
    CliRun r = runCli({"check", root});
    // A fresh demo must pass check with status 0. Both streams are shown if it does not.
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("ok: ")) << r.out.toStdString();

    const auto demo = dir.path() / "demo";
    std::filesystem::remove(demo / "vesk101/sa101.shm");
    std::filesystem::remove(demo / "vesk101/sd101801.shm");
    std::filesystem::remove(demo / "vesk102/p102012.shm");
    std::filesystem::remove(demo / "vesk103/NPO.DB");
    // An empty library in circuit 102, so fragments its schemes use are reported as missing.
    fixtures::writeLibrary((demo / "vesk102/frag.frg").string(), {});  // a library without fragments
    auto obozn = fixtures::readBytes((demo / "vesk101/OBOZN.DB").string());
    // Half of OBOZN.DB is cut off, so its records can no longer be read.
    obozn.resize(obozn.size() / 2);
    fixtures::writeBytes((demo / "vesk101/OBOZN.DB").string(), obozn);

    r = runCli({"check", root});
    EXPECT_EQ(r.status, 1);
    const QString out = QString::fromUtf8(r.out);
    const char* const expected[] = {
        "OBOZN.DB",  // cut in half
        "station Самбір (circuit 101): line scheme sa101.shm missing",
        "device 801 has no detail scheme sd101801.shm",
        "scheme p102012.shm missing",
        "circuit 10345: equipment states NPO.DB missing in vesk103",
        "scheme ss102.shm: ВНИМАНИЕ! В библиотеке фрагментов нет фрагмента №",
    };
    // Each problem is sought as a substring of standard output, so the report's wording around it
    // and its order are free.
    for (const char* e : expected)
        EXPECT_TRUE(out.contains(QString::fromUtf8(e))) << e << "\n" << out.toStdString();
    // The summary goes to standard error, apart from the report on standard output.
    EXPECT_TRUE(r.err.contains("problem(s) found")) << r.err.toStdString();
}

// A copy of an installation reads and changes its own tables: the demo's session.ini names them
// relative to itself, check says when an alias still leads to another installation, and neither
// check nor reading a table leaves lock files behind.
TEST_F(Cli, CopiedInstallationsUseTheirOwnTablesAndReadingLeavesNoLocks) {
    namespace fs = std::filesystem;
    const fs::path original = dir.path() / "original", copy = dir.path() / "copy";
    ASSERT_EQ(runCli({"demo", QString::fromStdString(original.string())}).status, 0);
    const auto text = fixtures::readBytes((original / "session.ini").string());
    // The demo's alias points at "data", relative to session.ini, which is why a copied tree reads
    // its own tables.
    EXPECT_NE(std::string(text.begin(), text.end()).find("Path=data\n"), std::string::npos);
    fs::copy(original, copy, fs::copy_options::recursive);

    // Counts .lock files anywhere under the test's directory, covering both the original and the
    // copy.
    const auto lockFiles = [&] {
        int n = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            if (e.path().extension() == ".lock") ++n;
        return n;
    };
    const QString copyDir = QString::fromStdString(copy.string());
    CliRun r = runCli({"check", copyDir});
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    r = runCli({"table", copyDir + "/data/PKr.DB"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Neither check nor table leaves a lock file behind in either installation.
    EXPECT_EQ(lockFiles(), 0);

    // A copy made the old way: its alias names the original's tables by their absolute path.
    const std::string absolute = "[skorna]\nPath=" + (original / "data").string() + "\nDriver=Paradox\n";
    fixtures::writeBytes((copy / "session.ini").string(),
                         std::vector<uint8_t>(absolute.begin(), absolute.end()));
    r = runCli({"check", copyDir});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("points outside the installation")))
        << r.out.toStdString();
}

TEST_F(Cli, CommandLineConventions) {
    const QString scheme = QString::fromStdString(writeScheme());
    const QString d = QString::fromStdString(dir.path().string());
    const QString png = QString::fromStdString(dir.file("c.png"));
    // A scheme whose name starts with "-". After "--" it must be taken as a file, not an option.
    // The cases run in the test directory, so the bare name resolves there.
    std::filesystem::copy_file(scheme.toStdString(), dir.file("-odd.shm"));
    struct Case {
        QStringList args;
        int status;
        QString out;  // what standard output starts with
        QString err;  // what standard error starts with; empty: nothing on it
    };
    const std::vector<Case> cases = {
        {{"--version"}, 0, "skorna-cli " SKORNA_VERSION "\n", ""},
        {{"--help"}, 0, "Usage: skorna-cli COMMAND", ""},
        {{"dump", "--help"}, 0, "Usage: skorna-cli dump SCHEME.shm [OPTIONS]", ""},
        {{"table", "-h"}, 0, "Usage: skorna-cli table FILE.DB [OPTIONS]", ""},
        {{"dump", scheme, "--dir=" + d}, 0, "{\"header\":", ""},
        {{"dump", "--", "-odd.shm"}, 0, "{\"header\":", ""},
        {{"hit", scheme, "-5", "-5"}, 0, "{\"index\":-1}\n", ""},
        {{"render", scheme, "--zoom=200", "--shift", "-10", "-10", "-o", png, "--size=300x200"}, 0, "", ""},
        // Usage errors: status 2, one line naming the command.
        {{}, 2, "", "skorna-cli: no command given"},
        {{"frob"}, 2, "", "skorna-cli: unknown command 'frob' (see skorna-cli --help)"},
        {{"dump", scheme, "--force"},
         2,
         "",
         "skorna-cli: dump: option --force does not belong to this command (see skorna-cli dump --help)"},
        {{"dump", scheme, "--bogus"}, 2, "", "skorna-cli: dump: unknown option '--bogus'"},
        {{"dump", scheme, "extra"}, 2, "", "skorna-cli: dump: unexpected argument 'extra'"},
        {{"table"}, 2, "", "skorna-cli: table: table needs FILE.DB"},
        {{"table", "x.db", "--zoom", "5"}, 2, "", "skorna-cli: table: option --zoom does not belong"},
        {{"render", scheme}, 2, "", "skorna-cli: render: render needs -o"},
        {{"render", scheme, "--zoom=0", "-o", png},
         2,
         "",
         "skorna-cli: render: --zoom must be from 1 to 10000"},
        {{"hit", scheme, "1", "y"}, 2, "", "skorna-cli: hit: not a number for Y: y"},
        // Failures: status 1, the message after the tool's name, nothing on standard output.
        {{"dump", QString::fromStdString(dir.file("none.shm"))},
         1,
         "",
         QString::fromUtf8("skorna-cli: Файл схемы не найден: ")},
        {{"table", QString::fromStdString(dir.file("none.db"))}, 1, "", "skorna-cli: Table "},
        {{"connected", scheme, "70"}, 1, "", "skorna-cli: Object index 70 is outside the scheme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Every case runs with the temporary directory as working directory.
        const CliRun r = runCli(c.args, d);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        // An out prefix is checked when one is given. Otherwise a failing run must print nothing
        // on standard output.
        if (!c.out.isEmpty()) {
            EXPECT_TRUE(QString::fromUtf8(r.out).startsWith(c.out)) << r.out.toStdString();
        } else if (c.status != 0) {
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
        if (c.err.isEmpty()) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
        }
        // A usage error fits on one line. The empty command line is left out of this check.
        if (c.status == 2 && !c.args.isEmpty()) {
            EXPECT_FALSE(r.err.contains('\n')) << r.err.toStdString();
        }
    }
}

TEST_F(Cli, FailedWriteToStandardOutputIsAFailure) {
    // /dev/full accepts the open but fails every write, which lets the test check that a failed
    // write to standard output is noticed.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const QString scheme = QString::fromStdString(writeScheme());
    for (const QStringList& args : {QStringList{"--version"}, QStringList{"--help"},
                                    QStringList{"dump", "--help"}, QStringList{"dump", scheme}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(SKORNA_CLI_PATH), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        // Even --version and --help must end with status 1 when their output cannot be written.
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError())
                        .startsWith("skorna-cli: cannot write to standard output"));
    }
}

namespace {

// The decimal point of `locale` as the C library of a new process sees it ("." when it is missing).
QString decimalPoint(const QString& locale) {
    // Runs the locale program under LC_ALL = locale and returns its trimmed answer. An empty
    // string means it did not finish within 10 seconds.
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    p.setProcessEnvironment(env);
    p.start("locale", {"decimal_point"});
    if (!p.waitForFinished(10000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

// Numbers keep their point under a locale that writes a decimal comma: the output stays JSON.
TEST_F(Cli, JsonIsTheSameInEveryLocale) {
    const QString locale = "uk_UA.UTF-8";
    // localedef is tried only when the locale is missing. The check is repeated afterwards, and
    // the test is skipped if the decimal point is still not a comma.
    if (decimalPoint(locale) != ",") QProcess::execute("localedef", {"-i", "uk_UA", "-f", "UTF-8", locale});
    if (decimalPoint(locale) != ",")
        GTEST_SKIP() << "the locale uk_UA.UTF-8 is missing and cannot be generated";

    const QString scheme = QString::fromStdString(writeScheme());
    // A small table whose four fields cover an integer, a plain number, a currency value and a
    // timestamp. Each of them would come out with a comma under the Ukrainian locale if formatted
    // by the locale.
    db::TableImage image = db::makeImage({{"Num", db::FieldType::Short},
                                          {"Angle", db::FieldType::Number},
                                          {"Price", db::FieldType::Currency},
                                          {"When", db::FieldType::Timestamp}},
                                         "T");
    std::string record(static_cast<size_t>(image.recordSize), '\0');
    db::encodeInteger(image.fields[0], record, 1, "T");
    db::encodeDouble(image.fields[1], record, 1.5707963267948966);
    db::encodeDouble(image.fields[2], record, 12.25);
    // The timestamp has a fractional part, and the table command gives it back as the string
    // "63745056000000.5".
    db::encodeDouble(image.fields[3], record, 63745056000000.5);
    image.records.push_back(record);
    db::writeTable(dir.file("T.DB"), "T", image);

    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    env.insert("LANG", locale);
    // The environment sets LC_ALL and LANG but not SKORNA_TEXTS, so runCli still adds original
    // texts. Only the number formatting is under test here.
    const CliRun dump = runCli({"dump", scheme}, {}, env);
    ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
    QJsonParseError error{};
    // Parsing with an error record tells malformed JSON apart from a missing key.
    const QJsonObject o = QJsonDocument::fromJson(dump.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << dump.out.toStdString();
    // Object 2 of writeScheme is the arc whose end angle is pi.
    EXPECT_DOUBLE_EQ(o["objects"][2]["EndAngle"].toDouble(), std::numbers::pi);

    const CliRun table = runCli({"table", QString::fromStdString(dir.file("T.DB"))}, {}, env);
    ASSERT_EQ(table.status, 0) << table.err.toStdString();
    const QJsonObject t = QJsonDocument::fromJson(table.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << table.out.toStdString();
    EXPECT_DOUBLE_EQ(t["rows"][0]["Angle"].toDouble(), 1.5707963267948966);
    EXPECT_DOUBLE_EQ(t["rows"][0]["Price"].toDouble(), 12.25);
    EXPECT_EQ(t["rows"][0]["When"].toString(), "63745056000000.5");
}

// Messages follow the locale, each in one language; SKORNA_TEXTS=original keeps the texts as written;
// the JSON (and the messages in it) is the same in every mode.
TEST_F(Cli, MessagesSpeakTheLocalesLanguageAndJsonStaysAsItIs) {
    const QString missing = QString::fromStdString(dir.file("missing.shm"));
    const QString table = QString::fromStdString(dir.file("none.DB"));
    const QString scheme = QString::fromStdString(writeScheme());
    const QString sample = QString::fromStdString(dir.file("sample"));
    // sample is run once beforehand, so the sample case below meets an existing frag.frg and must
    // refuse.
    ASSERT_EQ(runCli({"sample", sample}).status, 0);
    struct Case {
        QStringList args;
        const char *original, *english, *ukrainian;  // standard error; {file} is the file named
    };
    const Case cases[] = {
        {{"dump", missing},
         "Файл схемы не найден: {file}",
         "Scheme file not found: {file}",
         "Файл схеми не знайдено: {file}"},
        {{"table", table},
         "Table {file}: the table file does not exist ({file})",
         "Table {file}: the table file does not exist ({file})",
         "Таблиця {file}: файлу таблиці немає ({file})"},
        {{"render", missing, "-o", "x.png", "--zoom", "0"},
         "render: --zoom must be from 1 to 10000 (see skorna-cli render --help)",
         "render: --zoom must be from 1 to 10000 (see skorna-cli render --help)",
         "render: --zoom має бути від 1 до 10000 (див. skorna-cli render --help)"},
        {{"dump", scheme, "--fragments", "nowhere.frg"},
         "Файл фрагментов не найден nowhere.frg",
         "Fragment file not found nowhere.frg",
         "Файл фрагментів не знайдено nowhere.frg"},
        // A message built in English, with a cause and an option in it.
        {{"sample", sample},
         "{file}/frag.frg exists already; give --force to overwrite it",
         "{file}/frag.frg exists already; give --force to overwrite it",
         "{file}/frag.frg уже існує; щоб перезаписати, вкажіть --force"},
    };
    struct Mode {
        const char *texts, *lang;
        // A pointer to the Case member holding the text expected in this mode.
        const char* Case::*message;
    };
    // Mode 1 sets original texts under a Ukrainian locale and expects the texts as written. Modes
    // 2 and 3 leave SKORNA_TEXTS empty and expect English or Ukrainian, following LANG.
    const Mode modes[] = {{"original", "uk_UA.UTF-8", &Case::original},
                          {nullptr, "C.UTF-8", &Case::english},
                          {nullptr, "uk_UA.UTF-8", &Case::ukrainian}};
    // LC_ALL and LC_MESSAGES are removed because either would override LANG, which picks the
    // language here.
    const auto environment = [](const Mode& m) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        env.insert("LANG", m.lang);
        env.insert("SKORNA_TEXTS", m.texts ? m.texts : "");
        return env;
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string(m.texts ? m.texts : "") + " " + m.lang);
        for (const auto& c : cases) {
            // The second argument is always the file that the message names in place of {file}.
            const QString file = c.args[1];
            const CliRun r = runCli(c.args, {}, environment(m));
            EXPECT_NE(r.status, 0);
            // A library that cannot be had is followed by the file and the cause, and a line
            // that says what to do.
            EXPECT_EQ(
                r.err.section('\n', 0, 0).toStdString(),
                ("skorna-cli: " + QString::fromUtf8(c.*m.message).replace("{file}", file)).toStdString());
            // A missing library adds two lines: the file with its cause, and what to do. Every
            // other case is a single line.
            EXPECT_EQ(r.err.count('\n'), c.args.contains("--fragments") ? 2 : 0) << r.err.toStdString();
        }
    }
    // A fragment the library lacks: its message goes into the JSON as written, in every mode.
    QByteArray first;
    // The dump's JSON must be byte for byte the same in all three modes, warning text included.
    for (const auto& m : modes) {
        const CliRun r = runCli({"dump", scheme, "--dir", QString::fromStdString(dir.path().string())}, {},
                                environment(m));
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("ВНИМАНИЕ! В библиотеке фрагментов нет фрагмента №99"))
            << r.out.toStdString();
        if (first.isEmpty()) first = r.out;
        EXPECT_EQ(r.out, first);
    }
}

// Every help, and a wrong command line's message, comes out in the locale's language, one language
// per text, with the usage's lines aligned under each other in both.
TEST_F(Cli, HelpAndUsageErrorsSpeakTheLocalesLanguage) {
    // The commands as the tool's own help lists them.
    const QString help = QString::fromUtf8(runCli({"--help"}).out);
    // Four fixed cases: general help, a --zoom missing its value, hit missing its Y, and an
    // unknown command. Each command's own --help is added after them.
    QList<QStringList> cases = {{"--help"}, {"render", "x.shm", "--zoom"}, {"hit", "x.shm", "1"}, {"frob"}};
    // Command lines are the ones indented exactly two spaces between "Commands:" and the next
    // blank line. Deeper-indented continuation lines are skipped.
    for (const QString& line : help.section("Commands:\n", 1).section("\n\n", 0, 0).split('\n'))
        if (line.startsWith("  ") && line.at(2) != ' ')
            cases << QStringList{line.mid(2).section(' ', 0, 0), "--help"};
    // The four fixed cases plus at least ten commands.
    ASSERT_GE(cases.size(), 14) << help.toStdString();
    for (const char* locale : helplanguage::kLocales) {
        const bool ukrainian = helplanguage::ukrainianLocale(locale);
        for (const QStringList& args : cases) {
            SCOPED_TRACE((QString(locale) + ": skorna-cli " + args.join(' ')).toStdString());
            const auto r = helplanguage::run(SKORNA_CLI_PATH, args, locale);
            // A case ending in --help must succeed, with the help on standard output. The rest are
            // usage errors on standard error with status 2.
            const bool isHelp = args.last() == "--help";
            EXPECT_EQ(r.status, isHelp ? 0 : 2) << r.err.toStdString();
            const QString text = isHelp ? r.out : r.err;
            // helplanguage::problem returns an empty string when the text reads in the locale's
            // language only.
            EXPECT_EQ(helplanguage::problem(text, ukrainian).toStdString(), "") << text.toStdString();
            if (isHelp) {
                EXPECT_TRUE(text.contains("skorna-cli " + (args.size() > 1 ? args[0] : "COMMAND")));
            }
        }
        const QString general = helplanguage::run(SKORNA_CLI_PATH, {"--help"}, locale).out;
        const auto columns = helplanguage::programColumns(general, "skorna-cli", 3);
        // All three columns returned must equal the first and be positive, so the usage lines
        // start aligned under each other.
        EXPECT_EQ(columns, QList<qsizetype>(3, columns.value(0))) << general.toStdString();
        EXPECT_GT(columns.value(0), 0);
    }
}

// The man page and the bash completion are written by hand: every command and option the tool's
// own help lists must be in both.
TEST_F(Cli, ManPageAndCompletionKnowEveryCommandAndOption) {
    const auto read = [](const char* path) {
        QFile f(QString::fromUtf8(SKORNA_SOURCE_DIR) + "/" + path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
        return QString::fromUtf8(f.readAll());
    };
    const QString man = read("docs/man/skorna-cli.1");
    const QString completion = read("data/skorna-cli.bash-completion");
    const QString help = QString::fromUtf8(runCli({"--help"}).out);
    // The commands are parsed the same way as in the help-language test: two-space lines between
    // "Commands:" and the next blank line.
    const QString commandList = help.section("Commands:\n", 1).section("\n\n", 0, 0);
    QStringList commands;
    for (const QString& line : commandList.split('\n'))
        if (line.startsWith("  ") && line.at(2) != ' ') commands << line.mid(2).section(' ', 0, 0);
    ASSERT_GE(commands.size(), 10) << help.toStdString();
    // An option name is "-" or "--" plus lower-case letters and hyphens, right after a two-space
    // indent, and is captured up to the first other character.
    const QRegularExpression optionName(R"(^  (-[-a-z]+))");
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        EXPECT_TRUE(man.contains(".BI " + command + " ")) << "man page";
        // The \b boundaries stop a command from matching as part of a longer word inside the
        // completion's commands="..." list.
        const QRegularExpression listed("commands=\"[^\"]*\\b" + command + "\\b");
        EXPECT_TRUE(listed.match(completion).hasMatch()) << "completion";
        const QString own = QString::fromUtf8(runCli({command, "--help"}).out);
        for (const QString& line : own.section("Options:\n", 1).split('\n')) {
            const QString option = optionName.match(line).captured(1);
            // Lines that are not options are skipped, and so is -h.
            if (option.isEmpty() || option == "-h") continue;
            SCOPED_TRACE(option.toStdString());
            // The man page writes hyphens as "\-", so the option is sought in that form.
            EXPECT_TRUE(man.contains(QString(option).replace("-", "\\-"))) << "man page";
            // In the completion, an option is followed by a space or by the closing quote of its
            // list.
            EXPECT_TRUE(completion.contains(option + " ") || completion.contains(option + "\""))
                << "completion";
        }
    }
}

// Every key the README's tables give for the windows is in skorna(1) too.
TEST_F(Cli, ViewerManPageKnowsEveryKeyOfTheWindows) {
    const auto read = [](const char* path) {
        QFile f(QString::fromUtf8(SKORNA_SOURCE_DIR) + "/" + path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
        return QString::fromUtf8(f.readAll());
    };
    // Groff's escaped hyphen and its minus sign are turned back into plain characters, so keys
    // such as Ctrl+- can be found as the README writes them.
    const QString man = read("docs/man/skorna.1").replace("\\-", "-").replace("\\(mi", "−");
    const QString readme = read("README.md");
    const QRegularExpression key(
        R"((?:Ctrl|Shift)\+(?:F\d+|\w+|click|wheel)|\bF\d+\b|\bEsc\b|\bHome\b|\bEnd\b|PgUp|PgDn|\bEnter\b|middle button|mouse wheel|Ctrl\+click)");
    QStringList keys;
    for (const QString& line : readme.split('\n')) {
        if (!line.startsWith('|')) continue;
        // The key column: the second of the windows' table, the first of the viewer's.
        const QStringList cells = line.split('|');
        // Splitting a row on '|' gives one more cell than it has bars. A three-column row "| a | b
        // | c |" gives five cells, and its key is cells[2]. A two-column row gives four cells, and
        // its key is cells[1].
        const QString column = cells.size() > 4 ? cells[2] : cells.value(1);
        for (auto it = key.globalMatch(column); it.hasNext();) keys << it.next().captured(0);
    }
    // A key listed in several rows is checked once. At least fifteen distinct keys must have been
    // found, so the regular expression still matches the README.
    keys.removeDuplicates();
    EXPECT_GE(keys.size(), 15) << keys.join(", ").toStdString();
    for (const QString& k : keys) EXPECT_TRUE(man.contains(k, Qt::CaseInsensitive)) << k.toStdString();
}

// What check cannot read is one problem each, named for the circuit, and the check still ends
// with its summary: a state table of another layout (its schemes are then checked without
// states, not reported as unloadable), and a loop of symbolic links where a scheme should be.
TEST_F(Cli, CheckNamesWhatItCannotReadAndFinishes) {
    const QString root = QString::fromStdString(dir.file("demo"));
    ASSERT_EQ(runCli({"demo", root}).status, 0);
    const auto demo = dir.path() / "demo";
    {
        db::Session session("");
        // Alias k points at circuit 101, and the table there is replaced by one with other fields
        // (Kod and Nomer), so it is no equipment-state table.
        session.addStandardAlias("k", (demo / "vesk101").string(), "Paradox");
        std::filesystem::remove(demo / "vesk101/NPO.DB");
        db::Table::createTable(session, "k", "NPO.DB",
                               {{"Kod", db::FieldType::Alpha, 1}, {"Nomer", db::FieldType::Short}});
    }
    std::filesystem::remove(demo / "vesk102/sa102.shm");
    // A relative symbolic link to its own name, so opening the scheme fails with ELOOP.
    std::filesystem::create_symlink("sa102.shm", demo / "vesk102/sa102.shm");  // points at itself

    const CliRun r = runCli({"check", root});
    EXPECT_EQ(r.status, 1);
    const QString out = QString::fromUtf8(r.out);
    const QString npo = QString::fromUtf8(
        "problem: Не могу прочитать состояния оборудования NPO.DB круга 101: not an equipment-state table");
    // Reported once, not once per scheme of the circuit.
    EXPECT_EQ(out.count(npo), 1) << out.toStdString();
    EXPECT_FALSE(out.contains("scheme ss101.shm")) << out.toStdString();
    EXPECT_FALSE(out.contains("check1")) << out.toStdString();  // no alias of the check's own
    EXPECT_TRUE(out.contains("sa102.shm: Too many levels of symbolic links")) << out.toStdString();
    EXPECT_TRUE(r.err.contains("problem(s) found;")) << r.err.toStdString();
    // The check still covered every one of the three circuits after meeting both problems.
    EXPECT_TRUE(r.err.contains(" 3 circuits")) << r.err.toStdString();  // every circuit was checked
}

TEST_F(Cli, RebuildRunsTheWindowsRebuildForScripts) {
    const QString root = QString::fromStdString(dir.file("demo"));
    ASSERT_EQ(runCli({"demo", root}).status, 0);
    const auto demo = dir.path() / "demo";
    const auto stationRows = [&] {
        return json(runCli({"table", root + "/data/PstAllDist.DB"}))["rows"].toArray().size();
    };
    // Twelve rows before the rebuild: three stations and one closing row for each of three
    // circuits.
    ASSERT_EQ(stationRows(), 12);
    {
        // A new station copied into circuit 101's table.
        db::Session session("");
        session.addStandardAlias("k", (demo / "vesk101").string(), "Paradox");
        // PST.DB is password-protected, so the session needs the password before the table can be
        // written.
        session.addPassword("480317");
        db::Table pst(session, "k", "PST.DB");
        pst.open();
        pst.append();
        pst.setInteger("Num", 9);
        pst.setText("Naim", "New");
        pst.setInteger("XKs", 5);
        pst.setInteger("YKS", 5);
        pst.setText("ECHK_Obsl", "E");
        pst.post();
    }
    CliRun r = runCli({"rebuild", root, "--stations"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();  // no terminal: no progress either
    // The station added to circuit 101 raises the list from 12 rows to 13.
    EXPECT_EQ(stationRows(), 13);
    EXPECT_EQ(r.out.trimmed().toStdString(), "the station list was written: 13 rows (PstAllDist.DB)");
    r = runCli({"rebuild", root, "--substations"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const auto rowsOf = [&](const char* table) {
        return std::to_string(json(runCli({"table", root + "/data/" + table}))["rows"].toArray().size());
    };
    // The expected counts are read back from the written tables, so the message must report what
    // was actually written.
    EXPECT_EQ(r.out.trimmed().toStdString(), "the substation list was written: " + rowsOf("PodsAllDist.DB") +
                                                 " rows (PodsAllDist.DB); the switchgear list: " +
                                                 rowsOf("RUAllDist.DB") + " rows (RUAllDist.DB)");

    // A circuit whose table is gone: the window's message, the list written without it, status 1.
    std::filesystem::remove(demo / "vesk102/PST.DB");
    r = runCli({"rebuild", root, "--stations"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8("Не могу открыть перечень станций (PST) круга 102.")))
        << r.err.toStdString();
    // ...with the file and the cause.
    EXPECT_TRUE(r.err.contains(
        QString::fromStdString((demo / "vesk102/PST.DB").string() + ": the table file does not exist")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("the station list was written")) << r.err.toStdString();
    EXPECT_EQ(stationRows(), 13 - 3);

    // The list in exclusive use elsewhere: nothing changes, and the message says so, naming the
    // lock file its holder keeps.
    {
        db::Session session("");
        session.addStandardAlias("d", (demo / "data").string(), "Paradox");
        db::Table holder(session, "d", "PstAllDist.DB");
        // An exclusive open keeps PstAllDist.DB locked until holder is destroyed at the end of the
        // scope, so the rebuild runs while the lock is held.
        holder.setExclusive(true);
        holder.open();
        r = runCli({"rebuild", root, "--stations"});
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("Таблицю зараз записує або використовує інший користувач")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("PstAllDist.DB.lock")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromStdString((demo / "data/PstAllDist.DB").string() + ": ")) &&
                r.err.contains("in exclusive use"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("the station list was not changed")) << r.err.toStdString();
    // Still 10 rows: the refused rebuild left the list as it was.
    EXPECT_EQ(stationRows(), 10);

    r = runCli({"rebuild", QString::fromStdString(dir.file("nowhere")), "--stations"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("nowhere")) << r.err.toStdString();
    // Each of these is a usage error: no root, no list chosen, both lists at once, or an option
    // rebuild does not take.
    const QStringList usage[] = {{"rebuild"},
                                 {"rebuild", root},
                                 {"rebuild", "--stations"},
                                 {"rebuild", root, "--stations", "--substations"},
                                 {"rebuild", root, "--all"}};
    for (const auto& args : usage) EXPECT_EQ(runCli(args).status, 2) << args.join(' ').toStdString();
}

namespace {

// A scheme of `count` manual devices S1..S<count> (code 101: the first character of Sost), and
// the bytes of NPO.DB versions that give every device the same state.
struct StatesScheme {
    std::string scheme;
    std::string npo;
    // versions[0] holds every Sost as "1" and versions[1] every Sost as "0". Writing either to
    // NPO.DB switches all devices at once.
    std::vector<std::vector<uint8_t>> versions;  // file bytes: all "1", all "0"
};

StatesScheme writeStatesScheme(const fixtures::TempDir& dir, int count, int extraRows) {
    auto frag = fixtures::lineFragment({{{0, 0}, {20, 0}}}, {20, 0}, {10, -10});
    fixtures::writeLibrary(dir.file("frag.frg"), {{1, frag.get()}});
    fixtures::SchemeSpec spec;
    spec.fragLibName = "C:\\S\\FRAG.FRG";
    for (int i = 0; i < count; ++i) {
        spec.objects.push_back(
            build::device<blocks::TBlockManual>(1, {100 + 40 * i, 100}, 0xFFFFFF, 0, 101, i + 1));
    }
    StatesScheme s{dir.file("ss123.shm"), dir.file("NPO.DB"), {}};
    fixtures::writeScheme(s.scheme, spec);
    for (const char* state : {"1", "0"}) {
        db::TableImage image = db::makeImage({{"Kod", db::FieldType::Alpha, 1},
                                              {"Num", db::FieldType::Short, 0},
                                              {"Sost", db::FieldType::Alpha, 255}},
                                             "NPO.DB");
        for (int i = 0; i < count + extraRows; ++i) {
            std::string record(static_cast<size_t>(image.recordSize), '\0');
            db::encodeText(image.fields[0], record, i < count ? "S" : "G", "NPO.DB");
            db::encodeInteger(image.fields[1], record, i < count ? i + 1 : i, "NPO.DB");
            // 200 copies of the state character. Code 101 reads the first, so every device gets
            // that state.
            db::encodeText(image.fields[2], record, std::string(200, state[0]), "NPO.DB");
            image.records.push_back(record);
        }
        const std::string path = dir.file(std::string("v") + state + ".DB");
        // Each version is written under its own name, v1.DB or v0.DB, and kept as bytes so it can
        // later be copied over NPO.DB.
        db::writeTable(path, path, image);
        s.versions.push_back(fixtures::readBytes(path));
    }
    return s;
}

}  // namespace

TEST_F(Cli, StatesTableByABareFileName) {
    const StatesScheme s = writeStatesScheme(dir, 2, 0);
    fixtures::writeBytes(s.npo, s.versions[0]);
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.path().string()));
    // A bare name for --states is resolved against the working directory set above.
    p.start(QStringLiteral(SKORNA_CLI_PATH),
            {"dump", QString::fromStdString(s.scheme), "--states", "NPO.DB"});
    p.waitForFinished(60000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray objects =
        QJsonDocument::fromJson(p.readAllStandardOutput()).object()["objects"].toArray();
    ASSERT_EQ(objects.size(), 2);
    // Version "1" gives every device the on state, 254.
    EXPECT_EQ(objects[0]["StateCode"].toInt(), 254);
}

// Another program rewrites NPO.DB while schemes load, in place and by replacing the file: every
// load shows the states of one version, and a load whose states cannot be read shows the scheme
// with every state undetermined and a warning naming the table, never an empty scheme.
TEST_F(Cli, StatesRewrittenWhileLoadingAreNeverMixedNorLost) {
    // Sixty devices and 3000 extra rows make the file large enough for an in-place write of it to
    // span several 32 KiB pieces.
    const StatesScheme s = writeStatesScheme(dir, 60, 3000);
    fixtures::writeBytes(s.npo, s.versions[0]);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // The version alternates with round % 2 and the method with round % 4. Rounds 0 and 1
        // write "1" and then "0" in place. Rounds 2 and 3 write them by renaming a new file over
        // the old one.
        for (int round = 0; !stop; ++round) {
            const std::vector<uint8_t>& bytes = s.versions[static_cast<size_t>(round % 2)];
            if (round % 4 < 2) {
                // In place, in pieces, as a program writing the file itself does.
                std::FILE* f = std::fopen(s.npo.c_str(), "r+b");
                // If the file cannot be opened for update, this round is given up without the
                // sleep.
                if (!f) continue;
                for (size_t at = 0; at < bytes.size(); at += 32768) {
                    std::fwrite(bytes.data() + at, 1, std::min<size_t>(32768, bytes.size() - at), f);
                    std::fflush(f);
                    // Pauses between pieces leave the file half old and half new for a while, so a
                    // load can start in the middle of a write.
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
                std::fclose(f);
            } else {
                const std::string tmp = s.npo + ".new";
                fixtures::writeBytes(tmp, bytes);
                // rename replaces NPO.DB in one step. A reader sees either the old file or the new
                // one.
                std::filesystem::rename(tmp, s.npo);
            }
            // Pauses of 40, 60 and 80 ms in turn, so the writes fall at varying points of the
            // loads.
            std::this_thread::sleep_for(std::chrono::milliseconds(40 + 20 * (round % 3)));
        }
    });
    int loads = 0, undetermined = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // At most 40 loads, and never more than 20 seconds, whichever comes first.
    for (; loads < 40 && std::chrono::steady_clock::now() < until; ++loads) {
        const CliRun r =
            runCli({"dump", QString::fromStdString(s.scheme), "--states", QString::fromStdString(s.npo)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QJsonArray objects = json(r)["objects"].toArray();
        // Every load, warned or not, must still carry all 60 objects of the scheme.
        ASSERT_EQ(objects.size(), 60) << "a load succeeded without its scheme: " << r.out.toStdString();
        const int first = objects[0]["StateCode"].toInt();
        // The warnings are serialised back to JSON and searched for "NPO.DB", which marks a load
        // whose states could not be read.
        const bool warned = QJsonDocument(json(r)["warnings"].toArray()).toJson().contains("NPO.DB");
        if (warned) {
            ++undetermined;
            EXPECT_TRUE(r.err.contains("NPO.DB")) << r.err.toStdString();
            EXPECT_EQ(first, 192);  // every state undetermined
        } else {
            EXPECT_TRUE(first == 254 || first == 255) << first;
        }
        // Every device must have the first device's state, so states from two versions never
        // appear in one load.
        for (const auto& o : objects) EXPECT_EQ(o.toObject()["StateCode"].toInt(), first) << "mixed states";
    }
    stop = true;
    writer.join();
    // At least ten loads are needed for the mix of loads and writes to mean anything.
    EXPECT_GE(loads, 10);
    EXPECT_LT(undetermined, loads);  // most loads get a whole version
}

// Rebuilds refuse what they must not do, and say why: settings that name no known district, and
// tables that a copied installation's session.ini places in the original.
TEST_F(Cli, RebuildRefusesBadSettingsAndTablesOutsideTheInstallation) {
    namespace fs = std::filesystem;
    const fs::path original = dir.path() / "original", copy = dir.path() / "copy";
    ASSERT_EQ(runCli({"demo", QString::fromStdString(original.string())}).status, 0);
    fs::copy(original, copy, fs::copy_options::recursive);
    const QString root = QString::fromStdString(copy.string());
    const auto bytes = [](const fs::path& p) { return fixtures::readBytes(p.string()); };
    const auto stations = bytes(copy / "data/PstAllDist.DB");
    // Writes the byte-order mark FF FE, then each character followed by a zero byte. This is
    // little-endian UTF-16, which is right for the ASCII text used here.
    const auto utf16 = [](const std::string& text) {
        std::string out = "\xFF\xFE";
        for (char c : text) out.append({c, '\0'});
        return out;
    };
    struct Case {
        const char* what;
        std::string option;
        int status;
        const char* says;
    };
    // Files without NDor, or with an unknown district, are refused with status 1 and a message
    // naming the key. The same settings saved as UTF-16 or with a UTF-8 mark are accepted and the
    // list is written.
    const Case cases[] = {
        {"no keys", "[main]\r\n", 1, "NDor"},
        {"unknown district", "[main]\r\nNDor=1\r\nNDist=42\r\n", 1, "NDist=42"},
        {"UTF-16 from Notepad", utf16("[main]\r\nNDor=1\r\nNDist=3\r\n"), 0, "was written"},
        {"UTF-8 mark", "\xEF\xBB\xBF[main]\r\nNDor=1\r\nNDist=3\r\n", 0, "was written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::writeBytes((copy / "option.ini").string(),
                             std::vector<uint8_t>(c.option.begin(), c.option.end()));
        const CliRun r = runCli({"rebuild", root, "--stations"});
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE((r.err + QString::fromUtf8(r.out)).contains(QString::fromUtf8(c.says)))
            << r.err.toStdString();
        // A refusal names option.ini and leaves PstAllDist.DB byte for byte as it was.
        if (c.status != 0) {
            EXPECT_TRUE(r.err.contains(QString::fromStdString((copy / "option.ini").string())))
                << r.err.toStdString();
            EXPECT_EQ(bytes(copy / "data/PstAllDist.DB"), stations);
        }
    }

    // The copy's alias names the original's tables: refused, naming the alias and the path.
    const std::string absolute = "[skorna]\nPath=" + (original / "data").string() + "\nDriver=Paradox\n";
    fixtures::writeBytes((copy / "session.ini").string(),
                         std::vector<uint8_t>(absolute.begin(), absolute.end()));
    const auto before = bytes(original / "data/PstAllDist.DB");
    CliRun r = runCli({"rebuild", root, "--stations"});
    EXPECT_EQ(r.status, 1);
    // The refusal names the alias skorna, the original's data path, and the option that would
    // allow it.
    EXPECT_TRUE(r.err.contains("skorna") &&
                r.err.contains(QString::fromStdString((original / "data").string())) &&
                r.err.contains("--allow-outside"))
        << r.err.toStdString();
    // The original's list is unchanged after the refusal.
    EXPECT_EQ(bytes(original / "data/PstAllDist.DB"), before);
    // With --allow-outside, the same rebuild goes ahead.
    r = runCli({"rebuild", root, "--stations", "--allow-outside"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
}

// sample and demo never write over files that are there without --force.
TEST_F(Cli, SampleAndDemoOverwriteOnlyWhenForced) {
    const QString sample = QString::fromStdString(dir.file("circuit"));
    ASSERT_EQ(runCli({"sample", sample}).status, 0);
    const auto library = fixtures::readBytes(dir.file("circuit/frag.frg"));
    // A three-byte file stands where the library was.
    fixtures::writeBytes(dir.file("circuit/frag.frg"), {1, 2, 3});
    CliRun r = runCli({"sample", sample});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("frag.frg") && r.err.contains("--force")) << r.err.toStdString();
    EXPECT_EQ(fixtures::readBytes(dir.file("circuit/frag.frg")), (std::vector<uint8_t>{1, 2, 3}));
    // With --force, the library sample writes is the same as the first time.
    EXPECT_EQ(runCli({"sample", sample, "--force"}).status, 0);
    EXPECT_EQ(fixtures::readBytes(dir.file("circuit/frag.frg")), library);

    // A folder holding other files is not an empty place for a demo either.
    r = runCli({"demo", sample});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("--force")) << r.err.toStdString();
    // The refused demo left the sample's library in place.
    EXPECT_EQ(fixtures::readBytes(dir.file("circuit/frag.frg")), library);
}

// Pictures and prints into a full disk: status 1, the disk named, the old file as it was and
// nothing left beside it.
TEST_F(Cli, RenderAndPrintIntoAFullDiskFailAndKeepTheOldFile) {
    const QString scheme = QString::fromStdString(writeScheme());
    const std::string full = dir.file("full");
    std::filesystem::create_directory(full);
    // Mounting needs privileges the test may lack, in which case it is skipped. A 64 KiB tmpfs
    // fills up quickly.
    if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs";
    // Detaches the tmpfs when the test returns, including returns through a failed ASSERT.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{full};
    const char* const names[] = {"out.png", "out.svg", "out.pdf", "print.pdf"};
    // Every file expected in the directory: the filler and the four old outputs.
    std::set<std::string> made = {"filler"};
    for (const char* name : names) {
        fixtures::writeBytes(full + "/" + name, {'o', 'l', 'd'});
        made.insert(name);
    }
    {
        // The disk filled up to the last byte.
        std::FILE* filler = std::fopen((full + "/filler").c_str(), "wb");
        ASSERT_TRUE(filler);
        const std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string out = full + "/" + name;
        // The PDF named print.pdf goes through the print command. The other three go through
        // render, which picks the format from the extension.
        const bool print = std::string(name) == "print.pdf";
        const CliRun r = runCli({print ? "print" : "render", scheme, "-o", QString::fromStdString(out)});
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("the disk is full") && r.err.contains(QString::fromStdString(out)))
            << r.err.toStdString();
        // The output must keep its old three bytes, so the new content was never written over it.
        EXPECT_EQ(fixtures::readBytes(out), (std::vector<uint8_t>{'o', 'l', 'd'}));
        std::set<std::string> there;
        for (const auto& e : std::filesystem::directory_iterator(full))
            there.insert(e.path().filename().string());
        // The directory must hold exactly the files it held before, with no temporary file left
        // from a failed write.
        EXPECT_EQ(there, made);
    }
}

// check tells a half-replaced pair of lists: a commit note left by a killed rebuild, and lists of
// two different rebuilds.
TEST_F(Cli, CheckReportsHalfReplacedSubstationLists) {
    namespace fs = std::filesystem;
    const QString root = QString::fromStdString(dir.file("demo"));
    ASSERT_EQ(runCli({"demo", root}).status, 0);
    const fs::path data = dir.path() / "demo/data";
    // A fresh demo passes, so any later problem comes from the changes below.
    ASSERT_EQ(runCli({"check", root}).status, 0);
    const auto switchgears = fixtures::readBytes((data / "RUAllDist.DB").string());
    {
        // The switchgears of an older rebuild: empty.
        db::Session session("");
        session.addStandardAlias("d", data.string(), "Paradox");
        // RUAllDist.DB is password-protected, so the password must be added before it can be
        // replaced.
        session.addPassword("480317");
        db::Table ru(session, "d", "RUAllDist.DB");
        ru.open();
        // Replacing the content with no rows in between leaves the switchgear list empty. It then
        // no longer belongs to the same rebuild as the substation list.
        ru.beginReplace();
        ru.commitReplace();
    }
    CliRun r = runCli({"check", root});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains("do not belong to one rebuild")) << r.out.toStdString();
    // The original bytes are put back, so the next case has the commit note as its only problem.
    fixtures::writeBytes((data / "RUAllDist.DB").string(), switchgears);

    // An empty .skorna-commit file in the data folder is enough for check to report a
    // half-replaced pair.
    fixtures::writeBytes((data / ".skorna-commit").string(), {});
    r = runCli({"check", root});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains("half replaced")) << r.out.toStdString();
    EXPECT_TRUE(fs::exists(data / ".skorna-commit"));  // checking changes nothing
}

TEST_F(Cli, TheInstallationComesFromDirThenSkornaDirThenTheViewersLast) {
    const std::string scheme = writeScheme();
    fixtures::TempDir home, env, last;
    // Both the SKORNA_DIR folder and the remembered folder get an option.ini with NDor and NDist.
    for (const auto* d : {&env, &last}) std::ofstream(d->file("option.ini")) << "[main]\nNDor=1\nNDist=2\n";
    // The viewer remembers the installation it used last in the user's settings.
    std::filesystem::create_directories(home.path() / "Skorna");
    // The settings file goes under the folder that becomes XDG_CONFIG_HOME. The remembered path
    // ends in "/", and the expected result still has a single slash.
    std::ofstream(home.file("Skorna/Skorna.conf"))
        << "[General]\ninstallation=" << last.path().string() << "/\n";
    // remembered chooses the config home holding Skorna.conf, or a path where nothing exists. A
    // null skornaDir removes SKORNA_DIR from the environment.
    const auto fragLibName = [&](const QStringList& extra, const char* skornaDir, bool remembered) {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_CONFIG_HOME",
                 QString::fromStdString(remembered ? home.path().string() : dir.file("none")));
        if (skornaDir)
            e.insert("SKORNA_DIR", skornaDir);
        else
            e.remove("SKORNA_DIR");
        const CliRun r = runCli(QStringList{"dump", QString::fromStdString(scheme)} + extra, {}, e);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return json(r)["header"].toObject()["FragLibName"].toString().toStdString();
    };
    const std::string envDir = env.path().string();
    // --dir wins over SKORNA_DIR, and a path that does not exist is still used as given.
    EXPECT_EQ(fragLibName(QStringList{"--dir", "/srv/x"}, envDir.c_str(), true), "/srv/x/SCHEMES/FRAG.FRG");
    // Without --dir, SKORNA_DIR wins over the remembered installation.
    EXPECT_EQ(fragLibName(QStringList{}, envDir.c_str(), true), envDir + "/SCHEMES/FRAG.FRG");
    // Without --dir and without SKORNA_DIR, the installation the viewer remembered is used.
    EXPECT_EQ(fragLibName(QStringList{}, nullptr, true), last.path().string() + "/SCHEMES/FRAG.FRG");
    // Neither: the scheme's own folder, never the tool's.
    EXPECT_EQ(fragLibName(QStringList{}, nullptr, false), dir.path().string() + "/SCHEMES/FRAG.FRG");
}

TEST_F(Cli, AMissingLibraryNamesTheOptionThatGivesOne) {
    const std::string scheme = writeScheme();
    // The scheme names FRAG.FRG, which is now gone, so the library cannot be had by any command.
    std::filesystem::remove(dir.file("frag.frg"));
    for (const char* command : {"dump", "render", "print"}) {
        SCOPED_TRACE(command);
        QStringList args{command, QString::fromStdString(scheme)};
        // render and print need -o: a PNG for render and a PDF for print.
        if (std::string(command) != "dump")
            args << "-o"
                 << QString::fromStdString(
                        dir.file(std::string("out.") + (std::string(command) == "render" ? "png" : "pdf")));
        const CliRun r = runCli(args);
        EXPECT_EQ(r.status, 1);
        const QStringList lines = r.err.split('\n');
        // Three lines: the message, then the path under the installation with its cause, then a
        // line naming --fragments LIB.
        ASSERT_EQ(lines.size(), 3) << r.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("skorna-cli: Файл фрагментов не найден")))
            << r.err.toStdString();
        EXPECT_TRUE(lines[1].startsWith("skorna-cli: " + QString::fromStdString(dir.path().string() + "/")))
            << r.err.toStdString();
        EXPECT_TRUE(lines[2].startsWith("skorna-cli: ") && lines[2].contains("--fragments LIB"))
            << r.err.toStdString();
    }
    // With the library given, the scheme loads.
    auto frag = fixtures::lineFragment({{{0, 0}, {20, 0}}});
    fixtures::writeLibrary(dir.file("elsewhere.frg"), {{1, frag.get()}});
    // --fragments gives the library in place of the one the scheme names, and the scheme then
    // loads.
    EXPECT_EQ(runCli({"dump", QString::fromStdString(scheme), "--fragments",
                      QString::fromStdString(dir.file("elsewhere.frg"))})
                  .status,
              0);
}
