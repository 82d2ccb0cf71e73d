#include "site/mainlogic.h"

#include <algorithm>
#include <optional>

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

}  // namespace

std::string PadLeftZeros(int64_t number, int length) {
    const std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) >= length) return text;
    return std::string(static_cast<std::size_t>(length) - text.size(), '0') + text;
}

bool OpenTableFromAlias(db::Table& table, const std::string& alias, const std::string& message,
                        platform::NoticeSink& sink) {
    table.close();
    table.setDatabaseName(alias);
    if (table.exists()) {
        try {
            table.open();
            return table.active();
        } catch (const db::DbError&) {
            // reported below like a missing file
        }
    }
    sink.show(platform::NoticeKind::Information, message);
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

// A failed rebuild, told as precisely as the table engine knows it: a full disk, a read-only
// file system or a missing permission with the file; a read-only installation; a table another
// writer holds, with its lock file; else the general text.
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
        text = messages::kOutsideRefused + std::string(e.what());
    } else if (e.cause() == db::DbError::Cause::Busy) {
        text = messages::kTableBusy + e.file() + messages::kMessageEnd;
    }
    m_sink.show(platform::NoticeKind::Information, text);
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

bool MainLogic::RebuildStationList(TDM& dm) {
    resultText.clear();
    // Refusals come before the window's lists are touched: they stay as they are.
    if (!settingsProblem.empty()) {
        m_sink.show(platform::NoticeKind::Information, settingsProblem);
        return false;
    }
    workStation.close();
    if (!startReplacing(workStation, stationCounter)) return false;
    dm.TblPSTAll.close();
    dm.TblPSTAll.setFilter("");

    bool written = false;
    const int total = circuits.count();
    int done = 0;
    try {
        dm.TblPDist.open();
        dm.TblPKr.open();
        dm.TblPSTAll.open();
        workStation.open();
        workCircuit.open();
        for (const auto& entry : circuits.entries) {
            reportProgress(done++, total);
            const std::string& c = entry.code;
            workCircuit.setFilter(circuitFilter(c));
            if (workCircuit.isEmpty()) continue;
            const std::string cUtf8 = platform::cp1251ToUtf8(c);
            bool ok = OpenTableFromAlias(circuitStations, entry.alias,
                                         messages::kCannotOpenStationsPrefix + cUtf8 + messages::kMessageEnd,
                                         m_sink);
            if (ok)
                ok = OpenTableFromAlias(circuitPoints, entry.alias,
                                        messages::kCannotOpenPointsPrefix + cUtf8 + messages::kMessageEnd,
                                        m_sink);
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
                    reportProgress(done - 1, total, circuitStations.recNo() + 1,
                                   circuitStations.recordCount());
            };
            if (ok) {
                for (circuitStations.first(); !circuitStations.eof(); circuitStations.next()) {
                    db::Table& st = circuitStations;
                    if (st.asString("ECHK_Obsl").empty() && st.asString("ECHS_Obsl").empty()) continue;
                    const int64_t xks = st.asInteger("XKs"), yks = st.asInteger("YKS");
                    const int64_t xlep = st.asInteger("XLep"), ylep = st.asInteger("YLep");
                    if ((xks != 0 && yks != 0) || (xlep != 0 && ylep != 0)) {
                        addRow(st.asString("Naim"), xks, yks, st.asInteger("MKS"), xlep, ylep,
                               st.asInteger("MLEP"));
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
            circuitStations.close();
            circuitPoints.close();
        }
        workStation.commitReplace();
        written = true;
        resultText = messages::kListsWrittenStations + std::to_string(stationCounter);
    } catch (const db::DbError& e) {
        workStation.cancelReplace();
        circuitStations.close();
        circuitPoints.close();
        showFailure(e);
    }
    reportProgress(total, total);

    try {
        dm.TblPSTAll.open();
        workStation.close();
        dm.TblPDor.close();
        dm.TblPDor.open();
        dm.TblPKr.close();
        dm.TblPKr.open();
    } catch (const db::DbError&) {
        m_sink.show(platform::NoticeKind::Information, messages::kCannotUpdate);
    }
    return written;
}

bool MainLogic::RebuildSubstationList(TDM& dm) {
    resultText.clear();
    // Refusals come before the window's lists are touched: they stay as they are.
    if (!settingsProblem.empty()) {
        m_sink.show(platform::NoticeKind::Information, settingsProblem);
        return false;
    }
    workSubstation.close();
    if (!startReplacing(workSubstation, substationCounter)) return false;
    workSwitchgear.close();
    if (!startReplacing(workSwitchgear, switchgearCounter)) {
        workSubstation.cancelReplace();
        workSubstation.close();
        return false;
    }
    dm.TblPodsAll.close();
    dm.TblPSTAll.setFilter("");
    dm.TblRUAll.close();

    bool written = false;
    const int total = circuits.count();
    int done = 0;
    try {
        dm.TblPDor.open();
        workCircuit.open();
        workSubstation.open();
        workSwitchgear.open();
        for (const auto& entry : circuits.entries) {
            reportProgress(done++, total);
            const std::string& c = entry.code;
            workCircuit.setFilter(circuitFilter(c));
            if (workCircuit.isEmpty()) continue;
            const std::string cUtf8 = platform::cp1251ToUtf8(c);
            bool ok = OpenTableFromAlias(
                circuitSwitchgears, entry.alias,
                messages::kCannotOpenSwitchgearsPrefix + cUtf8 + messages::kMessageEnd, m_sink);
            if (ok)
                ok = OpenTableFromAlias(
                    circuitPoints, entry.alias,
                    messages::kCannotOpenPointsForSubstationsPrefix + cUtf8 + messages::kMessageEnd, m_sink);
            circuitPoints.setFilter("");
            if (ok) {
                for (circuitPoints.first(); !circuitPoints.eof(); circuitPoints.next()) {
                    db::Table& kp = circuitPoints;
                    if (circuitSwitchgears.isEmpty()) continue;
                    const int64_t numKp = kp.asInteger("NumKP");
                    workSubstation.append();
                    appendListRow(workSubstation, substationCounter, entry.railway);
                    workSubstation.setText("NamePods", cut(kp.asString("MyName"), 80));
                    workSubstation.setText("OboznPods",
                                           cut("A" + PadLeftZeros(kp.asInteger("NomerInt"), 3), 10));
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
                        reportProgress(done - 1, total, circuitPoints.recNo() + 1,
                                       circuitPoints.recordCount());
                    };
                    db::Table& ru = circuitSwitchgears;
                    for (ru.first(); !ru.eof(); ru.next())
                        addSwitchgear(ru.asString("NameRu"), ru.asInteger("X_P"), ru.asInteger("Y_P"),
                                      ru.asInteger("M"));
                    addSwitchgear("", 1, 1, 100);
                }
            }
            circuitSwitchgears.close();
            circuitPoints.close();
        }
        // Both lists are replaced whole and together: never new substations beside old switchgears.
        db::Table::commitReplaceTogether(workSwitchgear, workSubstation);
        written = true;
        resultText = messages::kListsWrittenSubstations + std::to_string(substationCounter) +
                     messages::kListsWrittenSwitchgears + std::to_string(switchgearCounter);
    } catch (const db::DbError& e) {
        workSubstation.cancelReplace();
        workSwitchgear.cancelReplace();
        circuitSwitchgears.close();
        circuitPoints.close();
        showFailure(e);
    }
    reportProgress(total, total);

    try {
        dm.TblPodsAll.open();
        dm.TblRUAll.open();
        workSwitchgear.close();
        dm.TblPDor.close();
        workCircuit.close();
        dm.TblPDor.open();
        dm.TblPKr.open();
    } catch (const db::DbError&) {
        m_sink.show(platform::NoticeKind::Information, messages::kCannotUpdate);
    }
    workSubstation.close();
    return written;
}

}  // namespace site
