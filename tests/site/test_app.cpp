/*
 * These tests check the site layer's start-up and list rebuilds against a small installation that
 * makeTable and Installation write into a temporary directory. Most tests first build an
 * Installation, then a MainLogic over its session and settings path with a CollectingNoticeSink,
 * then usually a TDM. They call FirstActivation before the step under test and judge the outcome
 * by the sink's texts and by reading the tables back. Some hooks are process-wide: the lock-wait
 * hook, the writable check, the write boundary, the injected write failure and ProgramDir. A test
 * sets each one around the call it tests and resets it, so that the next test does not inherit it.
 * Other tests cover the settings and session files, the equipment-state index and the NPO state
 * source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "../db/dbtestutil.h"
#include "db/error.h"
#include "db/paradoxfile.h"
#include "db/paths.h"
#include "db/session.h"
#include "db/table.h"
#include "platform/safefile.h"
#include "site/mainlogic.h"
#include "site/messages.h"
#include "site/npostates.h"
#include "site/settings.h"
#include "site/tablelayouts.h"
#include "site/tdm.h"

using db::FieldType;
using dbtest::TempDir;

namespace {

using Row = std::map<std::string, std::string>;  // field → value (numbers in decimal)

// Writes a table straight from rows, so that autoincrement fields can carry chosen numbers.
void makeTable(const std::string& path, const std::vector<db::FieldSpec>& fields,
               const std::vector<Row>& rows) {
    // makeImage gives the layout with no records. Each record starts as recordSize zero bytes, so
    // a field that a row does not name keeps its zeroed bytes.
    db::TableImage image = db::makeImage(fields, path);
    for (const auto& row : rows) {
        std::string record(static_cast<std::size_t>(image.recordSize), '\0');
        for (const auto& [name, value] : row) {
            // The field is found by name; at() checks the bounds, so an index outside the layout
            // throws instead of writing past it.
            const auto& f = image.fields.at(static_cast<std::size_t>(image.fieldIndex(name)));
            // Only Alpha fields take the value as text. Every other type, AutoInc included, goes
            // through stoll, so a value that is not a number makes stoll throw.
            if (f.type == FieldType::Alpha)
                db::encodeText(f, record, value, path);
            else
                db::encodeInteger(f, record, std::stoll(value), path);
            // This keeps the image's counter at no less than the highest number written. For
            // example, rows numbered 1 and 300 leave autoInc at 300.
            if (f.type == FieldType::AutoInc)
                image.autoInc = std::max<int32_t>(image.autoInc, std::stoi(value));
        }
        // Records are stored in the order of the rows, and that is the order in which the tests
        // read them back.
        image.records.push_back(record);
    }
    // This writes over any file already at path; later tests rely on it to replace the lists, and
    // NPO.DB in the middle of a load.
    db::writeTable(path, path, image);
}

// These are the railway, district and circuit key fields that with() puts in front of a list's own
// fields.
const std::vector<db::FieldSpec> kCommon = {
    {"Doroga", FieldType::Short}, {"NDist", FieldType::Short}, {"NKr", FieldType::Short}};

// The vector is taken by value and the keys go first, so with({XKS, NKp, KodKr}) yields Doroga,
// NDist, NKr, XKS, NKp, KodKr.
std::vector<db::FieldSpec> with(std::vector<db::FieldSpec> fields) {
    fields.insert(fields.begin(), kCommon.begin(), kCommon.end());
    return fields;
}

// A small installation: railway 300 (above one byte), district 7 with circuits K1 (complete), K2
// (its directory lacks PST.DB) and K3 (no directory), and another district's circuit K9.
struct Installation {
    // dir must stay declared above programDir and data, because members are initialised in
    // declaration order and both of them read dir.
    TempDir dir;
    // The trailing slash lets "option.ini" be appended directly, and settingsPath receives the
    // directory in this form.
    std::string programDir = dir.str() + "/";
    std::string data = dir / "data";
    // The session is created last in the constructor, once session.ini has been written.
    std::unique_ptr<db::Session> session;

    Installation() {
        namespace fs = std::filesystem;
        // The directory tables live in data, the directory that the base alias skorna points at.
        fs::create_directory(data);
        fs::create_directory(dir / "veskK1");
        // FirstActivation still registers K2 under this directory, and skornaK2 resolves to VESKK2
        // as it is spelt on disk.
        fs::create_directory(dir / "VESKK2");  // letter case differs from the code
        namespace layouts = site::layouts;
        // Railway 1 is a decoy; only the row numbered 300 matches the settings, and it gives
        // RailwayName "Lviv".
        makeTable(data + "/Pdor.DB", layouts::railways(),
                  {{{"N", "1"}, {"NameDor", "Other"}}, {{"N", "300"}, {"KodDor", "L"}, {"NameDor", "Lviv"}}});
        // The full name is stored as raw bytes, and DistrictFullName must come back byte for byte.
        makeTable(data + "/Pdist.DB", layouts::districts(),
                  {{{"Doroga", "300"}, {"NDist", "7"}, {"NameDistPoln", "\xC4\xE8\xF1\xF2"}},
                   {{"Doroga", "300"}, {"NDist", "8"}, {"NameDistPoln", "Eight"}}});
        // K1, K2 and K3 belong to district 7, while K9 belongs to district 8 and is left out by
        // NDist=7.
        makeTable(data + "/PKr.DB", layouts::circuits(),
                  {{{"Doroga", "300"}, {"NDist", "7"}, {"NKr", "1"}, {"KodKr", "K1"}, {"NameKr", "One"}},
                   {{"Doroga", "300"}, {"NDist", "7"}, {"NKr", "2"}, {"KodKr", "K2"}, {"NameKr", "Two"}},
                   {{"Doroga", "300"}, {"NDist", "7"}, {"NKr", "3"}, {"KodKr", "K3"}, {"NameKr", "Three"}},
                   {{"Doroga", "300"}, {"NDist", "8"}, {"NKr", "4"}, {"KodKr", "K9"}, {"NameKr", "Nine"}}});
        // These three generated lists start empty; FirstActivation fills them.
        makeTable(data + "/PstAllDist.DB", layouts::stationList(), {});
        makeTable(data + "/PodsAllDist.DB", layouts::substationList(), {});
        makeTable(data + "/RUAllDist.DB", layouts::switchgearList(), {});
        // Station 1 has its own coordinates. Station 2 has none and, in the expected list, takes
        // 7|8|90 from the control point whose MestoKod is 2.
        makeTable(
            dir / "veskK1/PST.DB", layouts::circuitStations(),
            {{{"Num", "1"}, {"Naim", "Own"}, {"XKs", "10"}, {"YKS", "20"}, {"MKS", "50"}, {"ECHK_Obsl", "x"}},
             {{"Num", "2"}, {"Naim", "ByPoint"}, {"ECHS_Obsl", "y"}},
             {{"Num", "3"}, {"Naim", "Unserved"}, {"XKs", "5"}, {"YKS", "5"}},
             {{"Num", "4"}, {"Naim", "Nowhere"}, {"ECHK_Obsl", "x"}}});
        // Control point 5 carries both its coordinates and its VNE coordinates. Point 6 has no
        // switchgear row and does not appear in the substation list. Point 9's number 1234 is
        // longer than the padding width.
        makeTable(dir / "veskK1/OBOZN.DB", layouts::controlPoints(),
                  {{{"NumKP", "5"},
                    {"MestoKod", "2"},
                    {"Xgr", "7"},
                    {"Ygr", "8"},
                    {"M", "90"},
                    {"MyName", "Sub5"},
                    {"NomerInt", "7"},
                    {"XGrVNE", "3"},
                    {"YGrVNE", "4"},
                    {"MVne", "60"}},
                   {{"NumKP", "6"}, {"MestoKod", "4"}, {"MyName", "NoSwitchgear"}, {"NomerInt", "8"}},
                   {{"NumKP", "9"}, {"MyName", "Sub9"}, {"NomerInt", "1234"}}});
        // Point 5 has two switchgears and point 9 has one; the expected list groups them by point
        // in the order stored here.
        makeTable(dir / "veskK1/RU.DB", layouts::circuitSwitchgears(),
                  {{{"Nkp", "5"}, {"NameRu", "RU-10"}, {"X_P", "11"}, {"Y_P", "12"}, {"M", "0"}},
                   {{"Nkp", "9"}, {"NameRu", "RU-35"}},
                   {{"Nkp", "5"}, {"NameRu", "RU-6"}}});
        // K2's directory gets OBOZN.DB but neither PST.DB nor RU.DB, which leads to the two
        // cannot-open notices for K2.
        makeTable(dir / "VESKK2/OBOZN.DB", layouts::controlPoints(), {});
        // The second record uses a single quote as its code, so that lookups must quote that
        // letter and still find "1".
        makeTable(
            dir / "VESKK2/NPO.DB", layouts::equipmentStates(),
            {{{"Kod", "T"}, {"Num", "3"}, {"Sost", "0110"}}, {{"Kod", "'"}, {"Num", "3"}, {"Sost", "1"}}});
        // A decoy [other] section comes before [Main], and its key is in lower case. main.NDor
        // must read 300, so only [Main] counts and section and key names are matched without
        // regard to case.
        std::ofstream(programDir + "option.ini") << "[other]\r\nNDor=1\r\n[Main]\r\nndor=300\r\nNDist=7\r\n";
        // Path is relative. Later tests show that it resolves against the directory of
        // session.ini, to dir/data.
        std::ofstream(dir / "session.ini") << "[skorna]\nPath=data\nDriver=Paradox\n";
        session = std::make_unique<db::Session>(dir / "session.ini");
        // ProgramDir() is assigned through its return value, so each Installation overwrites the
        // process-wide program directory.
        site::ProgramDir() = programDir;
    }

    // Opens the table through the skorna alias and turns each record into its fields' asString
    // values joined by '|'. An empty field leaves two bars side by side, as in "K1||1|1|100".
    std::vector<std::string> rows(const std::string& table, const std::vector<std::string>& fields) {
        db::Table t(*session, "skorna", table);
        t.open();
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next()) {
            std::string line;
            // The bar goes only between fields, so the first field has no bar in front of it.
            for (const auto& f : fields) line += (line.empty() ? "" : "|") + t.asString(f);
            out.push_back(line);
        }
        return out;
    }
};

// Each callback becomes one string in the log, so tests can check both the order of events and
// their values; schemeKindsAvailable is written as "rb3:0 rb4:1" style flags.
struct RecordingObserver : site::TDMObserver {
    void districtCaptionChanged(const std::string& text) override { log.push_back("dist:" + text); }
    void circuitCaptionChanged(const std::string& text) override { log.push_back("kr:" + text); }
    void schemeKindsAvailable(bool line, bool external) override {
        log.push_back(std::string("rb3:") + (line ? "1" : "0") + " rb4:" + (external ? "1" : "0"));
    }
    std::vector<std::string> log;
};

// It logs the three view calls in the order FirstActivation makes them.
struct RecordingView : site::MainWindowView {
    void showCircuitGrid(bool visible) override { log.push_back(visible ? "grid shown" : "grid hidden"); }
    void clearCircuitCaption() override { log.push_back("caption cleared"); }
    void applyViewKind() override { log.push_back("view kind"); }
    std::vector<std::string> log;
};

}  // namespace

// The expected values below pin down the rules of PadLeftZeros.
TEST(Helpers, PadLeftZeros) {
    const struct {
        int64_t number;
        int length;
        const char* expected;
    } cases[] = {{7, 3, "007"}, {1234, 3, "1234"}, {0, 3, "000"}, {12, 0, "12"}, {-5, 3, "0-5"}};
    for (const auto& c : cases) EXPECT_EQ(site::PadLeftZeros(c.number, c.length), c.expected);
}

TEST(Settings, ReadAndWriteKeepOtherLines) {
    TempDir dir;
    const std::string path = site::settingsPath(dir.str() + "/");
    // A settings file that does not exist gives zero values instead of an error.
    EXPECT_EQ(site::readSettings(path).NDor, 0);  // missing file
    // "ndor = 12" shows that spaces around '=' and a lower-case key are accepted. NDist=abc is not
    // a number and reads as 0, and NDist=9 under [x] is ignored.
    std::ofstream(path) << "; comment\r\n[Main]\r\nndor = 12\r\nNDist=abc\r\nOther=1\r\n[x]\r\nNDist=9\r\n";
    site::Settings s = site::readSettings(path);
    EXPECT_EQ(s.NDor, 12);
    EXPECT_EQ(s.NDist, 0);
    // Only NDor and NDist in [Main] are rewritten. The comment, Other=1 and the [x] section must
    // stay as they were, CRLF included.
    site::writeSettings(path, {300, 42});
    s = site::readSettings(path);
    EXPECT_EQ(s.NDor, 300);
    EXPECT_EQ(s.NDist, 42);
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("; comment"), std::string::npos);
    EXPECT_NE(text.find("Other=1"), std::string::npos);
    EXPECT_NE(text.find("[x]\r\nNDist=9"), std::string::npos);
    // Writing to a path that does not exist yet creates the file.
    site::writeSettings(dir / "new.ini", {1, 2});
    EXPECT_EQ(site::readSettings(dir / "new.ini").NDist, 2);
}

TEST(Settings, ReplacingTheFilesKeepsTheirPermissions) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string ini = site::settingsPath(dir.str() + "/");
    site::writeSettings(ini, {1, 2});  // a new file is readable by everyone, like any other
    // Masking with perms::all leaves only the nine permission bits to compare.
    EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all, fs::perms(0644));
    // The mode is widened to 0664, so the second write must carry the existing mode over to the
    // file it replaces.
    fs::permissions(ini, fs::perms(0664));
    site::writeSettings(ini, {3, 4});
    EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all, fs::perms(0664));
    db::Session session(dir / "session.ini");
    session.addStandardAlias("skorna", dir.str(), "Paradox");
    session.saveConfigFile();
    // A session file saved for the first time gets the same 0644 as a new settings file.
    EXPECT_EQ(fs::status(dir / "session.ini").permissions() & fs::perms::all, fs::perms(0644));
    // Nothing of the temporary files is left behind.
    int files = 0;
    // Only option.ini and session.ini may remain, so any temporary file left by either save makes
    // the count exceed 2.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.str())) ++files;
    EXPECT_EQ(files, 2);
}

TEST(FirstActivation, RegistersAliasesAndBuildsTheLists) {
    Installation inst;
    platform::CollectingNoticeSink sink;
    site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
    // The values come from the [Main] section of option.ini and from the railway row numbered 300.
    EXPECT_EQ(main.NDor, 300);
    EXPECT_EQ(main.RailwayName, "Lviv");
    EXPECT_EQ(main.DistrictFullName, "\xC4\xE8\xF1\xF2");

    RecordingObserver observer;
    site::TDM dm(*inst.session, &observer);
    RecordingView view;
    main.FirstActivation(dm, view);
    // A second call must change nothing; view.log then still holds a single "grid shown" and a
    // single "view kind".
    main.FirstActivation(dm, view);  // only once

    // Only K1 and K2 have directories: K3 has none, and K9 belongs to another district.
    ASSERT_EQ(main.circuits.count(), 2);
    // A circuit's alias is "skorna" followed by its code.
    EXPECT_EQ(main.circuits.entries[0].alias, "skornaK1");
    EXPECT_EQ(main.circuits.entries[1].railway, 300);
    EXPECT_EQ(view.log, (std::vector<std::string>{"grid shown", "view kind"}));
    // The aliases were saved and the password is back after the session restart.
    db::Session saved(inst.dir / "session.ini");
    // A fresh session reads the aliases back from the file, with the directory spelt as it is on
    // disk.
    EXPECT_EQ(saved.aliasPath("skornaK2"), inst.dir / "VESKK2");
    // The original session's password list again holds exactly this one entry.
    EXPECT_EQ(inst.session->passwords(), std::vector<std::string>{"480317"});

    // K1's tables give no notice. K2 gives one for the missing stations file and one for the
    // missing switchgears file, in that order.
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Не могу открыть перечень станций (PST) круга K2.",
                                        "Не могу открыть перечень распред.устройств (RU) круга K2."}));
    // Station 3 and K2's row carry a blank name and 1|1|100. N runs across circuits, so K2's row
    // is numbered 4.
    EXPECT_EQ(
        inst.rows("PstAllDist.DB", {"Doroga", "NDist", "NKr", "N", "KodKr", "NameSt", "XKS", "YKS", "MKS"}),
        (std::vector<std::string>{"300|7|1|1|K1|Own|10|20|50", "300|7|1|2|K1|ByPoint|7|8|90",
                                  "300|7|1|3|K1||1|1|100", "300|7|2|4|K2||1|1|100"}));
    // OboznPods is "A" plus PadLeftZeros of NomerInt: 7 becomes A007, while 1234 stays A1234.
    // Point 9 has no VNE values, so they read 0.
    EXPECT_EQ(inst.rows("PodsAllDist.DB", {"N", "NKp", "OboznPods", "NamePods", "XVNE", "YVNE", "MVNE"}),
              (std::vector<std::string>{"1|5|A007|Sub5|3|4|60", "2|9|A1234|Sub9|0|0|0"}));
    // After each point's own switchgears comes one extra row with a blank name and 1|1|100. Five
    // rows are numbered in that order: three for point 5, then two for point 9.
    EXPECT_EQ(inst.rows("RUAllDist.DB", {"N", "NKp", "KodKr", "NameRU", "XP", "YP", "MP"}),
              (std::vector<std::string>{"1|5|K1|RU-10|11|12|0", "2|5|K1|RU-6|0|0|0", "3|5|K1||1|1|100",
                                        "4|9|K1|RU-35|0|0|0", "5|9|K1||1|1|100"}));

    // The data module shows the first circuit's rows, parked on its closing row.
    EXPECT_EQ(dm.TblPKr.asString("KodKr"), "K1");
    // The substation view holds the two rows of K1, the first circuit.
    EXPECT_EQ(dm.TblPodsAll.recordCount(), 2);
    // K1's directory has no .shm file in this installation; the DataModule test adds two and gets
    // a different flag.
    EXPECT_NE(std::find(observer.log.begin(), observer.log.end(), "rb3:0 rb4:0"), observer.log.end());
}

TEST(FirstActivation, OneCircuitHidesTheGridAndSelectsIt) {
    Installation inst;
    // With K1's directory gone, K2 is the only circuit left in district 7.
    std::filesystem::remove_all(inst.dir / "veskK1");
    // Lists that already hold K2's rows are not rebuilt, so the located circuit stays current.
    const std::vector<db::FieldSpec> list =
        with({{"XKS", FieldType::Long}, {"NKp", FieldType::Short}, {"KodKr", FieldType::Alpha, 10}});
    const std::vector<Row> k2 = {
        {{"Doroga", "300"}, {"NDist", "7"}, {"NKr", "2"}, {"XKS", "1"}, {"KodKr", "K2"}}};
    // Each list is replaced by a table in the common layout with a single K2 row.
    makeTable(inst.data + "/PstAllDist.DB", list, k2);
    makeTable(inst.data + "/PodsAllDist.DB", list, k2);
    makeTable(inst.data + "/RUAllDist.DB", list, k2);
    platform::CollectingNoticeSink sink;
    site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
    // The data module accepts a null observer.
    site::TDM dm(*inst.session, nullptr);
    RecordingView view;
    main.FirstActivation(dm, view);
    // With a single circuit the view hides the grid and clears the caption, where two circuits
    // showed it.
    EXPECT_EQ(view.log, (std::vector<std::string>{"grid hidden", "caption cleared", "view kind"}));
    // The circuit table is located on K2, the only circuit.
    EXPECT_EQ(dm.TblPKr.asString("KodKr"), "K2");
}

// Counts calls to the lock-wait hook; it is a global so that the captureless lambda can reach it.
int g_lockWaits = 0;

// The windows' rebuild never waits for a lock: it says at once that the table is held, and by
// which lock file.
TEST(Rebuild, ATableInExclusiveUseElsewhereIsNotTouched) {
    Installation inst;
    // The counter outlives each test, so it is reset before the hook is installed.
    g_lockWaits = 0;
    db::Table::setLockWaitHook([](const std::string&) { ++g_lockWaits; });
    platform::CollectingNoticeSink sink;
    site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
    site::TDM dm(*inst.session, nullptr);
    RecordingView view;
    main.FirstActivation(dm, view);
    sink.entries.clear();

    // This second handle on the list stands for another program holding it exclusively while the
    // rebuild runs.
    db::Table holder(*inst.session, "skorna", "PstAllDist.DB");  // another user of the list, exclusively
    holder.setExclusive(true);
    holder.open();
    // The view's count is taken before the refused rebuild so it can be compared afterwards.
    const int shown = dm.TblPSTAll.recordCount();
    main.RebuildStationList(dm);
    // The hook is removed right after the rebuild, so later opens in this and other tests do not
    // call it.
    db::Table::setLockWaitHook(nullptr);
    EXPECT_EQ(g_lockWaits, 0);
    // The only notice is kTableBusy followed by the list's path as spelt on disk plus ".lock.",
    // which names the lock file.
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{site::messages::kTableBusy +
                                       db::resolveCaseInsensitive(inst.data + "/PstAllDist.DB") + ".lock."});
    EXPECT_TRUE(dm.TblPSTAll.active());  // the window's list stays as it was
    EXPECT_EQ(dm.TblPSTAll.recordCount(), shown);
    // The holder still sees the four rows built at start-up, so the refused rebuild wrote nothing.
    EXPECT_EQ(holder.recordCount(), 4);
    holder.close();
    sink.entries.clear();
    // Once the lock is released the rebuild goes through, and again yields K1's three rows plus
    // the one row for K2.
    main.RebuildStationList(dm);
    EXPECT_TRUE(sink.entries.size() == 1u);  // K2 has no PST.DB
    EXPECT_EQ(inst.rows("PstAllDist.DB", {"N"}).size(), 4u);
}

// An operator who may only read the installation: a rebuild says so once and changes nothing.
TEST(Rebuild, AReadOnlyInstallationIsSaidSoAndKeepsItsLists) {
    Installation inst;
    platform::CollectingNoticeSink sink;
    site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
    site::TDM dm(*inst.session, nullptr);
    RecordingView view;
    main.FirstActivation(dm, view);
    sink.entries.clear();
    const auto before = inst.rows("PstAllDist.DB", {"N", "KodKr", "NameSt"});
    ASSERT_FALSE(before.empty());

    // setWritableCheck returns the check it replaces. The new check answers false for every path,
    // and the old one is put back before any assertion runs.
    const db::WritableCheck previous = db::setWritableCheck([](const std::string&) { return false; });
    main.RebuildStationList(dm);
    main.RebuildSubstationList(dm);
    db::setWritableCheck(previous);
    // Each rebuild gives the read-only message exactly once and no message for each table, so two
    // rebuilds give two notices.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{site::messages::kReadOnlyInstallation,
                                                      site::messages::kReadOnlyInstallation}));
    EXPECT_EQ(inst.rows("PstAllDist.DB", {"N", "KodKr", "NameSt"}), before);
}

// Settings that name no railway or district (keys missing or wrong) find no circuit; the start
// then leaves the generated lists of every district as they are instead of emptying them.
TEST(FirstActivation, MissingSettingsEmptyNoList) {
    // The cases are: no keys at all; the keys in a section other than main; and a district number
    // that no row has.
    const char* const settings[] = {"[main]\r\n", "[other]\r\nNDor=300\r\nNDist=7\r\n",
                                    "[main]\r\nNDor=300\r\nNDist=99\r\n"};
    for (const char* text : settings) {
        SCOPED_TRACE(text);
        Installation inst;
        {
            platform::CollectingNoticeSink sink;
            site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
            site::TDM dm(*inst.session, nullptr);
            RecordingView view;
            main.FirstActivation(dm, view);  // builds the lists from good settings
        }
        const auto stations = inst.rows("PstAllDist.DB", {"NDist", "KodKr", "NameSt"});
        const auto substations = inst.rows("PodsAllDist.DB", {"NDist", "KodKr", "NamePods"});
        ASSERT_FALSE(stations.empty());
        // trunc replaces option.ini outright, so none of the good settings remain.
        std::ofstream(inst.programDir + "option.ini", std::ios::trunc) << text;
        platform::CollectingNoticeSink sink;
        site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
        site::TDM dm(*inst.session, nullptr);
        RecordingView view;
        main.FirstActivation(dm, view);
        // No circuit is found, and the lists built from the good settings are left exactly as they
        // were.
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
        site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
        site::TDM dm(*inst.session, nullptr);
        RecordingView view;
        main.FirstActivation(dm, view);
    }
    // The administrator's file names only the tables; the circuits' aliases come at each start.
    std::ofstream(inst.dir / "session.ini", std::ios::trunc)
        << "; shared installation\n[skorna]\nPath=data\n";
    // Directories get 0555 so they can still be listed and entered; files get 0444.
    for (const auto& e : fs::recursive_directory_iterator(inst.dir.path()))
        fs::permissions(e.path(), e.is_directory() ? fs::perms(0555) : fs::perms(0444));
    // recursive_directory_iterator does not yield its starting directory, so the root is made
    // read-only separately.
    fs::permissions(inst.dir.path(), fs::perms(0555));
    // The lambda returns an empty string when all checks pass, or else the first problem found, so
    // a single string carries the outcome back.
    const std::string result = dbtest::runAsOrdinaryUser([&]() -> std::string {
        db::Session session(inst.dir / "session.ini");
        platform::CollectingNoticeSink sink;
        site::MainLogic main(session, site::settingsPath(inst.programDir), sink);
        site::TDM dm(session, nullptr);
        RecordingView view;
        main.FirstActivation(dm, view);
        if (!sink.entries.empty()) return "message: " + sink.entries.front().text;
        if (main.circuits.count() != 2) return "circuits: " + std::to_string(main.circuits.count());
        // The circuits' aliases must be present in the session yet unsaved, because session.ini
        // cannot be written.
        if (!session.hasAlias("skornaK2") || !session.unsaved())
            return "the circuits' aliases are not in memory";
        // The station view holds K1's three rows, which were built before the installation was
        // made read-only.
        if (dm.TblPSTAll.recordCount() != 3)
            return "station rows: " + std::to_string(dm.TblPSTAll.recordCount());
        return {};
    });
    // Write permission is restored on directories only, which is enough for TempDir to delete the
    // files inside them.
    for (const auto& e : fs::recursive_directory_iterator(inst.dir.path()))
        if (e.is_directory()) fs::permissions(e.path(), fs::perms(0755));
    fs::permissions(inst.dir.path(), fs::perms(0755));
    // The outcome is checked only once permissions are back, so the temporary tree can always be
    // removed.
    EXPECT_EQ(result, "");
    int locks = 0;
    // A file with the .lock extension anywhere in the tree counts.
    for (const auto& e : fs::recursive_directory_iterator(inst.dir.path()))
        locks += e.path().extension() == ".lock";
    EXPECT_EQ(locks, 0);
    // The administrator's session.ini must be unchanged byte for byte.
    std::ifstream in(inst.dir / "session.ini");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}),
              "; shared installation\n[skorna]\nPath=data\n");
}

// A failure in the middle of a rebuild (here a second circuit whose railway number does not fit
// the rows' 16-bit field) leaves the lists as they were: the old ones, whole.
TEST(Rebuild, AFailureMidwayKeepsTheOldLists) {
    // Each case names a rebuild and the lists it writes, which are the lists that must survive a
    // failure.
    struct Case {
        const char* what;
        std::function<bool(site::MainLogic&, site::TDM&)> rebuild;
        std::vector<std::string> tables;
    };
    const std::vector<Case> cases = {
        {"stations",
         [](site::MainLogic& m, site::TDM& dm) { return m.RebuildStationList(dm); },
         {"PstAllDist.DB"}},
        {"substations",
         [](site::MainLogic& m, site::TDM& dm) { return m.RebuildSubstationList(dm); },
         {"PodsAllDist.DB", "RUAllDist.DB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        platform::CollectingNoticeSink sink;
        site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
        site::TDM dm(*inst.session, nullptr);
        RecordingView view;
        main.FirstActivation(dm, view);
        std::map<std::string, std::vector<std::string>> before;
        // Snapshots of N, KodKr and NKr are enough to spot any row that was added, dropped or
        // renumbered.
        for (const auto& t : c.tables) before[t] = inst.rows(t, {"N", "KodKr", "NKr"});
        ASSERT_FALSE(before[c.tables[0]].empty());

        // This is a copy of K1 whose railway is 70000, above both 32767 and 65535, so it fits no
        // 16-bit field whether signed or unsigned.
        auto second = main.circuits.entries[0];
        second.railway = 70000;
        main.circuits.entries.push_back(second);
        std::vector<std::pair<int, int>> steps;
        // Every progress report is recorded as a (done, total) pair.
        main.progress = [&](int done, int total) { steps.emplace_back(done, total); };
        sink.entries.clear();
        // The rebuild reports failure, and its last notice asks for a restart.
        EXPECT_FALSE(c.rebuild(main, dm));
        EXPECT_EQ(sink.texts().back(), "Не могу обновить данные! Перезагрузите программу.");
        for (const auto& t : c.tables) EXPECT_EQ(inst.rows(t, {"N", "KodKr", "NKr"}), before[t]) << t;
        ASSERT_FALSE(steps.empty());
        // The total here is 300. Progress starts at 0 and still reaches 300 of 300 even though the
        // rebuild stops at the bad circuit.
        EXPECT_EQ(steps.front(), std::make_pair(0, 300));
        EXPECT_EQ(steps.back(), std::make_pair(300, 300));

        // Without the bad circuit the same handles rebuild, and the lists are the new ones.
        main.circuits.entries.pop_back();
        // The bad copy gives way to a valid copy of K1, so this rebuild writes K1's rows twice and
        // yields more rows than before.
        main.circuits.entries.push_back(main.circuits.entries[0]);
        EXPECT_TRUE(c.rebuild(main, dm));
        EXPECT_GT(inst.rows(c.tables[0], {"N"}).size(), before[c.tables[0]].size());
        // Nothing unfinished is left beside the lists.
        for (const auto& e : std::filesystem::directory_iterator(inst.data))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
}

TEST(Rebuild, TheNextStartRemovesWhatAKilledRebuildLeft) {
    Installation inst;
    // The name follows that pattern: a dot, the list's name and a suffix.
    const std::string left = inst.data + "/.PstAllDist.DB.Ab12Cd";
    std::ofstream(left) << "half a table";
    platform::CollectingNoticeSink sink;
    site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
    // Constructing MainLogic is enough to remove the leftover file.
    EXPECT_FALSE(std::filesystem::exists(left));
}

TEST(Rebuild, CircuitCodeWithAQuoteStaysOneCode) {
    Installation inst;
    platform::CollectingNoticeSink sink;
    site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
    site::TDM dm(*inst.session, nullptr);
    // The circuit code holds quotes and brackets, and it must be matched as a single literal
    // value.
    main.circuits.entries = {{inst.dir / "veskK1", "skornaK1", "x')or(KodKr<>'", 300}};
    main.RebuildStationList(dm);
    EXPECT_TRUE(sink.entries.empty());
    // No notice is given and the list ends up empty, because no circuit has exactly that code.
    EXPECT_TRUE(inst.rows("PstAllDist.DB", {"N"}).empty());  // no circuit has that code
}

TEST(DataModule, CircuitCaptionShowsSchemeDateAndKinds) {
    Installation inst;
    // Two scheme files are placed in K1's directory; the caption and the kind flags below come
    // from them.
    std::ofstream(inst.dir / "veskK1/ssK1.shm") << "x";
    std::ofstream(inst.dir / "veskK1/svK1.shm") << "x";
    // The password is added before the data module opens its tables.
    inst.session->addPassword(site::kTablePassword);
    RecordingObserver observer;
    site::TDM dm(*inst.session, &observer);
    // Filtering railways to 300 drives the district and circuit tables, whose callbacks follow
    // from first().
    dm.TblPDor.setFilter("N=300");
    // The log is cleared so that only the events caused by first() are checked.
    observer.log.clear();
    dm.TblPDist.first();
    ASSERT_GE(observer.log.size(), 3u);
    // The date inside the caption is not fixed, so only its start and its closing bracket are
    // checked.
    EXPECT_EQ(observer.log[0].rfind("kr:One (остання дата корегування ", 0), 0u) << observer.log[0];
    EXPECT_EQ(observer.log[0].back(), ')');
    EXPECT_EQ(observer.log[1], "rb3:0 rb4:1");
    EXPECT_EQ(observer.log[2], "dist:Дист");
    // K2's directory has no scheme files, so its caption is the name alone.
    dm.TblPKr.next();
    EXPECT_EQ(observer.log[3], "kr:Two");
}

TEST(EquipmentStates, NpoSourceFiltersTheCircuitTable) {
    Installation inst;
    // The alias exists in memory only; the lookups need nothing more.
    inst.session->addStandardAlias("skornaK2", inst.dir / "VESKK2", "Paradox");
    site::TDM dm(*inst.session, nullptr);
    dm.TblNPO.setDatabaseName("skornaK2");
    site::NpoStateSource source(dm);
    // findSost filters on the code and the number and returns Sost.
    EXPECT_EQ(source.findSost('T', 3), std::optional<std::string>("0110"));
    // The filter is built with each term in brackets and the code in quotes, and it is left in
    // place after the lookup.
    EXPECT_EQ(dm.TblNPO.filter(), "(Kod='T')and(Num=3)");  // stays set
    // A quote as the code still finds its record.
    EXPECT_EQ(source.findSost('\'', 3), std::optional<std::string>("1"));
    // A key with no record gives nullopt rather than an empty string.
    EXPECT_EQ(source.findSost('T', 4), std::nullopt);
    dm.TblNPO.close();
    // The table is closed and pointed at an alias the session lacks, so the next lookup has to
    // reopen it and throws DbError.
    dm.TblNPO.setDatabaseName("promSkorna");  // no such alias
    EXPECT_THROW(source.findSost('T', 3), db::DbError);
}

namespace {

// This is the usual equipment-state layout, shared by the index and NPO tests.
const std::vector<db::FieldSpec> kNpoFields = site::layouts::equipmentStates();

// The lookup the index stands for: the table filtered to the key, Sost of the first record left.
std::optional<std::string> filteredLookup(db::Table& t, char letter, int32_t num) {
    // The letter goes through quoteText and the number is written in decimal. An empty result
    // means no record, and otherwise Sost of the first visible record is returned.
    t.setFilter("(Kod=" + db::quoteText(std::string(1, letter)) + ")and(Num=" + std::to_string(num) + ")");
    if (t.isEmpty()) return std::nullopt;
    return t.asString("Sost");
}

}  // namespace

// The index answers every key as filtering the table does, for tables of the usual layout and of
// others that the filter still reads (numbers kept as text, wider codes, doubled keys).
TEST(StateIndex, AnswersAsTheFilteredTable) {
    struct Layout {
        const char* what;
        std::vector<db::FieldSpec> fields;
        std::vector<Row> rows;
    };
    // Besides the usual layout, two others read numbers from text or from Long fields and take
    // wider codes or a different field order; each must still agree with the filter.
    const std::vector<Layout> layouts = {
        {"usual",
         kNpoFields,
         {{{"Kod", "S"}, {"Num", "1"}, {"Sost", "10"}},
          {{"Kod", "S"}, {"Num", "1"}, {"Sost", "01"}},  // a second record of a key is never found
          {{"Kod", "s"}, {"Num", "1"}, {"Sost", "x"}},   // letter case counts
          {{"Kod", "P"}, {"Num", "-2"}, {"Sost", ""}},
          {{"Kod", "a"}, {"Num", "300"}, {"Sost", "111"}},
          {{"Num", "4"}, {"Sost", "1"}},    // no code
          {{"Kod", "T"}, {"Sost", "1"}}}},  // no number
        {"numbers as text, codes of two letters",
         {{"Kod", FieldType::Alpha, 2}, {"Num", FieldType::Alpha, 6}, {"Sost", FieldType::Alpha, 20}},
         {{{"Kod", "S"}, {"Num", "7"}, {"Sost", "1"}},
          {{"Kod", "S"}, {"Num", "07"}, {"Sost", "0"}},
          {{"Kod", "P"}, {"Num", " 8"}, {"Sost", "0"}},
          {{"Kod", "SS"}, {"Num", "9"}, {"Sost", "1"}},
          {{"Kod", "G"}, {"Num", "-3"}, {"Sost", "10"}}}},
        {"long numbers",
         {{"Sost", FieldType::Alpha, 10}, {"Num", FieldType::Long}, {"Kod", FieldType::Alpha, 1}},
         {{{"Kod", "A"}, {"Num", "100000"}, {"Sost", "1"}},
          {{"Kod", "A"}, {"Num", "-100000"}, {"Sost", "0"}}}},
    };
    // These letters cover every code in the rows, a case variant ('s'), and '\0', which no row
    // uses as its code.
    const std::vector<char> letters = {'S', 's', 'P', 'a', 'T', 'G', 'A', '\0'};
    // These numbers cover every stored Num plus 0 and 65537, which no row holds.
    const std::vector<int32_t> numbers = {1, -2, 300, 4, 0, 7, 8, 9, -3, 100000, -100000, 65537};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        TempDir dir;
        makeTable(dir / "NPO.DB", layout.fields, layout.rows);
        // The index is built straight from the file's image and not through the session, so the
        // two lookups read the data independently.
        const auto index = site::readStateMap(db::readTable(dir / "NPO.DB", "NPO.DB", {}), "NPO.DB");
        db::Session session(dir / "session.ini");
        session.addStandardAlias("d", dir.str(), "Paradox");
        db::Table table(session, "d", "NPO.DB");
        table.open();
        for (char letter : letters)
            for (int32_t num : numbers) {
                const auto expected = filteredLookup(table, letter, num);
                const auto found = index.find(letter, num);
                // Both lookups must agree on whether a record exists, and when both find one, on
                // its text.
                EXPECT_EQ(found.has_value(), expected.has_value()) << letter << num;
                if (found && expected) {
                    EXPECT_EQ(std::string(*found), *expected) << letter << num;
                }
            }
    }
}

// A scheme's load reads the file once and answers every lookup from that version, whatever
// happens to the file meanwhile; the next load reads the new version, and only when there is one.
TEST(EquipmentStates, OneLoadSeesOneVersion) {
    Installation inst;
    const std::string npo = inst.dir / "VESKK2/NPO.DB";
    // Rewrites NPO.DB with codes S and P for numbers 1 to 50, every Sost set to the given value.
    const auto write = [&](const char* sost) {
        std::vector<Row> rows;
        for (const char* kod : {"S", "P"})
            for (int n = 1; n <= 50; ++n)
                rows.push_back({{"Kod", kod}, {"Num", std::to_string(n)}, {"Sost", sost}});
        makeTable(npo, kNpoFields, rows);
    };
    write("1");
    inst.session->addStandardAlias("skornaK2", inst.dir / "VESKK2", "Paradox");
    site::TDM dm(*inst.session, nullptr);
    dm.TblNPO.setDatabaseName("skornaK2");
    site::NpoStateSource source(dm);
    {
        // The scope marks one load for the block; every lookup inside it is answered from a single
        // read of the file.
        site::StateReadScope load(&source);
        EXPECT_EQ(source.sostAt('S', 1, 1), '1');
        // Every one of the 100 lookups below still answers '1' from the version read at the start.
        write("0");  // replaced by another program in the middle of the load
        for (int n = 1; n <= 50; ++n) {
            EXPECT_EQ(source.sostAt('S', n, 1), '1');
            EXPECT_EQ(source.sostAt('P', n, 1), '1');
        }
        // The table's filter is not touched while the load runs.
        EXPECT_EQ(dm.TblNPO.filter(), "");  // left alone while the load runs...
    }
    // After the scope ends, the filter is set to the last lookup's key.
    EXPECT_EQ(dm.TblNPO.filter(), "(Kod='P')and(Num=50)");  // ...and as the last lookup leaves it
    // The whole first load read the file only once.
    EXPECT_EQ(source.reads(), 1);
    {
        site::StateReadScope load(&source);
        // A new load sees the rewritten file and answers '0', which counts as a second read.
        EXPECT_EQ(source.sostAt('P', 7, 1), '0');
    }
    EXPECT_EQ(source.reads(), 2);
    {
        site::StateReadScope load(&source);  // unchanged: not read again
        EXPECT_EQ(source.findSost('S', 3), std::optional<std::string>("0"));
    }
    // The file did not change between loads, so the third load did not read it again.
    EXPECT_EQ(source.reads(), 2);
}

// A state read that fails says so: which file of which circuit and why, never an internal alias.
TEST(EquipmentStates, FailedReadsNameTheFileTheCircuitAndTheReason) {
    struct Case {
        const char* what;
        std::function<void(const std::string& npo, db::Session&)> spoil;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::string& npo, db::Session&) { std::filesystem::remove(npo); },
         "does not exist"},
        {"cut short",
         [](const std::string& npo, db::Session&) {
             // The file is cut to half its size plus 100 bytes.
             std::filesystem::resize_file(npo, std::filesystem::file_size(npo) / 2 + 100);
         },
         "truncated"},
        {"empty", [](const std::string& npo, db::Session&) { std::filesystem::resize_file(npo, 0); },
         "NPO.DB"},
        {"another table's layout",
         [](const std::string& npo, db::Session&) {
             // The file is replaced by a table in which Nomer stands where Num should be.
             makeTable(npo, {{"Kod", FieldType::Alpha, 1}, {"Nomer", FieldType::Short}}, {});
         },
         "not an equipment-state table (it has no field Num"},
        {"circuit without a directory",
         [](const std::string&, db::Session& session) { session.deleteAlias("skornaK2"); },
         "directory is not known"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        const std::string npo = inst.dir / "VESKK2/NPO.DB";
        std::vector<Row> rows;
        // The 200 rows give the file enough size for the half-size cut to fall among the records.
        for (int n = 1; n <= 200; ++n)
            rows.push_back({{"Kod", "S"}, {"Num", std::to_string(n)}, {"Sost", "1"}});
        makeTable(npo, kNpoFields, rows);
        inst.session->addStandardAlias("skornaK2", inst.dir / "VESKK2", "Paradox");
        site::TDM dm(*inst.session, nullptr);
        dm.TblNPO.setDatabaseName("skornaK2");
        site::NpoStateSource source(dm);
        // The file is spoilt only after the data module and the source exist, so the failure
        // surfaces in prepare.
        c.spoil(npo, *inst.session);
        try {
            // prepare must throw StateReadError; if it returns, the test fails.
            source.prepare();
            ADD_FAILURE() << "read";
        } catch (const site::StateReadError& e) {
            const std::string text = e.what();
            // The message starts with a fixed text naming NPO.DB and circuit K2, contains the
            // case's reason, and never mentions an alias.
            EXPECT_EQ(text.rfind("Не могу прочитать состояния оборудования NPO.DB круга K2: ", 0), 0u)
                << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_EQ(text.find("alias"), std::string::npos) << text;
        }
        // A lookup outside any load fails with the same error type.
        EXPECT_THROW(source.findSost('S', 1), site::StateReadError);  // outside a load the same
    }
}

// option.ini and session.ini as Windows editors save them are read, and a save writes them back in
// the encoding they came in, comments kept.
TEST(Settings, ByteOrderMarksAndUtf16AreReadAndKept) {
    const std::string text = "; comment\r\n[main]\r\nNDor=300\r\nNDist=7\r\n";
    // Writes a byte-order mark, then widens each character to two bytes with a zero byte, low or
    // high according to the byte order. This holds only for ASCII input.
    const auto utf16 = [](const std::string& ascii, bool little) {
        std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char c : ascii) {
            const char pair[2] = {little ? c : '\0', little ? '\0' : c};
            out.append(pair, 2);
        }
        return out;
    };
    const std::pair<const char*, std::string> cases[] = {{"plain", text},
                                                         {"UTF-8 mark", "\xEF\xBB\xBF" + text},
                                                         {"UTF-16LE", utf16(text, true)},
                                                         {"UTF-16BE", utf16(text, false)}};
    // Reads the file in binary mode so that the bytes compared are exactly the bytes on disk.
    const auto fileOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        TempDir dir;
        std::ofstream(dir / "option.ini", std::ios::binary) << bytes;
        const site::Settings s = site::readSettings(dir / "option.ini");
        EXPECT_EQ(s.NDor, 300);
        EXPECT_EQ(s.NDist, 7);
        EXPECT_TRUE(s.hasNDor && s.hasNDist);
        // The new values 301 and 8 go through the same save that must keep the encoding.
        site::writeSettings(dir / "option.ini", {301, 8});
        // The expected file is the same text with the new numbers, in the encoding it came in:
        // plain, with the UTF-8 mark, or UTF-16 in the case's byte order.
        const std::string expected = std::string_view(what) == "plain"
                                         ? "; comment\r\n[main]\r\nNDor=301\r\nNDist=8\r\n"
                                     : std::string_view(what) == "UTF-8 mark"
                                         ? "\xEF\xBB\xBF; comment\r\n[main]\r\nNDor=301\r\nNDist=8\r\n"
                                         : utf16("; comment\r\n[main]\r\nNDor=301\r\nNDist=8\r\n",
                                                 std::string_view(what) == "UTF-16LE");
        EXPECT_EQ(fileOf(dir / "option.ini"), expected);
    }
    // session.ini saved by Notepad as UTF-16 keeps its alias, and its encoding when an alias is added.
    TempDir dir;
    // This session.ini is UTF-16LE with a mark and CRLF line ends.
    std::ofstream(dir / "session.ini", std::ios::binary)
        << utf16("; ours\r\n[skorna]\r\nPath=data\r\n", true);
    {
        db::Session session(dir / "session.ini");
        EXPECT_TRUE(session.hasAlias("skorna"));
        EXPECT_EQ(session.aliasPath("skorna"), dir / "data");
        session.addStandardAlias("skornaK1", dir / "veskK1", "Paradox");
        session.saveConfigFile();
    }
    // The added alias is appended after a blank line, with a Path relative to the file's
    // directory, and the file is still UTF-16LE with CRLF.
    EXPECT_EQ(fileOf(dir / "session.ini"),
              utf16("; ours\r\n[skorna]\r\nPath=data\r\n\r\n[skornaK1]\r\nPath=veskK1\r\nDriver=Paradox\r\n",
                    true));
    db::Session again(dir / "session.ini");
    EXPECT_EQ(again.aliasPath("skornaK1"), dir / "veskK1");
}

// option.ini that does not name a railway and a district of the directory tables: a rebuild
// refuses, naming the file and the reason, and neither the lists nor the window's views change.
TEST(Rebuild, SettingsThatNameNoKnownDistrictRefuseAndChangeNothing) {
    // Each settings text is paired with the message constant that its notice must contain.
    const std::pair<const char*, const char*> cases[] = {
        {"[main]\r\n", site::messages::kSettingsNoKeys},
        {"[main]\r\nNDor=5\r\nNDist=7\r\n", site::messages::kSettingsNoRailway},
        {"[main]\r\nNDor=300\r\nNDist=99\r\n", site::messages::kSettingsNoDistrict},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        Installation inst;
        {
            platform::CollectingNoticeSink sink;
            site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
            site::TDM dm(*inst.session, nullptr);
            RecordingView view;
            main.FirstActivation(dm, view);
        }
        const auto stations = inst.rows("PstAllDist.DB", {"N", "KodKr", "NameSt"});
        const auto substations = inst.rows("PodsAllDist.DB", {"N", "KodKr", "NamePods"});
        std::ofstream(inst.programDir + "option.ini", std::ios::trunc) << text;
        platform::CollectingNoticeSink sink;
        site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
        site::TDM dm(*inst.session, nullptr);
        RecordingView view;
        main.FirstActivation(dm, view);  // the start says so instead of showing empty lists
        // The start gives exactly one notice, naming option.ini by its path and giving the reason.
        ASSERT_EQ(sink.texts().size(), 1u);
        EXPECT_NE(sink.texts()[0].find(inst.programDir + "option.ini"), std::string::npos) << sink.texts()[0];
        EXPECT_NE(sink.texts()[0].find(reason), std::string::npos) << sink.texts()[0];
        sink.entries.clear();
        const int shown = dm.TblPSTAll.recordCount();
        EXPECT_FALSE(main.RebuildStationList(dm));
        EXPECT_FALSE(main.RebuildSubstationList(dm));
        // Each refused rebuild repeats main.settingsProblem, the text stored at the start.
        EXPECT_EQ(sink.texts(), std::vector<std::string>(2, main.settingsProblem));
        EXPECT_EQ(inst.rows("PstAllDist.DB", {"N", "KodKr", "NameSt"}), stations);
        EXPECT_EQ(inst.rows("PodsAllDist.DB", {"N", "KodKr", "NamePods"}), substations);
        // Both views stay open with the same record count as before.
        EXPECT_TRUE(dm.TblPSTAll.active() && dm.TblPodsAll.active());
        EXPECT_EQ(dm.TblPSTAll.recordCount(), shown);
    }
}

// Every rebuild says what it wrote, per list; its progress moves within a circuit too.
TEST(Rebuild, TellsTheRowsOfEachListAndMovesItsProgress) {
    Installation inst;
    platform::CollectingNoticeSink sink;
    site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
    site::TDM dm(*inst.session, nullptr);
    RecordingView view;
    main.FirstActivation(dm, view);
    // Only the first circuit is kept, so any progress strictly between the ends has to come from
    // within that circuit.
    main.circuits.entries.resize(1);  // one circuit: the old box stood at 0 % until it closed
    std::vector<int> steps;
    main.progress = [&](int done, int total) {
        // With one circuit every report gives a total of 100.
        EXPECT_EQ(total, 100);
        steps.push_back(done);
    };
    ASSERT_TRUE(main.RebuildStationList(dm));
    // resultText is the stations constant followed by the row count the list now has.
    EXPECT_EQ(main.resultText, site::messages::kListsWrittenStations +
                                   std::to_string(inst.rows("PstAllDist.DB", {"N"}).size()));
    // Progress never goes back, and at least one report falls strictly between 0 and 100.
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](int s) { return s > 0 && s < 100; }));
    ASSERT_TRUE(main.RebuildSubstationList(dm));
    // The substation text gives both counts: substations first, then switchgears.
    EXPECT_EQ(main.resultText, site::messages::kListsWrittenSubstations +
                                   std::to_string(inst.rows("PodsAllDist.DB", {"N"}).size()) +
                                   site::messages::kListsWrittenSwitchgears +
                                   std::to_string(inst.rows("RUAllDist.DB", {"N"}).size()));
}

// A table that the alias places outside the installation is not written unless that was allowed.
TEST(Rebuild, TablesOutsideTheInstallationAreWrittenOnlyWhenAllowed) {
    Installation inst;
    platform::CollectingNoticeSink sink;
    site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
    site::TDM dm(*inst.session, nullptr);
    RecordingView view;
    main.FirstActivation(dm, view);
    const auto before = inst.rows("PstAllDist.DB", {"N", "KodKr", "NameSt"});
    sink.entries.clear();
    // The boundary is K1's directory with writing outside it refused, so the lists in data lie
    // beyond it.
    db::setWriteBoundary(inst.dir / "veskK1", false);  // the tables' folder is outside this one
    EXPECT_FALSE(main.RebuildStationList(dm));
    EXPECT_FALSE(main.RebuildSubstationList(dm));
    // Each refused rebuild gives one notice starting with kOutsideRefused.
    ASSERT_EQ(sink.texts().size(), 2u);
    EXPECT_EQ(sink.texts()[0].rfind(site::messages::kOutsideRefused, 0), 0u) << sink.texts()[0];
    EXPECT_EQ(inst.rows("PstAllDist.DB", {"N", "KodKr", "NameSt"}), before);
    // With writing outside allowed, the same rebuild goes through.
    db::setWriteBoundary(inst.dir / "veskK1", true);
    EXPECT_TRUE(main.RebuildStationList(dm));
    // An empty boundary resets the global setting for the tests that follow.
    db::setWriteBoundary({}, false);
}

// A rebuild that cannot write its list says why in the operator's language, naming the file:
// a full disk, a read-only file system, a missing permission. The list stays as it was.
TEST(Rebuild, AWriteFailureIsNamedWithItsFile) {
    // Each errno is paired with the cause whose text the notice must carry.
    const std::pair<int, platform::WriteCause> cases[] = {{ENOSPC, platform::WriteCause::DiskFull},
                                                          {EROFS, platform::WriteCause::ReadOnlyFileSystem},
                                                          {EACCES, platform::WriteCause::NoPermission}};
    for (const auto& [err, cause] : cases) {
        SCOPED_TRACE(err);
        Installation inst;
        platform::CollectingNoticeSink sink;
        site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
        site::TDM dm(*inst.session, nullptr);
        RecordingView view;
        main.FirstActivation(dm, view);
        const auto before = inst.rows("PstAllDist.DB", {"N", "KodKr", "NameSt"});
        sink.entries.clear();
        // The injected errno makes the list's write fail; it is reset to 0 right after the rebuild
        // so the reads below work.
        platform::setInjectedWriteFailure(err);
        const bool written = main.RebuildStationList(dm);
        platform::setInjectedWriteFailure(0);
        EXPECT_FALSE(written);
        ASSERT_FALSE(sink.entries.empty());
        // The last notice is writeFailure for that cause, naming the list's path.
        EXPECT_EQ(sink.texts().back(), site::messages::writeFailure(cause, inst.data + "/PstAllDist.DB"));
        EXPECT_EQ(inst.rows("PstAllDist.DB", {"N", "KodKr", "NameSt"}), before);
    }
}

// A failed rebuild keeps the window's own message and gives, as its detail, the file concerned
// and the cause in the table engine's words, whatever failed: the list held elsewhere, a folder
// that may not be written, a list outside the installation, a full disk, a damaged directory table, a
// circuit's damaged or missing table. Every failure leaves the list as it was.
TEST(Rebuild, AFailureTellsItsFileAndCauseAsDetail) {
    namespace m = site::messages;
    struct Case {
        const char* what;
        bool stations;
        // Spoils the installation; returns what puts it right again (hooks of the process).
        std::function<std::function<void()>(Installation&)> spoil;
        std::string text;   // the message, or how it starts
        std::string file;   // under the installation, named in the detail
        const char* cause;  // a part of the detail
    };
    // The cut keeps half the file plus 100 bytes.
    const auto truncate = [](const std::string& path) {
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2 + 100);
    };
    // The holder lives outside the cases so that the restore function can reset it; the lambdas
    // capture it by reference.
    std::unique_ptr<db::Table> holder;
    const std::vector<Case> cases = {
        {"the list in exclusive use elsewhere", true,
         [&](Installation& inst) {
             holder = std::make_unique<db::Table>(*inst.session, "skorna", "PstAllDist.DB");
             holder->setExclusive(true);
             holder->open();
             // Resetting the holder closes it and releases the lock before the next case.
             return std::function<void()>([&] { holder.reset(); });
         },
         m::kTableBusy, "data/PstAllDist.DB", "exclusive use"},
        {"a read-only folder", false,
         [](Installation&) {
             const db::WritableCheck previous =
                 db::setWritableCheck([](const std::string&) { return false; });
             return std::function<void()>([previous] { db::setWritableCheck(previous); });
         },
         m::kReadOnlyInstallation, "data/PodsAllDist.DB", "may not be written by this user"},
        {"a list outside the installation", true,
         [](Installation& inst) {
             db::setWriteBoundary(inst.dir / "veskK1", false);
             return std::function<void()>([] { db::setWriteBoundary({}, false); });
         },
         m::kOutsideRefused, "data/PstAllDist.DB", "lies outside the installation"},
        {"a full disk", true,
         [](Installation&) {
             platform::setInjectedWriteFailure(ENOSPC);
             return std::function<void()>([] { platform::setInjectedWriteFailure(0); });
         },
         "", "data/PstAllDist.DB", "the disk is full"},
        {"a damaged directory table", true,
         [&](Installation& inst) {
             truncate(inst.data + "/PKr.DB");
             return std::function<void()>([] {});
         },
         m::kCannotUpdate, "data/PKr.DB", "truncated"},
        {"a circuit's damaged table", false,
         [&](Installation& inst) {
             truncate(inst.dir / "veskK1/RU.DB");
             return std::function<void()>([] {});
         },
         "Не могу открыть перечень распред.устройств (RU) круга K1.", "veskK1/RU.DB", "truncated"},
        {"a circuit's missing table", true, [](Installation&) { return std::function<void()>([] {}); },
         "Не могу открыть перечень станций (PST) круга K2.", "VESKK2/PST.DB", "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        platform::CollectingNoticeSink sink;
        site::MainLogic main(*inst.session, site::settingsPath(inst.programDir), sink);
        site::TDM dm(*inst.session, nullptr);
        RecordingView view;
        main.FirstActivation(dm, view);
        // The station cases check PstAllDist; the others check RUAllDist, written by the
        // substation rebuild.
        const char* list = c.stations ? "PstAllDist.DB" : "RUAllDist.DB";
        const auto before = inst.rows(list, {"N", "KodKr", "NKr"});
        sink.entries.clear();
        // The restore function runs right after the rebuild, before any assertion, so no hook
        // leaks into the next case.
        const auto restore = c.spoil(inst);
        c.stations ? main.RebuildStationList(dm) : main.RebuildSubstationList(dm);
        restore();
        const std::string file = inst.dir / c.file;
        // An empty text means the notice is the disk-full write-failure text for the named file.
        const std::string text =
            c.text.empty() ? platform::writeFailureText(platform::WriteCause::DiskFull, file) : c.text;
        // The wanted notice is the first whose text starts with the expected text; the others are
        // ignored.
        const auto found = std::find_if(sink.entries.begin(), sink.entries.end(),
                                        [&](const auto& e) { return e.text.rfind(text, 0) == 0; });
        ASSERT_NE(found, sink.entries.end()) << (sink.entries.empty() ? "" : sink.entries[0].text);
        // The detail must name the file, followed by ": " or a space.
        EXPECT_TRUE(found->detail.find(file + ": ") != std::string::npos ||
                    found->detail.find(file + " ") != std::string::npos)
            << found->detail;
        EXPECT_NE(found->detail.find(c.cause), std::string::npos) << found->detail;
        EXPECT_EQ(found->detail.find("alias"), std::string::npos) << found->detail;
        // The list is compared only when the notice is not a circuit-table open failure. A rebuild
        // that could not open one circuit's table still writes the other circuits' rows, as with
        // K2's missing PST.DB.
        if (found->text.rfind("Не могу открыть", 0) != 0) {
            EXPECT_EQ(inst.rows(list, {"N", "KodKr", "NKr"}), before);
        }
    }
}
