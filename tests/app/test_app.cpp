/*
 * Tests of the application layer against a small Paradox installation that each test builds on
 * disk in a temporary directory. makeTable writes table files straight from row maps. Installation
 * lays out the shared data tables, the circuit directories, option.ini and session.ini, opens a
 * db::Session on them and points app::ProgramDir at the directory; its rows helper reads a table
 * back from disk as pipe-joined text. RecordingObserver and RecordingView log every callback as a
 * string, so tests can compare both the calls and their order. The tests cover PadLeftZeros, the
 * settings file, MainLogic::FirstActivation and the list rebuilds, including under exclusive locks
 * and read-only access, plus TDM captions and NpoStateSource lookups.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../db/dbtestutil.h"
#include "app/mainlogic.h"
#include "app/messages.h"
#include "app/npostates.h"
#include "app/settings.h"
#include "app/tdm.h"
#include "db/error.h"
#include "db/paradoxfile.h"
#include "db/paths.h"
#include "db/session.h"
#include "db/table.h"

using db::FieldType;
using dbtest::TempDir;

namespace {

using Row = std::map<std::string, std::string>;  // field → value (numbers in decimal)

// Writes a table straight from rows, so that autoincrement fields can carry chosen numbers.
void makeTable(const std::string& path, const std::vector<db::FieldSpec>& fields, const std::vector<Row>& rows) {
    // The image gives the field layout and the fixed record length that every record below is cut
    // to.
    db::TableImage image = db::makeImage(fields, path);
    for (const auto& row : rows) {
        // Each record starts zero-filled, so any field a row does not name stays blank. The K1
        // rows below rely on this for their missing coordinates and codes.
        std::string record(static_cast<std::size_t>(image.recordSize), '\0');
        for (const auto& [name, value] : row) {
            const auto& f = image.fields.at(static_cast<std::size_t>(image.fieldIndex(name)));
            // Only Alpha fields take text. Every other type goes through std::stoll, so a row's
            // value for a Short, Long or AutoInc field must be a decimal number, or std::stoll
            // throws.
            if (f.type == FieldType::Alpha) db::encodeText(f, record, value, path);
            else db::encodeInteger(f, record, std::stoll(value), path);
            // The header counter keeps the largest AutoInc value written. For example, the Pdor
            // rows N=1 and N=300 leave it at 300.
            if (f.type == FieldType::AutoInc) image.autoInc = std::max<int32_t>(image.autoInc, std::stoi(value));
        }
        image.records.push_back(record);
    }
    db::writeTable(path, path, image);
}

// These are the three leading key fields (railway, district, circuit) shared by every generated
// list table.
const std::vector<db::FieldSpec> kCommon = {
    {"Doroga", FieldType::Short}, {"NDist", FieldType::Short}, {"NKr", FieldType::Short}};

// Takes the list by value and puts the key fields in front. with({{"KodKr", ...}}) yields Doroga,
// NDist, NKr, KodKr, ...
std::vector<db::FieldSpec> with(std::vector<db::FieldSpec> fields) {
    fields.insert(fields.begin(), kCommon.begin(), kCommon.end());
    return fields;
}

// A small installation: railway 300 (above one byte), district 7 with circuits K1 (complete), K2
// (its directory lacks PST.DB) and K3 (no directory), and another district's circuit K9.
struct Installation {
    // Members initialise in declaration order, so dir already exists when programDir and data are
    // built from it. session is created last, in the constructor body.
    TempDir dir;
    // The trailing slash is needed because option.ini and settingsPath are formed by plain
    // concatenation onto programDir.
    std::string programDir = dir.str() + "/";
    std::string data = dir / "data";
    std::unique_ptr<db::Session> session;

    Installation() {
        namespace fs = std::filesystem;
        fs::create_directory(data);
        fs::create_directory(dir / "veskK1");
        // The first test expects the saved alias for K2 to point at this upper-case directory.
        // Circuit directories are therefore found whatever their letter case.
        fs::create_directory(dir / "VESKK2");  // letter case differs from the code
        // Railway 1 is a decoy. Railway 300 is the one option.ini selects, and its number needs
        // two bytes.
        makeTable(data + "/Pdor.DB",
                  {{"N", FieldType::AutoInc}, {"KodDor", FieldType::Alpha, 1}, {"NameDor", FieldType::Alpha, 50}},
                  {{{"N", "1"}, {"NameDor", "Other"}}, {{"N", "300"}, {"KodDor", "L"}, {"NameDor", "Lviv"}}});
        // District 8 belongs to the same railway but is not selected. District 7's full name is
        // the byte string the first test compares with DistrictFullName.
        makeTable(data + "/Pdist.DB",
                  {{"Doroga", FieldType::Short}, {"NDist", FieldType::AutoInc}, {"NPP", FieldType::Short},
                   {"KodDor", FieldType::Alpha, 1}, {"NameDist", FieldType::Alpha, 50},
                   {"NameDistPoln", FieldType::Alpha, 100}},
                  {{{"Doroga", "300"}, {"NDist", "7"}, {"NameDistPoln", "\xC4\xE8\xF1\xF2"}},
                   {{"Doroga", "300"}, {"NDist", "8"}, {"NameDistPoln", "Eight"}}});
        // Only district 7's circuits that have a directory become entries: K1 and K2. K3 has no
        // directory and K9 is in district 8.
        makeTable(data + "/PKr.DB",
                  {{"Doroga", FieldType::Short}, {"NDist", FieldType::Short}, {"NKr", FieldType::AutoInc},
                   {"KodKr", FieldType::Alpha, 10}, {"NameKr", FieldType::Alpha, 150}},
                  {{{"Doroga", "300"}, {"NDist", "7"}, {"NKr", "1"}, {"KodKr", "K1"}, {"NameKr", "One"}},
                   {{"Doroga", "300"}, {"NDist", "7"}, {"NKr", "2"}, {"KodKr", "K2"}, {"NameKr", "Two"}},
                   {{"Doroga", "300"}, {"NDist", "7"}, {"NKr", "3"}, {"KodKr", "K3"}, {"NameKr", "Three"}},
                   {{"Doroga", "300"}, {"NDist", "8"}, {"NKr", "4"}, {"KodKr", "K9"}, {"NameKr", "Nine"}}});
        // The generated lists start empty. FirstActivation fills them for the selected district.
        makeTable(data + "/PstAllDist.DB",
                  with({{"KodKr", FieldType::Alpha, 10}, {"NameSt", FieldType::Alpha, 80}, {"XKS", FieldType::Long},
                        {"YKS", FieldType::Long}, {"MKS", FieldType::Long}, {"N", FieldType::Short},
                        {"XLEP", FieldType::Long}, {"YLEP", FieldType::Long}, {"MLEP", FieldType::Long}}),
                  {});
        makeTable(data + "/PodsAllDist.DB",
                  with({{"N", FieldType::Short}, {"NKp", FieldType::Short}, {"KodKr", FieldType::Alpha, 10},
                        {"OboznPods", FieldType::Alpha, 10}, {"NamePods", FieldType::Alpha, 80},
                        {"XVNE", FieldType::Long}, {"YVNE", FieldType::Long}, {"MVNE", FieldType::Long}}),
                  {});
        makeTable(data + "/RUAllDist.DB",
                  with({{"N", FieldType::Short}, {"NKp", FieldType::Short}, {"KodKr", FieldType::Alpha, 10},
                        {"NameRU", FieldType::Alpha, 80}, {"XP", FieldType::Long}, {"YP", FieldType::Long},
                        {"MP", FieldType::Long}}),
                  {});
        // This is the layout of a circuit's own station table. Its field names differ in case from
        // the list tables, for example XKs against XKS.
        const std::vector<db::FieldSpec> pst = {
            {"Num", FieldType::Short},        {"Naim", FieldType::Alpha, 40},   {"XKs", FieldType::Long},
            {"YKS", FieldType::Long},         {"XLep", FieldType::Long},        {"YLep", FieldType::Long},
            {"XVNE", FieldType::Long},        {"YVNE", FieldType::Long},        {"MKS", FieldType::Short},
            {"MLEP", FieldType::Short},       {"MVNE", FieldType::Short},       {"ECHK_Obsl", FieldType::Alpha, 10},
            {"ECHS_Obsl", FieldType::Alpha, 10}};
        // Four stations with different data: own coordinates, a Num that a substation's MestoKod
        // points at, coordinates without a serving code, and a serving code without coordinates.
        makeTable(dir / "veskK1/PST.DB", pst,
                  {{{"Num", "1"}, {"Naim", "Own"}, {"XKs", "10"}, {"YKS", "20"}, {"MKS", "50"}, {"ECHK_Obsl", "x"}},
                   {{"Num", "2"}, {"Naim", "ByPoint"}, {"ECHS_Obsl", "y"}},
                   {{"Num", "3"}, {"Naim", "Unserved"}, {"XKs", "5"}, {"YKS", "5"}},
                   {{"Num", "4"}, {"Naim", "Nowhere"}, {"ECHK_Obsl", "x"}}});
        const std::vector<db::FieldSpec> obozn = {
            {"NumKP", FieldType::Short},  {"Name", FieldType::Alpha, 10},   {"MestoNah", FieldType::Alpha, 50},
            {"MestoKod", FieldType::Alpha, 4}, {"Xgr", FieldType::Long},   {"Ygr", FieldType::Long},
            {"M", FieldType::Short},      {"XGrLep", FieldType::Long},      {"YGrLEP", FieldType::Long},
            {"XGrVNE", FieldType::Long},  {"YGrVNE", FieldType::Long},      {"MLEP", FieldType::Short},
            {"MVne", FieldType::Short},   {"MyName", FieldType::Alpha, 20}, {"NomerInt", FieldType::Short}};
        // NumKP 5 carries the coordinates, the external-supply point and NomerInt 7. NumKP 6 has
        // no RU.DB row. NumKP 9 has a four-digit NomerInt.
        makeTable(dir / "veskK1/OBOZN.DB", obozn,
                  {{{"NumKP", "5"}, {"MestoKod", "2"}, {"Xgr", "7"}, {"Ygr", "8"}, {"M", "90"}, {"MyName", "Sub5"},
                    {"NomerInt", "7"}, {"XGrVNE", "3"}, {"YGrVNE", "4"}, {"MVne", "60"}},
                   {{"NumKP", "6"}, {"MestoKod", "4"}, {"MyName", "NoSwitchgear"}, {"NomerInt", "8"}},
                   {{"NumKP", "9"}, {"MyName", "Sub9"}, {"NomerInt", "1234"}}});
        // Substation 5 has two switchgears, listed in file order, and substation 9 has one.
        makeTable(dir / "veskK1/RU.DB",
                  {{"Nkp", FieldType::Short}, {"NRu", FieldType::Short}, {"NameRu", FieldType::Alpha, 20},
                   {"X_P", FieldType::Long}, {"Y_P", FieldType::Long}, {"M", FieldType::Short}},
                  {{{"Nkp", "5"}, {"NameRu", "RU-10"}, {"X_P", "11"}, {"Y_P", "12"}, {"M", "0"}},
                   {{"Nkp", "9"}, {"NameRu", "RU-35"}},
                   {{"Nkp", "5"}, {"NameRu", "RU-6"}}});
        // K2 has OBOZN.DB but no PST.DB or RU.DB, which produces its two notices.
        makeTable(dir / "VESKK2/OBOZN.DB", obozn, {});
        // Both rows share Num 3. The second one's Kod is a single quote, which tests how the NPO
        // filter quotes text.
        makeTable(dir / "VESKK2/NPO.DB",
                  {{"Kod", FieldType::Alpha, 1}, {"Num", FieldType::Short}, {"Sost", FieldType::Alpha, 255}},
                  {{{"Kod", "T"}, {"Num", "3"}, {"Sost", "0110"}}, {{"Kod", "'"}, {"Num", "3"}, {"Sost", "1"}}});
        // The NDor in [other] must be ignored. The lower-case ndor in [Main] still counts, and
        // lines end in CRLF.
        std::ofstream(programDir + "option.ini") << "[other]\r\nNDor=1\r\n[Main]\r\nndor=300\r\nNDist=7\r\n";
        std::ofstream(dir / "session.ini") << "[skorna]\nPath=data\nDriver=Paradox\n";
        session = std::make_unique<db::Session>(dir / "session.ini");
        // ProgramDir() returns process-wide state, so each Installation resets it to its own
        // directory.
        app::ProgramDir() = programDir;
    }

    // Opens a fresh table on alias skorna for each call, so it reads what is on disk rather than
    // the position of a data-module cursor. A result line looks like "300|7|1|1|K1|Own|10|20|50".
    std::vector<std::string> rows(const std::string& table, const std::vector<std::string>& fields) {
        db::Table t(*session, "skorna", table);
        t.open();
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next()) {
            std::string line;
            // The separator goes only between fields, never before the first one.
            for (const auto& f : fields) line += (line.empty() ? "" : "|") + t.asString(f);
            out.push_back(line);
        }
        return out;
    }
};

struct RecordingObserver : app::TDMObserver {
    void districtCaptionChanged(const std::string& text) override { log.push_back("dist:" + text); }
    void circuitCaptionChanged(const std::string& text) override { log.push_back("kr:" + text); }
    // The observer is told which scheme kinds (line, external) exist for the current circuit, and
    // logs them as "rb3:x rb4:y".
    void schemeKindsAvailable(bool line, bool external) override {
        log.push_back(std::string("rb3:") + (line ? "1" : "0") + " rb4:" + (external ? "1" : "0"));
    }
    std::vector<std::string> log;
};

struct RecordingView : app::MainWindowView {
    void showCircuitGrid(bool visible) override { log.push_back(visible ? "grid shown" : "grid hidden"); }
    void clearCircuitCaption() override { log.push_back("caption cleared"); }
    void applyViewKind() override { log.push_back("view kind"); }
    std::vector<std::string> log;
};

}  // namespace

TEST(Helpers, PadLeftZeros) {
    const struct {
        int64_t number;
        int length;
        const char* expected;
    } cases[] = {{7, 3, "007"}, {1234, 3, "1234"}, {0, 3, "000"}, {12, 0, "12"}, {-5, 3, "0-5"}};
    for (const auto& c : cases) EXPECT_EQ(app::PadLeftZeros(c.number, c.length), c.expected);
}

TEST(Settings, ReadAndWriteKeepOtherLines) {
    TempDir dir;
    const std::string path = app::settingsPath(dir.str() + "/");
    EXPECT_EQ(app::readSettings(path).NDor, 0);  // missing file
    // A comment line, a key in another letter case with spaces around '=', a non-numeric value, an
    // unknown key, and a second NDist in section [x].
    std::ofstream(path) << "; comment\r\n[Main]\r\nndor = 12\r\nNDist=abc\r\nOther=1\r\n[x]\r\nNDist=9\r\n";
    app::Settings s = app::readSettings(path);
    EXPECT_EQ(s.NDor, 12);
    // abc is not a number, so NDist reads as 0. The 9 in [x] is not taken either, because only
    // [Main] counts.
    EXPECT_EQ(s.NDist, 0);
    // Only the two values are replaced. The comment, the unknown key and the other section must
    // survive, as the checks below show.
    app::writeSettings(path, {300, 42});
    s = app::readSettings(path);
    EXPECT_EQ(s.NDor, 300);
    EXPECT_EQ(s.NDist, 42);
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("; comment"), std::string::npos);
    EXPECT_NE(text.find("Other=1"), std::string::npos);
    EXPECT_NE(text.find("[x]\r\nNDist=9"), std::string::npos);
    // Writing to a path that does not exist yet creates the file.
    app::writeSettings(dir / "new.ini", {1, 2});
    EXPECT_EQ(app::readSettings(dir / "new.ini").NDist, 2);
}

TEST(Settings, ReplacingTheFilesKeepsTheirPermissions) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string ini = app::settingsPath(dir.str() + "/");
    app::writeSettings(ini, {1, 2});  // a new file is readable by everyone, like any other
    // A new settings file gets mode 0644.
    EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all, fs::perms(0644));
    fs::permissions(ini, fs::perms(0664));
    // Rewriting a file whose mode was changed to 0664 keeps 0664.
    app::writeSettings(ini, {3, 4});
    EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all, fs::perms(0664));
    db::Session session(dir / "session.ini");
    session.addStandardAlias("skorna", dir.str(), "Paradox");
    // Saving the session file gives it mode 0644 as well.
    session.saveConfigFile();
    EXPECT_EQ(fs::status(dir / "session.ini").permissions() & fs::perms::all, fs::perms(0644));
    // Nothing of the temporary files is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.str())) ++files;
    // Only the settings file and session.ini remain.
    EXPECT_EQ(files, 2);
}

TEST(FirstActivation, RegistersAliasesAndBuildsTheLists) {
    Installation inst;
    platform::CollectingNoticeSink sink;
    app::MainLogic main(*inst.session, app::settingsPath(inst.programDir), sink);
    // The constructor reads option.ini and looks up the railway and district names, so these
    // values are known before activation.
    EXPECT_EQ(main.NDor, 300);
    EXPECT_EQ(main.RailwayName, "Lviv");
    EXPECT_EQ(main.DistrictFullName, "\xC4\xE8\xF1\xF2");

    RecordingObserver observer;
    app::TDM dm(*inst.session, &observer);
    RecordingView view;
    main.FirstActivation(dm, view);
    // The view log below holds a single "grid shown"/"view kind" pair, so the second call does
    // nothing.
    main.FirstActivation(dm, view);  // only once

    // The two entries are K1 and K2. K3 has no directory and K9 is in district 8.
    ASSERT_EQ(main.circuits.count(), 2);
    EXPECT_EQ(main.circuits.entries[0].alias, "skornaK1");
    EXPECT_EQ(main.circuits.entries[1].railway, 300);
    EXPECT_EQ(view.log, (std::vector<std::string>{"grid shown", "view kind"}));
    // The aliases were saved and the password is back after the session restart.
    db::Session saved(inst.dir / "session.ini");
    // A new Session reads the saved file, and the alias points at the directory as spelled on
    // disk.
    EXPECT_EQ(saved.aliasPath("skornaK2"), inst.dir / "VESKK2");
    EXPECT_EQ(inst.session->passwords(), std::vector<std::string>{"480317"});

    // These are the two notices for K2, whose PST.DB and RU.DB are missing.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Не могу открыть перечень станций (PST) круга K2.",
                                                      "Не могу открыть перечень распред.устройств (RU) круга K2."}));
    // K1's Own keeps 10|20|50. ByPoint takes 7|8|90 from OBOZN's NumKP 5, whose MestoKod 2 equals
    // its Num. Unserved and Nowhere give no row. Each circuit, K2 included, ends with a row with a
    // blank name at 1|1|100, and N counts on across circuits.
    EXPECT_EQ(inst.rows("PstAllDist.DB", {"Doroga", "NDist", "NKr", "N", "KodKr", "NameSt", "XKS", "YKS", "MKS"}),
              (std::vector<std::string>{"300|7|1|1|K1|Own|10|20|50", "300|7|1|2|K1|ByPoint|7|8|90",
                                        "300|7|1|3|K1||1|1|100", "300|7|2|4|K2||1|1|100"}));
    // OboznPods is "A" plus NomerInt padded to three digits, so 7 becomes A007 and 1234 stays
    // A1234. Sub9 has no external-supply point and gets zeros. NumKP 6 is absent.
    EXPECT_EQ(inst.rows("PodsAllDist.DB", {"N", "NKp", "OboznPods", "NamePods", "XVNE", "YVNE", "MVNE"}),
              (std::vector<std::string>{"1|5|A007|Sub5|3|4|60", "2|9|A1234|Sub9|0|0|0"}));
    // Each substation's switchgears come in file order, followed by a closing row at 1|1|100. RU-6
    // has no coordinates and gets zeros.
    EXPECT_EQ(inst.rows("RUAllDist.DB", {"N", "NKp", "KodKr", "NameRU", "XP", "YP", "MP"}),
              (std::vector<std::string>{"1|5|K1|RU-10|11|12|0", "2|5|K1|RU-6|0|0|0", "3|5|K1||1|1|100",
                                        "4|9|K1|RU-35|0|0|0", "5|9|K1||1|1|100"}));

    // The data module shows the first circuit's rows, parked on its closing row.
    EXPECT_EQ(dm.TblPKr.asString("KodKr"), "K1");
    // Two rows, which are K1's two substations.
    EXPECT_EQ(dm.TblPodsAll.recordCount(), 2);
    // K1's directory holds no .shm files, so neither the line kind nor the external kind is
    // offered.
    EXPECT_NE(std::find(observer.log.begin(), observer.log.end(), "rb3:0 rb4:0"), observer.log.end());
}

TEST(FirstActivation, OneCircuitHidesTheGridAndSelectsIt) {
    Installation inst;
    // With veskK1 gone, K2 is the only circuit found.
    std::filesystem::remove_all(inst.dir / "veskK1");
    // Lists that already hold K2's rows are not rebuilt, so the located circuit stays current.
    const std::vector<db::FieldSpec> list = with({{"XKS", FieldType::Long}, {"NKp", FieldType::Short},
                                                  {"KodKr", FieldType::Alpha, 10}});
    // One K2 row in a shortened layout holding just the fields that matter.
    const std::vector<Row> k2 = {{{"Doroga", "300"}, {"NDist", "7"}, {"NKr", "2"}, {"XKS", "1"}, {"KodKr", "K2"}}};
    makeTable(inst.data + "/PstAllDist.DB", list, k2);
    makeTable(inst.data + "/PodsAllDist.DB", list, k2);
    makeTable(inst.data + "/RUAllDist.DB", list, k2);
    platform::CollectingNoticeSink sink;
    app::MainLogic main(*inst.session, app::settingsPath(inst.programDir), sink);
    app::TDM dm(*inst.session, nullptr);
    RecordingView view;
    main.FirstActivation(dm, view);
    // With a single circuit, the grid is hidden and the caption cleared before the view kind is
    // applied.
    EXPECT_EQ(view.log, (std::vector<std::string>{"grid hidden", "caption cleared", "view kind"}));
    EXPECT_EQ(dm.TblPKr.asString("KodKr"), "K2");
}

TEST(Rebuild, ATableInExclusiveUseElsewhereIsNotTouched) {
    Installation inst;
    platform::CollectingNoticeSink sink;
    app::MainLogic main(*inst.session, app::settingsPath(inst.programDir), sink);
    app::TDM dm(*inst.session, nullptr);
    RecordingView view;
    main.FirstActivation(dm, view);
    // Drops the notices about K2 from the activation, so only the rebuild's notices are counted.
    sink.entries.clear();

    db::Table holder(*inst.session, "skorna", "PstAllDist.DB");  // another user of the list, exclusively
    holder.setExclusive(true);
    holder.open();
    main.RebuildStationList(dm);
    // The exclusive lock gives a single notice asking for a restart.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Не могу обновить данные! Перезагрузите программу."});
    // The station table is left closed, and the holder still sees the four rows from the first
    // build.
    EXPECT_FALSE(dm.TblPSTAll.active());
    EXPECT_EQ(holder.recordCount(), 4);
    holder.close();
    sink.entries.clear();
    // After the lock is released, the rebuild works again.
    main.RebuildStationList(dm);
    // The only notice is K2's missing PST.DB. A station rebuild does not touch RU.DB, so there is
    // no RU notice.
    EXPECT_TRUE(sink.entries.size() == 1u);  // K2 has no PST.DB
    EXPECT_EQ(inst.rows("PstAllDist.DB", {"N"}).size(), 4u);
}

// An operator who may only read the installation: a rebuild says so once and changes nothing.
TEST(Rebuild, AReadOnlyInstallationIsSaidSoAndKeepsItsLists) {
    Installation inst;
    platform::CollectingNoticeSink sink;
    app::MainLogic main(*inst.session, app::settingsPath(inst.programDir), sink);
    app::TDM dm(*inst.session, nullptr);
    RecordingView view;
    main.FirstActivation(dm, view);
    sink.entries.clear();
    const auto before = inst.rows("PstAllDist.DB", {"N", "KodKr", "NameSt"});
    ASSERT_FALSE(before.empty());

    // setWritableCheck returns the check it replaces, so it can be restored afterwards. This one
    // reports every path as unwritable.
    const db::WritableCheck previous = db::setWritableCheck([](const std::string&) { return false; });
    main.RebuildStationList(dm);
    main.RebuildSubstationList(dm);
    db::setWritableCheck(previous);
    // One notice for each rebuild call, and neither list changes.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{app::messages::kReadOnlyInstallation,
                                                      app::messages::kReadOnlyInstallation}));
    EXPECT_EQ(inst.rows("PstAllDist.DB", {"N", "KodKr", "NameSt"}), before);
}

// Settings that name no railway or district (keys missing or wrong) find no circuit; the start
// then leaves the generated lists of every district as they are instead of emptying them.
TEST(FirstActivation, MissingSettingsEmptyNoList) {
    // The three cases are: a [main] section with no keys, the keys only in another section, and
    // district 99, which Pdist lacks.
    const char* const settings[] = {"[main]\r\n", "[other]\r\nNDor=300\r\nNDist=7\r\n",
                                    "[main]\r\nNDor=300\r\nNDist=99\r\n"};
    for (const char* text : settings) {
        SCOPED_TRACE(text);
        Installation inst;
        {
            platform::CollectingNoticeSink sink;
            app::MainLogic main(*inst.session, app::settingsPath(inst.programDir), sink);
            app::TDM dm(*inst.session, nullptr);
            RecordingView view;
            // The inner scope ends this MainLogic and TDM before the lists are read and the
            // settings replaced.
            main.FirstActivation(dm, view);  // builds the lists from good settings
        }
        const auto stations = inst.rows("PstAllDist.DB", {"NDist", "KodKr", "NameSt"});
        const auto substations = inst.rows("PodsAllDist.DB", {"NDist", "KodKr", "NamePods"});
        ASSERT_FALSE(stations.empty());
        // std::ios::trunc replaces the whole file with the text of the current case.
        std::ofstream(inst.programDir + "option.ini", std::ios::trunc) << text;
        platform::CollectingNoticeSink sink;
        app::MainLogic main(*inst.session, app::settingsPath(inst.programDir), sink);
        app::TDM dm(*inst.session, nullptr);
        RecordingView view;
        main.FirstActivation(dm, view);
        // No circuit is found, and the lists from the first start remain row for row.
        EXPECT_EQ(main.circuits.count(), 0);
        EXPECT_EQ(inst.rows("PstAllDist.DB", {"NDist", "KodKr", "NameSt"}), stations);
        EXPECT_EQ(inst.rows("PodsAllDist.DB", {"NDist", "KodKr", "NamePods"}), substations);
    }
}

// An operator who may only read a shared installation views it fully without a message: the
// circuits' aliases that cannot be saved serve the run from memory, and no lock file is made.
TEST(FirstActivation, AReadOnlyInstallationIsViewedWithoutAMessage) {
    namespace fs = std::filesystem;
    Installation inst;
    {
        platform::CollectingNoticeSink sink;
        app::MainLogic main(*inst.session, app::settingsPath(inst.programDir), sink);
        app::TDM dm(*inst.session, nullptr);
        RecordingView view;
        // A first start with write access builds the lists and saves the circuit aliases.
        main.FirstActivation(dm, view);
    }
    // The administrator's file names only the tables; the circuits' aliases come at each start.
    std::ofstream(inst.dir / "session.ini", std::ios::trunc)
        << "; shared installation\n[skorna]\nPath=data\n";
    // Files become 0444 and directories 0555. The recursive iterator does not visit the starting
    // directory, so the root gets its own call below.
    for (const auto& e : fs::recursive_directory_iterator(inst.dir.path()))
        fs::permissions(e.path(), e.is_directory() ? fs::perms(0555) : fs::perms(0444));
    fs::permissions(inst.dir.path(), fs::perms(0555));
    // The check runs inside runAsOrdinaryUser and returns its first failed condition as text, or
    // an empty string when all hold.
    const std::string result = dbtest::runAsOrdinaryUser([&]() -> std::string {
        db::Session session(inst.dir / "session.ini");
        platform::CollectingNoticeSink sink;
        app::MainLogic main(session, app::settingsPath(inst.programDir), sink);
        app::TDM dm(session, nullptr);
        RecordingView view;
        main.FirstActivation(dm, view);
        if (!sink.entries.empty()) return "message: " + sink.entries.front().text;
        if (main.circuits.count() != 2) return "circuits: " + std::to_string(main.circuits.count());
        // The alias must exist in this session's memory while the session still reports unsaved
        // changes.
        if (!session.hasAlias("skornaK2") || !session.unsaved())
            return "the circuits' aliases are not in memory";
        // Three rows are K1's stations: Own, ByPoint and the closing row.
        if (dm.TblPSTAll.recordCount() != 3)
            return "station rows: " + std::to_string(dm.TblPSTAll.recordCount());
        return {};
    });
    // Only directories get write access back. The files stay read-only for the checks below.
    for (const auto& e : fs::recursive_directory_iterator(inst.dir.path()))
        if (e.is_directory()) fs::permissions(e.path(), fs::perms(0755));
    fs::permissions(inst.dir.path(), fs::perms(0755));
    EXPECT_EQ(result, "");
    int locks = 0;
    for (const auto& e : fs::recursive_directory_iterator(inst.dir.path()))
        locks += e.path().extension() == ".lock";
    EXPECT_EQ(locks, 0);
    std::ifstream in(inst.dir / "session.ini");
    // The administrator's file stays byte for byte as written.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}),
              "; shared installation\n[skorna]\nPath=data\n");
}

TEST(Rebuild, CircuitCodeWithAQuoteStaysOneCode) {
    Installation inst;
    platform::CollectingNoticeSink sink;
    app::MainLogic main(*inst.session, app::settingsPath(inst.programDir), sink);
    app::TDM dm(*inst.session, nullptr);
    // The fields are directory, alias, circuit code and railway. If the code were pasted raw into
    // a filter, it would match every circuit.
    main.circuits.entries = {{inst.dir / "veskK1", "skornaK1", "x')or(KodKr<>'", 300}};
    main.RebuildStationList(dm);
    EXPECT_TRUE(sink.entries.empty());
    // No rows means the quote was kept inside the compared text and the whole string was treated
    // as one code.
    EXPECT_TRUE(inst.rows("PstAllDist.DB", {"N"}).empty());  // no circuit has that code
}

TEST(DataModule, CircuitCaptionShowsSchemeDateAndKinds) {
    Installation inst;
    // Only K1 gets scheme files. K2 has none, which gives the contrast at the end of the test.
    std::ofstream(inst.dir / "veskK1/ssK1.shm") << "x";
    std::ofstream(inst.dir / "veskK1/svK1.shm") << "x";
    // The tables cannot be opened by the data module without the table password.
    inst.session->addPassword(app::kTablePassword);
    RecordingObserver observer;
    app::TDM dm(*inst.session, &observer);
    // Filtering the railway table to N=300 makes the district and circuit tables follow that
    // railway.
    dm.TblPDor.setFilter("N=300");
    // Drops the callbacks made while the module was set up, so the log holds only the effects of
    // the move below.
    observer.log.clear();
    // Moving to the first district sends callbacks in this order: circuit caption, scheme kinds,
    // district caption.
    dm.TblPDist.first();
    ASSERT_GE(observer.log.size(), 3u);
    // K1's caption ends with a date in parentheses, because a scheme file exists for it.
    EXPECT_EQ(observer.log[0].rfind("kr:One (остання дата корегування ", 0), 0u) << observer.log[0];
    EXPECT_EQ(observer.log[0].back(), ')');
    // svK1.shm makes the external kind available. The line kind stays off.
    EXPECT_EQ(observer.log[1], "rb3:0 rb4:1");
    EXPECT_EQ(observer.log[2], "dist:Дист");
    dm.TblPKr.next();
    // K2 has no scheme file, so its caption is the bare name.
    EXPECT_EQ(observer.log[3], "kr:Two");
}

TEST(EquipmentStates, NpoSourceFiltersTheCircuitTable) {
    Installation inst;
    // No activation ran in this test, so K2's alias is registered by hand.
    inst.session->addStandardAlias("skornaK2", inst.dir / "VESKK2", "Paradox");
    app::TDM dm(*inst.session, nullptr);
    dm.TblNPO.setDatabaseName("skornaK2");
    app::NpoStateSource source(dm);
    // findSost filters the NPO table by code and number and returns Sost of the matching row.
    EXPECT_EQ(source.findSost('T', 3), std::optional<std::string>("0110"));
    EXPECT_EQ(dm.TblNPO.filter(), "(Kod='T')and(Num=3)");  // stays set
    // A Kod that is itself a quote still finds its row.
    EXPECT_EQ(source.findSost('\'', 3), std::optional<std::string>("1"));
    // No row has Num 4, so the result is nullopt.
    EXPECT_EQ(source.findSost('T', 4), std::nullopt);
    dm.TblNPO.close();
    dm.TblNPO.setDatabaseName("promSkorna");  // no such alias
    // The table was closed, so the next lookup opens it through the unknown alias and throws
    // DbError.
    EXPECT_THROW(source.findSost('T', 3), db::DbError);
}
