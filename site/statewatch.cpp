#include "site/statewatch.h"

#include <QFileInfo>
#include <QTime>
#include <exception>

#include "blocks/equipmentstate.h"
#include "db/table.h"
#include "platform/texts.h"
#include "site/npostates.h"

namespace site {

StateWatch::StateWatch(Refresh refresh, Report report)
    : m_refresh(std::move(refresh)), m_report(std::move(report)) {
    m_poll.setInterval(kPollMs);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { check(true); });
    QObject::connect(&m_poll, &QTimer::timeout, [this] { check(); });
    QObject::connect(&m_settle, &QTimer::timeout, [this] {
        const bool force = m_force;
        m_force = false;
        check(force);
    });
    // A write to the file itself may keep its size and time: it is always looked at. A change of
    // the folder (a file renamed over it, removed, created) shows in the stamp.
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, [this] { soon(true); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, [this] { soon(false); });
}

void StateWatch::watch(const std::string& path) {
    stop();
    if (path.empty()) return;
    m_path = path;
    m_seen = db::fileStamp(path);
    m_goodAt = QTime::currentTime().toString(u"HH:mm:ss");
    rewatch(false);
    m_poll.start();
}

void StateWatch::stop() {
    m_poll.stop();
    m_settle.stop();
    m_retry.stop();
    m_force = false;
    if (!m_watcher.files().isEmpty()) m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
    m_path.clear();
    m_seen = Stamp{};
    setProblem(QString());
}

void StateWatch::rewatch(bool renew) {
    // A file replaced by another (written beside it and renamed over it) drops out of the watch,
    // or stays in it as the old file: the watch is put on the file now under the name.
    const QString file = QString::fromStdString(m_path);
    const QString dir = QFileInfo(file).absolutePath();
    if (!m_watcher.directories().contains(dir) && QFileInfo(dir).isDir()) m_watcher.addPath(dir);
    if (renew && m_watcher.files().contains(file)) m_watcher.removePath(file);
    if (!m_watcher.files().contains(file) && QFileInfo::exists(file)) m_watcher.addPath(file);
}

void StateWatch::retrySoon() {
    if (!m_path.empty()) m_retry.start();
}

void StateWatch::soon(bool force) {
    m_force = m_force || force;
    if (!m_settle.isActive()) m_settle.start();
}

void StateWatch::check(bool force) {
    if (m_path.empty()) return;
    const Stamp now = db::fileStamp(m_path);
    rewatch(now.dev != m_seen.dev || now.ino != m_seen.ino);
    if (!force && now == m_seen && m_problem.isEmpty()) return;
    ++m_refreshes;
    try {
        if (!m_refresh()) return;  // the stamp stays, so the next look asks again
        m_seen = now;
        m_goodAt = QTime::currentTime().toString(u"HH:mm:ss");
        setProblem(QString());
    } catch (const std::exception& e) {
        // Reported once per version: the same text again changes nothing on screen.
        m_seen = now;
        setProblem(platform::tx(QString::fromUtf8(e.what()) +
                                QStringLiteral(" На схеме состояния на %1.").arg(m_goodAt)));
    }
}

void StateWatch::setProblem(const QString& text) {
    if (text == m_problem) return;
    m_problem = text;
    if (m_report) m_report(m_problem);
}

ShownStates::ShownStates(NpoStateSource& source, db::Table& table, scheme::TShemList& list,
                         std::function<void()> repaint, StateWatch::Report report)
    : m_source(source),
      m_table(table),
      m_list(list),
      m_repaint(std::move(repaint)),
      m_watch([this] { return refresh(); }, std::move(report)) {}

void ShownStates::shown(const std::string& schemePath, bool current) {
    m_alias = m_table.databaseName();
    m_schemePath = schemePath;
    m_watch.watch(m_source.filePath());
    if (!current) m_watch.retrySoon();
}

bool ShownStates::refresh() {
    if (m_table.databaseName() != m_alias) return false;
    // The table is left open or closed as it was, the way a load leaves it.
    struct Restore {
        db::Table& table;
        bool open;
        ~Restore() {
            if (!open) table.close();
        }
    } const restore{m_table, m_table.active()};
    // One look, no waiting: this runs on the window's thread. A file being written just now is
    // looked at again shortly; the squares stay as they are meanwhile.
    const StateReadScope states(&m_source, false);
    if (const auto map = m_source.states()) {
        const int changed =
            blocks::ApplyEquipmentStates(m_list, map.get(), blocks::SchemeKindLetter(m_schemePath));
        if (changed > 0 && m_repaint) m_repaint();
    }
    if (states.ready()) return true;
    m_watch.retrySoon();
    return false;
}

}  // namespace site
