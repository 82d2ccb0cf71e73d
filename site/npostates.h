#pragma once
// Equipment states read from the data module's TblNPO (the current circuit's NPO.DB).
//
// The table is read into an index once per version of its file (kind letter and number → state
// text). A scheme load asks prepare() first: the file is read then, whole and from one version, and
// every lookup of the load answers from that version without looking at the file again. So one
// scheme never shows states of two versions, and a file that cannot be read fails before the
// scheme loads, with a message that names the file and the circuit.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/equipmentstate.h"
#include "db/error.h"
#include "db/filestamp.h"
#include "db/paradoxfile.h"
#include "site/tdm.h"

namespace site {

/// Kind letter and number → state text, of one version of an NPO.DB. Answers as a lookup that
/// filters the table to "(Kod='X')and(Num=n)" and reads Sost of the first record left.
using StateIndex = blocks::StateMap;

/// The state map of a table image. Throws db::DbError (naming `label`) when the table lacks a
/// field Kod, Num or Sost.
blocks::StateMap readStateMap(const db::TableImage& image, const std::string& label);

/// A state read that failed: the message names NPO.DB, the circuit (or the file) and the reason.
class StateReadError : public db::DbError {
public:
    using db::DbError::DbError;
};

/// Lookups of equipment states in an NPO.DB through its index. Borrows the table, which must
/// outlive the source.
class NpoStateSource : public blocks::EquipmentStateSource {
public:
    explicit NpoStateSource(TDM& dm) : m_table(dm.TblNPO) {}
    /// Over any table with the fields Kod, Num and Sost (the command-line tool opens NPO.DB itself).
    explicit NpoStateSource(db::Table& table) : m_table(table) {}

    /// Opens the table when it is closed and makes the index hold the current version of the file
    /// (read only when it changed since the index was built). Until finish(), lookups answer from
    /// that version. Throws StateReadError. A file being written is waited for (up to two seconds):
    /// for callers without an event loop (the command line, the benchmarks); the windows and the
    /// browser view use tryPrepare().
    void prepare();
    /// prepare() without waiting, for the window's thread: the file is looked at once. Returns
    /// false when it is being written just now (caught within a step of its change, or changing
    /// while it was read): the lookups then answer from the version of this file read before, or
    /// from the one read now, or undetermined, and the caller looks again shortly. Throws StateReadError when
    /// the file cannot be used, also when it kept changing for two seconds of such looks.
    bool tryPrepare();
    /// Ends what prepare() began: the table's filter is left as the last lookup leaves it.
    void finish();

    /// Outside prepare()/finish() a lookup reads the file first when it changed, opens the table
    /// when it is closed and leaves the table filtered to the record it looked for. Throws
    /// StateReadError.
    std::optional<std::string> findSost(char letter, int32_t num) override;
    char sostAt(char letter, int32_t num, int32_t position) override;

    /// The index in use (null before the first read).
    const StateIndex* index() const { return m_index.get(); }
    /// The states of the version read last, as a value a scheme keeps (null before the first read).
    std::shared_ptr<const blocks::StateMap> states() const { return m_index; }
    /// The file the index was last read from, or was to be read from (empty before the first read).
    const std::string& filePath() const { return m_path; }
    /// How often the file was read into the index (for tests and diagnostics).
    int reads() const { return m_reads; }

    /// How a state failure names where the states come from: "NPO.DB круга K1" for the circuit
    /// set here or for a circuit's alias ("skorna" + code), else the file's path.
    std::string subject() const;
    /// Names the circuit (UTF-8) in messages when the table's alias does not tell it.
    void setCircuit(std::string code) { m_circuit = std::move(code); }

private:
    struct Version {
        std::string path;
        db::FileStamp stamp;
        bool operator==(const Version&) const = default;
    };
    static std::optional<Version> versionOf(const std::string& path);
    void locate();
    /// One look at the file: true when the index holds the file's current version (read now or
    /// before); false when the file is being written, with the reason (empty: caught within a
    /// step of its change). Throws StateReadError when the file cannot be used.
    bool attempt(bool readFresh, std::string& reason);
    void refresh();
    bool tryRefresh();
    void looked(char letter, int32_t num);
    [[noreturn]] void failed(const std::string& reason) const;

    db::Table& m_table;
    std::string m_circuit;
    std::string m_where;  // alias, table name and alias directory that m_path was found for
    std::string m_path;
    std::shared_ptr<const StateIndex> m_index;
    Version m_version;
    bool m_pinned = false;
    int m_reads = 0;
    bool m_provisional = false;  // read within a step of the file's change: read again at the next look
    std::optional<std::chrono::steady_clock::time_point> m_busySince;  // tryRefresh found the file busy
    std::optional<std::pair<char, int32_t>> m_last;  // the last key looked up while pinned
};

/// prepare() for the lifetime of the guard, then finish(); does nothing for a null source.
class StateReadScope {
public:
    /// With `wait` false the file is looked at once (tryPrepare); ready() tells whether the
    /// lookups answer from its current version.
    explicit StateReadScope(NpoStateSource* source, bool wait = true) : m_source(source) {
        if (!m_source) return;
        if (wait)
            m_source->prepare();
        else
            m_ready = m_source->tryPrepare();
    }
    ~StateReadScope() {
        if (m_source) m_source->finish();
    }
    StateReadScope(const StateReadScope&) = delete;
    StateReadScope& operator=(const StateReadScope&) = delete;
    [[nodiscard]] bool ready() const { return m_ready; }

private:
    NpoStateSource* m_source;
    bool m_ready = true;
};

}  // namespace site
