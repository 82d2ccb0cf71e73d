#pragma once
// The main window's work that needs no window: its own tables, the settings it reads at start,
// the circuit scheme directories with their aliases, the first-activation sequence and the
// rebuilds of the generated station, substation and switchgear lists.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/session.h"
#include "db/table.h"
#include "platform/notice.h"
#include "site/tdm.h"

namespace site {

inline constexpr const char* kTablePassword = "480317";

struct CircuitDirEntry {
    std::string path;   // ProgramDir + "vesk" + code (UTF-8)
    std::string alias;  // "skorna" + code, cut to 10 characters
    std::string code;   // KodKr, cut to 10 characters (Windows-1251)
    int32_t railway = 0;
};

/// The circuit scheme directories found at start, numbered from 1 in the order of the circuit
/// table. Not limited to 60 entries: a district with more circuits keeps all of them.
struct CircuitDirList {
    std::vector<CircuitDirEntry> entries;
    int count() const { return static_cast<int>(entries.size()); }
};

/// What the first activation does to the main window's controls.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    /// The circuit grid and its caption "Коло" are shown only for more than one circuit.
    virtual void showCircuitGrid(bool visible) = 0;
    /// LblKr is emptied when there is exactly one circuit.
    virtual void clearCircuitCaption() = 0;
    /// ApplyViewKind with the selected scheme kind.
    virtual void applyViewKind() = 0;
};

/// The decimal text of `number`, with "0" in front until it has at least `length` characters.
std::string PadLeftZeros(int64_t number, int length);

/// Which file a table failure concerns, and why, for the detail of an operator's message:
/// "<file>: <cause>". The file is that of the handle in `handles` whose name the error starts
/// with, else the one the error names; without either, the error's own words.
std::string failureDetail(const db::DbError& e, std::initializer_list<const db::Table*> handles);

/// Closes `table`, points it at `alias` and opens it when its file exists. Otherwise, or when it
/// cannot be opened, shows `message` (an information box) with the file and the cause as its
/// detail, and returns false.
bool OpenTableFromAlias(db::Table& table, const std::string& alias, const std::string& message,
                        platform::NoticeSink& sink);

/// RegisterCircuitAliases: deletes and adds one alias per entry (failures ignored), saves the
/// configuration, closes and reopens the session and adds the table password again.
void RegisterCircuitAliases(const CircuitDirList& list, db::Session& session);

class MainLogic {
public:
    /// Steps of the main window's creation that need no window: the table password, the own
    /// tables, the settings (from `settingsFile`) and RailwayName/DistrictFullName. Throws
    /// db::DbError when a directory table is missing. `sink` is not owned.
    MainLogic(db::Session& session, const std::string& settingsFile, platform::NoticeSink& sink);

    /// ScanCircuitDirs: the circuits of the data module's circuit table from its current record on
    /// whose scheme directory exists, then RegisterCircuitAliases.
    void ScanCircuitDirs(TDM& dm);
    /// The data module's railway and district filtered to the settings' ones, then ScanCircuitDirs:
    /// what a rebuild needs before it runs.
    void SelectDistrict(TDM& dm);
    /// The first-activation sequence (runs once; later calls do nothing).
    void FirstActivation(TDM& dm, MainWindowView& view);
    /// The list rebuilds. Each builds the whole new list beside the old one and puts it in place
    /// with one write at the end: after a failure, or a program killed midway, the list is the old
    /// one, never a part of the new one. Both return whether the new list was written.
    bool RebuildStationList(TDM& dm);
    bool RebuildSubstationList(TDM& dm);

    /// Told how far a rebuild has come (steps done, steps in all: a hundred per circuit, moving
    /// with the rows of each circuit's table), so that a window can show it and keep painting.
    /// May be empty.
    std::function<void(int done, int total)> progress;

    /// Why option.ini cannot serve a rebuild (no section "main" with NDor and NDist, a railway or
    /// district that the directory tables do not have), naming the file; empty when it can.
    /// Rebuilds refuse with this message and change nothing.
    std::string settingsProblem;
    /// What the last rebuild wrote ("... записано рядків: N"), per list; empty when it wrote nothing.
    std::string resultText;

    int NDor = 0;
    int NDist = 0;
    std::string RailwayName;       // Windows-1251
    std::string DistrictFullName;  // Windows-1251
    CircuitDirList circuits;
    bool firstActivationPending = true;

    // The main window's own handles.
    db::Table ownRailway;
    db::Table ownDistrict;
    db::Table workCircuit;
    db::Table workStation;
    db::Table workSubstation;
    db::Table workSwitchgear;
    db::Table circuitStations;     // PST.DB of a circuit
    db::Table circuitPoints;       // OBOZN.DB of a circuit
    db::Table circuitSwitchgears;  // RU.DB, detail of the control points

    int32_t stationCounter = 0;
    int32_t substationCounter = 0;
    int32_t switchgearCounter = 0;

private:
    struct ListRebuild;
    bool rebuildList(TDM& dm, const ListRebuild& list);
    void addCircuitStations(const CircuitDirEntry& entry, bool tablesOpen, int circuit);
    void addCircuitSubstations(const CircuitDirEntry& entry, bool tablesOpen, int circuit);
    bool startReplacing(db::Table& table, int32_t& counter);
    void reportProgress(int circuit, int total, int row = 0, int rows = 1);
    /// The failure's message, with the file and the cause as its detail.
    void showFailure(const db::DbError& e);
    std::string failureDetail(const db::DbError& e) const;
    void appendListRow(db::Table& table, int32_t& counter, int32_t railway);

    db::Session& m_session;
    platform::NoticeSink& m_sink;
    int m_lastProgress = -1;  // the step told last, so that each step is told once
};

}  // namespace site
