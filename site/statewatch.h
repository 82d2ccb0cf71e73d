#pragma once
// Keeps the equipment states of a shown scheme current while the scheme stays on screen.
//
// StateWatch watches one file (the circuit's NPO.DB) and its folder, and since watches stay silent
// on many network shares it also compares the file's size and time every two seconds. When the
// file changed it asks its owner to look the states up again. A version that cannot be read (caught
// half-written, locked, damaged) leaves the states on screen as they were and is reported once
// through the problem text; the next version that reads clears the text.

#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>

#include "db/filestamp.h"

namespace db {
class Table;
}
namespace scheme {
class TShemList;
}

namespace site {

class NpoStateSource;

class StateWatch {
public:
    /// Looks the states up again and shows them. Returns false when it cannot now for a reason of
    /// its own (the watch then asks again at the next look, without a problem text); throws
    /// std::exception when the file cannot be used.
    using Refresh = std::function<bool()>;
    /// Receives the problem text whenever it changes; empty when the states on screen are current.
    using Report = std::function<void(const QString&)>;

    StateWatch(Refresh refresh, Report report);
    StateWatch(const StateWatch&) = delete;
    StateWatch& operator=(const StateWatch&) = delete;

    /// Watches `path`, whose current version the states on screen come from; clears the problem.
    void watch(const std::string& path);
    /// Stops watching and clears the problem.
    void stop();

    /// Looks at the file now and refreshes when it changed since the last look; with `force` it
    /// refreshes in any case (the file was written, perhaps within one tick of its time). While a
    /// problem stands every look tries again, so a lock that went away is noticed.
    void check(bool force = false);
    /// The file is being written just now: looks again (and refreshes) after kRetryMs, instead of
    /// waiting for the next notification or comparison.
    void retrySoon();

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] const QString& problem() const { return m_problem; }
    [[nodiscard]] bool watching() const { return !m_path.empty(); }
    /// How often the owner was asked to refresh (for tests and diagnostics).
    [[nodiscard]] int refreshes() const { return m_refreshes; }

    /// Interval of the size-and-time comparison, in milliseconds.
    static constexpr int kPollMs = 2000;
    /// A burst of notifications (a program writing the file in pieces) becomes one look this long
    /// after the first.
    static constexpr int kSettleMs = 100;
    /// Interval of the looks at a file that was being written.
    static constexpr int kRetryMs = 30;

private:
    using Stamp = db::FileStamp;
    void soon(bool force);
    void rewatch(bool renew);
    void setProblem(const QString& text);

    Refresh m_refresh;
    Report m_report;
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
    QTimer m_settle;
    QTimer m_retry;
    std::string m_path;
    Stamp m_seen;
    bool m_force = false;
    QString m_problem;
    QString m_goodAt;  // when the states on screen were read
    int m_refreshes = 0;
};

/// The states of the scheme one window shows: once a load took them from the source, the squares
/// follow the file. Lookups go through the same source and table as the load; while the table
/// serves another circuit (another window switched it) the squares wait until it serves theirs.
class ShownStates {
public:
    ShownStates(NpoStateSource& source, db::Table& table, scheme::TShemList& list,
                std::function<void()> repaint, StateWatch::Report report);

    /// After a load of `schemePath` that took its states from the source; `current` false when
    /// the source could not read the file's current version then (it was being written).
    void shown(const std::string& schemePath, bool current = true);
    /// The scheme is gone (closed or failed to load).
    void stop() { m_watch.stop(); }

    StateWatch& watch() { return m_watch; }

private:
    bool refresh();

    NpoStateSource& m_source;
    db::Table& m_table;
    scheme::TShemList& m_list;
    std::function<void()> m_repaint;
    std::string m_alias;       // the table's alias at the load
    std::string m_schemePath;  // the scheme path the load keyed its lookups by
    StateWatch m_watch;
};

}  // namespace site
