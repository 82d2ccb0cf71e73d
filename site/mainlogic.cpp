#include "site/mainlogic.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "db/error.h"
#include "db/filter.h"
#include "db/paradoxfile.h"
#include "db/paths.h"
#include "platform/codec.h"
#include "site/messages.h"
#include "site/settings.h"

namespace site {

namespace {

std::string cut(const std::string& text, std::size_t length) {
    return text.substr(0, std::min(length, text.size()));
}

std::string circuitFilter(const std::string& code) {
    return "KodKr=" + db::quoteText(code);
}

// Whether `text` names `file` itself, not a file beside it ("PST.DB.lock").
bool namesFile(const std::string& text, const std::string& file) {
    for (auto at = text.find(file); at != std::string::npos; at = text.find(file, at + 1)) {
        const std::size_t end = at + file.size();
        if (end == text.size() || (std::isalnum(static_cast<unsigned char>(text[end])) == 0 &&
                                   text[end] != '.' && text[end] != '_' && text[end] != '-'))
            return true;
    }
    return false;
}

std::string filePathOf(const db::Table& table) {
    try {
        return table.filePath();
    } catch (const db::DbError&) {
        return {};  // no such alias
    }
}

}  // namespace

// The table engine names a table by its file name and alias; an operator needs the file. The file
// is that of the handle whose name the error starts with, else the one the error names (which may
// be a file beside the table, such as its lock).
std::string failureDetail(const db::DbError& e, std::initializer_list<const db::Table*> handles) {
    std::string cause = e.what();
    std::string file = e.file();
    for (const db::Table* table : handles) {
        const std::string name = "Table " + table->label() + ":";
        if (cause.compare(0, name.size(), name) != 0) continue;
        cause.erase(0,
                    cause.size() > name.size() && cause[name.size()] == ' ' ? name.size() + 1 : name.size());
        if (std::string path = filePathOf(*table); !path.empty()) file = std::move(path);
        break;
    }
    if (file.empty() || namesFile(cause, file)) return cause;
    return file + ": " + cause;
}

std::string PadLeftZeros(int64_t number, int length) {
    const std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) >= length) return text;
    return std::string(static_cast<std::size_t>(length) - text.size(), '0') + text;
}

bool OpenTableFromAlias(db::Table& table, const std::string& alias, const std::string& message,
                        platform::NoticeSink& sink) {
    table.close();
    table.setDatabaseName(alias);
    std::string detail;
    if (table.exists()) {
        try {
            table.open();
            return table.active();
        } catch (const db::DbError& e) {
            detail = failureDetail(e, {&table});  // reported below like a missing file
        }
    } else {
        try {
            detail = table.filePath() + ": the table file does not exist";
        } catch (const db::DbError& e) {
            detail = e.what();  // no such alias
        }
    }
    sink.showDetailed(platform::NoticeKind::Information, message, detail);
    return false;
}

void RegisterCircuitAliases(const CircuitDirList& list, db::Session& session) {
    const auto replaceAlias = [&session](const std::string& alias, const std::string& path) {
        try {
            session.deleteAlias(alias);
        } catch (const db::DbError&) {
            // the alias was not there yet
        }
        try {
            session.addStandardAlias(alias, path, "Paradox");
        } catch (const db::DbError&) {
            // an alias that cannot be added leaves its circuit without tables; go on
        }
    };
    for (const auto& entry : list.entries) replaceAlias(entry.alias, entry.path);
    // The scheme windows reach a circuit's equipment states through "skorna" and the first three
    // characters of its code, in the directory named by those three characters. For a longer
    // code that alias would not exist and every scheme of the circuit would fail to load; give it
    // one, unless another circuit's own alias already has the name.
    for (const auto& entry : list.entries) {
        if (entry.code.size() <= 3) continue;
        const std::string shortAlias = "skorna" + entry.code.substr(0, 3);
        const bool taken = std::any_of(list.entries.begin(), list.entries.end(),
                                       [&](const CircuitDirEntry& e) { return e.alias == shortAlias; });
        if (taken) continue;
        const std::string base =
            entry.path.substr(0, entry.path.size() - platform::cp1251ToUtf8(entry.code).size());
        const std::string shortDir = base + platform::cp1251ToUtf8(entry.code.substr(0, 3));
        replaceAlias(shortAlias, db::isDirectoryCaseInsensitive(shortDir)
                                     ? db::resolveCaseInsensitive(shortDir)
                                     : entry.path);
    }
    session.saveConfigFile();
    session.close();
    session.open();
    session.addPassword(kTablePassword);
}

MainLogic::MainLogic(db::Session& session, const std::string& settingsFile, platform::NoticeSink& sink)
    : ownRailway(session, "skorna", "Pdor.DB"),
      ownDistrict(session, "skorna", "Pdist.DB"),
      workCircuit(session, "skorna", "PKr.DB"),
      workStation(session, "skorna", "PstAllDist.DB"),
      workSubstation(session, "skorna", "PodsAllDist.DB"),
      workSwitchgear(session, "skorna", "RUAllDist.DB"),
      circuitStations(session, {}, "PST.DB"),
      circuitPoints(session, {}, "OBOZN.DB"),
      circuitSwitchgears(session, {}, "RU.DB"),
      m_session(session),
      m_sink(sink) {
    circuitSwitchgears.setMasterLink(&circuitPoints, "NumKP", "Nkp");
    session.addPassword(kTablePassword);
    // A rebuild killed while writing leaves its unfinished file beside the lists; the lists
    // themselves are whole (the old or the new ones).
    if (const std::string dir = session.aliasPath("skorna"); !dir.empty()) {
        db::Table::completePendingCommit(dir);
        db::removeStaleReplacements(dir);
    }
    ownRailway.open();
    ownDistrict.open();
    workCircuit.open();
    const Settings settings = readSettings(settingsFile);
    NDor = settings.NDor;
    NDist = settings.NDist;
    ownRailway.setFilter("N=" + std::to_string(NDor));
    const bool railwayFound = ownRailway.recordCount() >= 1;
    if (railwayFound) RailwayName = ownRailway.asString("NameDor");
    ownDistrict.setFilter("NDist=" + std::to_string(NDist));
    const bool districtFound = ownDistrict.recordCount() >= 1;
    if (districtFound) DistrictFullName = ownDistrict.asString("NameDistPoln");
    namespace m = messages;
    const std::string file = m::kSettingsFilePrefix + settingsFile;
    if (!settings.hasNDor || !settings.hasNDist)
        settingsProblem = file + m::kSettingsNoKeys + m::kSettingsNothingChanged;
    else if (!railwayFound)
        settingsProblem = file + m::kSettingsNoRailway + std::to_string(NDor) + m::kSettingsNotInRailways +
                          m::kSettingsNothingChanged;
    else if (!districtFound)
        settingsProblem = file + m::kSettingsNoDistrict + std::to_string(NDist) + m::kSettingsNotInDistricts +
                          m::kSettingsNothingChanged;
}

void MainLogic::ScanCircuitDirs(TDM& dm) {
    dm.TblPDor.open();
    circuits.entries.clear();
    const std::string dir = ProgramDir();
    for (; !dm.TblPKr.eof(); dm.TblPKr.next()) {
        const std::string code = dm.TblPKr.asString("KodKr");
        const std::string path = dir + "vesk" + platform::cp1251ToUtf8(code);
        if (!db::isDirectoryCaseInsensitive(path)) continue;
        CircuitDirEntry entry;
        entry.path = db::resolveCaseInsensitive(path);
        entry.alias = cut("skorna" + code, 10);
        entry.code = cut(code, 10);
        entry.railway = static_cast<int32_t>(dm.TblPDor.asInteger("N"));
        circuits.entries.push_back(std::move(entry));
    }
    RegisterCircuitAliases(circuits, m_session);
}

void MainLogic::SelectDistrict(TDM& dm) {
    dm.TblPDor.setFilter("N=" + std::to_string(NDor));
    dm.TblPDist.setFilter("Ndist=" + std::to_string(NDist));
    ScanCircuitDirs(dm);
}

void MainLogic::FirstActivation(TDM& dm, MainWindowView& view) {
    if (!firstActivationPending) return;
    firstActivationPending = false;
    SelectDistrict(dm);
    view.showCircuitGrid(circuits.count() > 1);
    if (circuits.count() == 1) view.clearCircuitCaption();
    dm.TblPDor.close();
    dm.TblPDor.open();
    dm.TblPDist.close();
    dm.TblPDist.open();
    dm.TblPKr.close();
    dm.TblPKr.open();
    if (circuits.count() == 1) dm.TblPKr.locate("KodKr", circuits.entries[0].code);
    dm.TblPSTAll.close();
    dm.TblPSTAll.open();
    dm.TblPodsAll.open();
    dm.TblRUAll.open();
    // With no circuit found (settings that name no railway or district, or a district without
    // scheme folders) a rebuild would only empty the lists of every district: leave them be.
    if (!settingsProblem.empty())
        m_sink.show(platform::NoticeKind::Information, settingsProblem);
    else if (circuits.count() > 0) {
        if (dm.TblPSTAll.isEmpty()) RebuildStationList(dm);
        if (dm.TblPodsAll.isEmpty()) RebuildSubstationList(dm);
    }
    view.applyViewKind();
}

// Starts the new contents of a generated table. The table must not be in use elsewhere (another
// program holding it open would keep showing a list that changes under it): that is tried under
// exclusive use first. False (after the message) when that fails.
bool MainLogic::startReplacing(db::Table& table, int32_t& counter) {
    bool ok = true;
    std::optional<db::DbError> failure;
    try {
        table.setExclusive(true);
        table.open();
    } catch (const db::DbError& e) {
        ok = false;
        failure = e;
    }
    table.close();
    // Never leave the flag set: the next opening of the table would then shut out the lists.
    table.setExclusive(false);
    if (ok) {
        try {
            table.open();
            table.beginReplace();
            counter = 0;
        } catch (const db::DbError& e) {
            table.close();
            ok = false;
            failure = e;
        }
    }
    if (failure) showFailure(*failure);
    return ok;
}

void MainLogic::reportProgress(int circuit, int total, int row, int rows) {
    constexpr int kSteps = 100;
    if (!progress) return;
    const int within =
        rows > 0 ? static_cast<int>(static_cast<int64_t>(std::clamp(row, 0, rows)) * kSteps / rows) : 0;
    const int done = std::min(circuit, total) * kSteps + (circuit < total ? within : 0);
    if (circuit == 0 && row == 0) m_lastProgress = -1;  // a new rebuild
    if (done == m_lastProgress) return;
    m_lastProgress = done;
    progress(done, std::max(total, 1) * kSteps);
}

std::string MainLogic::failureDetail(const db::DbError& e) const {
    return site::failureDetail(e, {&ownRailway, &ownDistrict, &workCircuit, &workStation, &workSubstation,
                                   &workSwitchgear, &circuitStations, &circuitPoints, &circuitSwitchgears});
}

// A failed rebuild, told as precisely as the table engine knows it: a full disk, a read-only
// file system or a missing permission with the file; a read-only installation; a table another
// writer holds, with its lock file; else the general text. Which file, and the cause, are the
// message's detail.
void MainLogic::showFailure(const db::DbError& e) {
    using Cause = db::DbError::Cause;
    std::string text = messages::kCannotUpdate;
    if (!e.file().empty() && (e.cause() == Cause::DiskFull || e.cause() == Cause::ReadOnlyFileSystem ||
                              e.cause() == Cause::NoPermission)) {
        const auto cause = e.cause() == Cause::DiskFull             ? platform::WriteCause::DiskFull
                           : e.cause() == Cause::ReadOnlyFileSystem ? platform::WriteCause::ReadOnlyFileSystem
                                                                    : platform::WriteCause::NoPermission;
        text = messages::writeFailure(cause, e.file());
    } else if (e.readOnly()) {
        text = messages::kReadOnlyInstallation;
    } else if (e.cause() == db::DbError::Cause::OutsideInstallation) {
        text = messages::kOutsideRefused;
    } else if (e.cause() == db::DbError::Cause::Busy) {
        text = messages::kTableBusy + e.file() + messages::kMessageEnd;
    }
    m_sink.showDetailed(platform::NoticeKind::Information, text, failureDetail(e));
}

// Fields every generated row shares. Numbers are carried in 32 bits and stored in the rows'
// 16-bit fields, which refuse (rather than wrap) values that do not fit.
void MainLogic::appendListRow(db::Table& table, int32_t& counter, int32_t railway) {
    table.setInteger("Doroga", railway);
    table.setInteger("NDist", workCircuit.asInteger("NDist"));
    table.setInteger("NKr", workCircuit.asInteger("NKr"));
    table.setInteger("N", static_cast<int64_t>(counter) + 1);
    ++counter;
    table.setText("KodKr", cut(workCircuit.asString("KodKr"), 3));
}

// What one list rebuild consists of; rebuildList() runs the steps both rebuilds share.
struct MainLogic::ListRebuild {
    struct Replaced {
        db::Table* table;
        int32_t* counter;  // the running number of its rows
    };
    struct CircuitTable {
        db::Table* table;
        const char* cannotOpen;  // the message when it cannot be opened, before the circuit's code
    };
    std::vector<Replaced> replaced;           // the working tables that get new contents, in order
    std::vector<db::Table*> shownLists;       // the data module's lists of them, closed meanwhile
    std::vector<db::Table*> opened;           // opened before the circuits are walked
    std::vector<CircuitTable> circuitTables;  // a circuit's own tables, opened from its alias in order
    /// Appends a circuit's rows; `tablesOpen` tells whether all its tables could be opened.
    std::function<void(const CircuitDirEntry& entry, bool tablesOpen, int circuit)> addCircuit;
    std::function<void()> commit;       // puts the new contents in place
    std::function<std::string()> done;  // what was written
    std::function<void()> reopen;       // the data module's tables, after the lists are back
};

// The skeleton of both rebuilds: the refusals, the new contents started beside the old ones, the
// circuits walked with their own tables, the new contents put in place (or dropped after a
// failure), and the data module's tables opened again whatever happened.
bool MainLogic::rebuildList(TDM& dm, const ListRebuild& list) {
    resultText.clear();
    // Refusals come before the window's lists are touched: they stay as they are.
    if (!settingsProblem.empty()) {
        m_sink.show(platform::NoticeKind::Information, settingsProblem);
        return false;
    }
    for (std::size_t i = 0; i < list.replaced.size(); ++i) {
        list.replaced[i].table->close();
        if (startReplacing(*list.replaced[i].table, *list.replaced[i].counter)) continue;
        for (std::size_t j = 0; j < i; ++j) {
            list.replaced[j].table->cancelReplace();
            list.replaced[j].table->close();
        }
        return false;
    }
    for (db::Table* t : list.shownLists) t->close();
    dm.TblPSTAll.setFilter("");  // set again by the next ApplyViewKind

    bool written = false;
    const int total = circuits.count();
    try {
        for (db::Table* t : list.opened) t->open();
        for (int i = 0; i < total; ++i) {
            reportProgress(i, total);
            const CircuitDirEntry& entry = circuits.entries[static_cast<std::size_t>(i)];
            workCircuit.setFilter(circuitFilter(entry.code));
            if (workCircuit.isEmpty()) continue;
            const std::string code = platform::cp1251ToUtf8(entry.code);
            bool tablesOpen = true;
            for (const auto& c : list.circuitTables)
                tablesOpen =
                    tablesOpen && OpenTableFromAlias(*c.table, entry.alias,
                                                     c.cannotOpen + code + messages::kMessageEnd, m_sink);
            list.addCircuit(entry, tablesOpen, i);
            for (const auto& c : list.circuitTables) c.table->close();
        }
        list.commit();
        written = true;
        resultText = list.done();
    } catch (const db::DbError& e) {
        for (const auto& r : list.replaced) r.table->cancelReplace();
        for (const auto& c : list.circuitTables) c.table->close();
        showFailure(e);
    }
    reportProgress(total, total);

    try {
        for (db::Table* t : list.shownLists) t->open();
        for (const auto& r : list.replaced) r.table->close();
        list.reopen();
    } catch (const db::DbError& e) {
        m_sink.showDetailed(platform::NoticeKind::Information, messages::kCannotUpdate, failureDetail(e));
    }
    for (const auto& r : list.replaced) r.table->close();
    return written;
}

bool MainLogic::RebuildStationList(TDM& dm) {
    ListRebuild list;
    list.replaced = {{&workStation, &stationCounter}};
    list.shownLists = {&dm.TblPSTAll};
    list.opened = {&dm.TblPDist, &dm.TblPKr, &dm.TblPSTAll, &workStation, &workCircuit};
    list.circuitTables = {{&circuitStations, messages::kCannotOpenStationsPrefix},
                          {&circuitPoints, messages::kCannotOpenPointsPrefix}};
    list.addCircuit = [this](const CircuitDirEntry& entry, bool tablesOpen, int circuit) {
        addCircuitStations(entry, tablesOpen, circuit);
    };
    list.commit = [this] { workStation.commitReplace(); };
    list.done = [this] { return messages::kListsWrittenStations + std::to_string(stationCounter); };
    list.reopen = [&dm] {
        dm.TblPDor.close();
        dm.TblPDor.open();
        dm.TblPKr.close();
        dm.TblPKr.open();
    };
    return rebuildList(dm, list);
}

// A circuit's stations: those that it serves and whose place is known, from its own table or
// from the control point at the station; then the circuit's closing row.
void MainLogic::addCircuitStations(const CircuitDirEntry& entry, bool tablesOpen, int circuit) {
    const int total = circuits.count();
    auto addRow = [&](const std::string& name, int64_t xks, int64_t yks, int64_t mks, int64_t xlep,
                      int64_t ylep, int64_t mlep) {
        workStation.append();
        appendListRow(workStation, stationCounter, entry.railway);
        workStation.setText("NameSt", cut(name, 80));
        workStation.setInteger("XKS", xks);
        workStation.setInteger("YKS", yks);
        workStation.setInteger("MKS", mks);
        workStation.setInteger("XLEP", xlep);
        workStation.setInteger("YLEP", ylep);
        workStation.setInteger("MLEP", mlep);
        workStation.post();
        if (circuitStations.active())
            reportProgress(circuit, total, circuitStations.recNo() + 1, circuitStations.recordCount());
    };
    if (tablesOpen) {
        for (circuitStations.first(); !circuitStations.eof(); circuitStations.next()) {
            db::Table& st = circuitStations;
            if (st.asString("ECHK_Obsl").empty() && st.asString("ECHS_Obsl").empty()) continue;
            const int64_t xks = st.asInteger("XKs"), yks = st.asInteger("YKS");
            const int64_t xlep = st.asInteger("XLep"), ylep = st.asInteger("YLep");
            if ((xks != 0 && yks != 0) || (xlep != 0 && ylep != 0)) {
                addRow(st.asString("Naim"), xks, yks, st.asInteger("MKS"), xlep, ylep, st.asInteger("MLEP"));
                continue;
            }
            circuitPoints.setFilter("MestoKod=" + db::quoteText(std::to_string(st.asInteger("Num"))));
            if (circuitPoints.isEmpty()) continue;
            circuitPoints.first();
            db::Table& kp = circuitPoints;
            const int64_t xgr = kp.asInteger("Xgr"), ygr = kp.asInteger("Ygr");
            const int64_t xgl = kp.asInteger("XGrLep"), ygl = kp.asInteger("YGrLEP");
            if (!((xgr != 0 && ygr != 0) || (xgl != 0 && ygl != 0))) continue;
            addRow(st.asString("Naim"), xgr, ygr, kp.asInteger("M"), xgl, ygl, kp.asInteger("MLEP"));
        }
    }
    addRow("", 1, 1, 100, 1, 1, 100);
}

bool MainLogic::RebuildSubstationList(TDM& dm) {
    ListRebuild list;
    list.replaced = {{&workSubstation, &substationCounter}, {&workSwitchgear, &switchgearCounter}};
    list.shownLists = {&dm.TblPodsAll, &dm.TblRUAll};
    list.opened = {&dm.TblPDor, &workCircuit, &workSubstation, &workSwitchgear};
    list.circuitTables = {{&circuitSwitchgears, messages::kCannotOpenSwitchgearsPrefix},
                          {&circuitPoints, messages::kCannotOpenPointsForSubstationsPrefix}};
    list.addCircuit = [this](const CircuitDirEntry& entry, bool tablesOpen, int circuit) {
        addCircuitSubstations(entry, tablesOpen, circuit);
    };
    // Both lists are replaced whole and together: never new substations beside old switchgears.
    list.commit = [this] { db::Table::commitReplaceTogether(workSwitchgear, workSubstation); };
    list.done = [this] {
        return messages::kListsWrittenSubstations + std::to_string(substationCounter) +
               messages::kListsWrittenSwitchgears + std::to_string(switchgearCounter);
    };
    list.reopen = [this, &dm] {
        dm.TblPDor.close();
        workCircuit.close();
        dm.TblPDor.open();
        dm.TblPKr.open();
    };
    return rebuildList(dm, list);
}

// A circuit's substations: every control point with switchgears, each followed by its
// switchgears and their closing row.
void MainLogic::addCircuitSubstations(const CircuitDirEntry& entry, bool tablesOpen, int circuit) {
    const int total = circuits.count();
    circuitPoints.setFilter("");
    if (!tablesOpen) return;
    for (circuitPoints.first(); !circuitPoints.eof(); circuitPoints.next()) {
        db::Table& kp = circuitPoints;
        if (circuitSwitchgears.isEmpty()) continue;
        const int64_t numKp = kp.asInteger("NumKP");
        workSubstation.append();
        appendListRow(workSubstation, substationCounter, entry.railway);
        workSubstation.setText("NamePods", cut(kp.asString("MyName"), 80));
        workSubstation.setText("OboznPods", cut("A" + PadLeftZeros(kp.asInteger("NomerInt"), 3), 10));
        workSubstation.setInteger("NKp", numKp);
        workSubstation.setInteger("XVNE", kp.asInteger("XGrVNE"));
        workSubstation.setInteger("YVNE", kp.asInteger("YGrVNE"));
        workSubstation.setInteger("MVNE", kp.asInteger("MVne"));
        workSubstation.post();
        auto addSwitchgear = [&](const std::string& name, int64_t xp, int64_t yp, int64_t mp) {
            workSwitchgear.append();
            appendListRow(workSwitchgear, switchgearCounter, entry.railway);
            workSwitchgear.setText("NameRU", cut(name, 80));
            workSwitchgear.setInteger("NKp", numKp);
            workSwitchgear.setInteger("XP", xp);
            workSwitchgear.setInteger("YP", yp);
            workSwitchgear.setInteger("MP", mp);
            workSwitchgear.post();
            reportProgress(circuit, total, circuitPoints.recNo() + 1, circuitPoints.recordCount());
        };
        db::Table& ru = circuitSwitchgears;
        for (ru.first(); !ru.eof(); ru.next())
            addSwitchgear(ru.asString("NameRu"), ru.asInteger("X_P"), ru.asInteger("Y_P"), ru.asInteger("M"));
        addSwitchgear("", 1, 1, 100);
    }
}

}  // namespace site
