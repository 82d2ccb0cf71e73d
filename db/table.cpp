/*
 * Gives a table file, reached through an alias of its session, a cursor, edits and whole-table
 * replacement. open() reads the whole file into m_image and builds m_view, the indices of the
 * records that pass the filter and the master link; navigation and reads work on that view. Every
 * write takes the table's LockFile, reloads when the file's stamp moved since m_identity, writes a
 * new whole image and takes the new stamp. In replace mode the posted records collect in memory
 * until commitReplace, and commitReplaceTogether puts two tables of one folder in place through a
 * commit note that a later open() carries out if the writer stopped halfway. Masters call
 * masterChanged() on their details after each move, so a detail's view follows the master's
 * current record.
 */
#include "db/table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "db/error.h"
#include "db/paths.h"
#include "db/session.h"
#include "platform/pause.h"
#include "platform/safefile.h"

namespace db {

namespace {

// Splits on ';', trims spaces at both ends and drops empty parts: "A; B ;;" gives {"A", "B"}. The
// loop runs while start <= size so that the part after the last ';' is read too, and an empty list
// yields nothing.
std::vector<std::string> splitFields(const std::string& list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const auto end = std::min(list.find(';', start), list.size());
        std::string part = list.substr(start, end - start);
        const auto b = part.find_first_not_of(' ');
        const auto e = part.find_last_not_of(' ');
        if (b != std::string::npos) out.push_back(part.substr(b, e - b + 1));
        start = end + 1;
    }
    return out;
}

constexpr const char* kCommitNote = ".skorna-commit";
// Set through setCommitStepHook and setLockWaitHook; null means nothing is called.
void (*g_commitStepHook)(int) = nullptr;
void (*g_lockWaitHook)(const std::string&) = nullptr;
// When false (setCompletesPendingCommits), open() does not carry out a pending commit note and
// fails as if it were Blocked.
bool g_completePending = true;

// A bare file name gives ".", so dir + "/" + name still points beside the file.
std::string folderOf(const std::string& path) {
    const std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? std::string(".") : dir;
}

// Tables outside the installation being worked on are written only when that was allowed.
void checkBoundary(const std::string& path, const std::string& label) {
    if (outsideWriteBoundary(path))
        throw DbError("Table " + label + ": " + path + " lies outside the installation " + writeBoundary() +
                          "; it is not written unless that is allowed (skorna-cli: --allow-outside)",
                      DbError::Cause::OutsideInstallation, path);
}

}  // namespace

// "<file>.lock" beside the table keeps writers apart: whoever writes a new version of the table,
// or uses it exclusively, holds an flock() on it for that time. flock() works on a descriptor
// opened for reading, so a lock file made by another user (root included) never shuts anyone out.
// The holder removes the file as it lets go; a waiter that then finds it locked a removed file
// starts over on the new one. Reading takes no lock: every write replaces the table file whole,
// so a reader always sees one version, and a folder the user may only read needs no lock file.
class Table::LockFile {
public:
    // The lock's name is the resolved table path plus ".lock"; nothing is opened until acquire().
    LockFile(const std::string& tablePath, const std::string& label)
        : m_path(tablePath + ".lock"), m_label(label) {}
    ~LockFile() { release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool held() const { return m_fd >= 0; }

    /// Takes the lock; throws DbError naming the lock file and the cause. Another holder is
    /// waited for up to `patience` (zero: one try, no waiting), then reported with Cause::Busy;
    /// `busy` says what a holder that does not let go means.
    void acquire(std::chrono::milliseconds patience, const char* busy) {
        // A second call while held returns at once, so one LockFile never locks twice.
        if (held()) return;
        const std::string dir = std::filesystem::path(m_path).parent_path().string();
        // Whoever locks is about to write beside the table, which the folder must allow.
        if (!directoryWritable(dir.empty() ? "." : dir)) throw readOnly(dir);
        // Fixed once before the loop; with 5000 ms of patience and the 20 ms pause below, a
        // contended lock is tried roughly 250 times before Busy.
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            struct stat st {};
            // Recorded before the open that may create the file: a permission error when no file
            // was there means the folder refuses new files (read-only), while one on an existing
            // file means that file is not ours.
            const bool present = ::lstat(m_path.c_str(), &st) == 0;
            // O_NOFOLLOW makes a symbolic link at the lock path fail the open; O_NONBLOCK keeps
            // the open of a FIFO from hanging, so the regular-file test below can reject it.
            const int fd =
                ::open(m_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
            if (fd < 0) {
                const int err = errno;
                if (err == EROFS || ((err == EACCES || err == EPERM) && !present)) throw readOnly(dir);
                throw DbError(
                    "Table " + m_label + ": cannot open the lock file " + m_path + ": " + std::strerror(err) +
                    (err == EACCES || err == EPERM ? " (it belongs to another user; remove it)" : ""));
            }
            struct stat opened {};
            // A directory, device or FIFO at the lock path is reported for removal instead of
            // being waited on.
            if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                ::close(fd);
                throw DbError("Table " + m_label + ": the lock file " + m_path +
                              " is not a regular file; remove it");
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                struct stat now {};
                // A holder may unlink the file between our open and our flock; our lock would then
                // sit on an inode the next comer never sees, so the path must still name the very
                // file we locked.
                if (::stat(m_path.c_str(), &now) == 0 && now.st_dev == opened.st_dev &&
                    now.st_ino == opened.st_ino) {
                    m_fd = fd;
                    return;
                }
                ::close(fd);  // its last holder removed it meanwhile: take the one there now
                continue;
            }
            const int err = errno;
            ::close(fd);
            // Only contention and an interrupted call lead to waiting; any other flock error is
            // final.
            if (err != EWOULDBLOCK && err != EINTR)
                throw DbError("Table " + m_label + ": cannot lock " + m_path + ": " + std::strerror(err));
            // Zero patience throws on the first conflict, which is what the session's default
            // gives.
            if (patience <= std::chrono::milliseconds(0) || std::chrono::steady_clock::now() >= deadline)
                throw DbError("Table " + m_label + busy + " (it holds " + m_path + ")", DbError::Cause::Busy,
                              m_path);
            // Called once per failed round, before each pause.
            if (g_lockWaitHook) g_lockWaitHook(m_path);
            platform::pause(std::chrono::milliseconds(20));
        }
    }

    // Does nothing when not held, so the destructor may follow an earlier release.
    void release() {
        if (!held()) return;
        // Removed while still held, so no one can lock the file between its removal and our
        // letting go and then believe to hold the lock that the next comer takes on a new file.
        ::unlink(m_path.c_str());
        ::close(m_fd);
        m_fd = -1;
    }

private:
    // Returned, not thrown, so each caller throws it where it detects the case, always with
    // Cause::ReadOnly.
    DbError readOnly(const std::string& dir) const {
        return DbError("Table " + m_label + ": the folder " + dir +
                           " may not be written by this user (a read-only installation); nothing was changed",
                       DbError::Cause::ReadOnly);
    }

    std::string m_path;
    std::string m_label;
    // -1 while no lock is held; held() tests exactly this.
    int m_fd = -1;
};

namespace {

// A table in exclusive use stays so for long; only a writer that lets go soon is worth waiting for.
constexpr auto kExclusivePatience = std::chrono::milliseconds(200);

// A table whose session is gone waits not at all.
std::chrono::milliseconds writePatience(const Session* session) {
    return session ? session->lockPatience() : std::chrono::milliseconds(0);
}

// Caps the session's patience at 200 ms: the default 0 stays 0, kWaitingPatience of 5000 ms
// becomes 200 ms.
std::chrono::milliseconds exclusivePatience(const Session* session) {
    return std::min(writePatience(session), kExclusivePatience);
}

// Appended right after the label in the Busy message, hence the leading colon.
constexpr const char* kBusyWriting = ": another user or window keeps the table locked for writing";
constexpr const char* kBusyExclusive =
    ": the table is in exclusive use or being written by another user or window";

}  // namespace

// Registers with the session at once, so the session knows every table, open or not.
Table::Table(Session& session, std::string alias, std::string tableName)
    : m_session(&session), m_alias(std::move(alias)), m_tableName(std::move(tableName)) {
    m_session->attach(this);
}

// Unlinks both directions of the master-detail links first: each detail loses its master and this
// table leaves its master's list, so no table keeps a pointer to it. The session is told last, and
// only while it still exists.
Table::~Table() {
    for (Table* d : m_details) d->m_master = nullptr;
    m_details.clear();
    if (m_master) {
        auto& siblings = m_master->m_details;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_afterScroll = nullptr;
    m_state = State::Inactive;
    m_lock.reset();
    if (m_session) m_session->detach(this);
}

// Leaves the table inactive and without a session: filePath() and open() then throw "the session
// is gone", and the destructor skips detach().
void Table::sessionGone() {
    m_lock.reset();
    m_state = State::Inactive;
    m_session = nullptr;
}

// A name without a dot gets ".DB": "kunder" under alias "skorna" reads "kunder.DB (alias skorna)".
std::string Table::label() const {
    std::string name = m_tableName;
    if (name.find('.') == std::string::npos) name += ".DB";
    return m_alias.empty() ? name : name + " (alias " + m_alias + ")";
}

void Table::requireClosed(const char* what) const {
    if (active()) throw DbError("Table " + label() + ": cannot " + what + " while the table is open");
}

void Table::requireActive(const char* what) const {
    if (!active()) throw DbError("Table " + label() + ": cannot " + what + " while the table is closed");
}

// Alias, table name and exclusive flag decide m_path and the lock that open() takes, so they may
// change only while closed.
void Table::setDatabaseName(const std::string& alias) {
    requireClosed("change the alias");
    m_alias = alias;
}

void Table::setTableName(const std::string& name) {
    requireClosed("change the table name");
    m_tableName = name;
}

void Table::setExclusive(bool exclusive) {
    requireClosed("change exclusive use");
    m_exclusive = exclusive;
}

// Throws for a gone session, an empty table name, an alias the session lacks (aliasPath throws) or
// one with an empty directory; an empty alias passes an empty directory to tablePath.
std::string Table::filePath() const {
    if (!m_session) throw DbError("Table " + label() + ": the session is gone");
    if (m_tableName.empty()) throw DbError("Table without a name");
    const std::string dir = m_alias.empty() ? std::string() : m_session->aliasPath(m_alias);
    if (!m_alias.empty() && dir.empty()) throw DbError("Alias " + m_alias + " has no directory");
    return resolveCaseInsensitive(tablePath(dir, m_tableName));
}

// Any DbError from resolving the path, and any filesystem error through ec, answers false instead
// of throwing.
bool Table::exists() const {
    try {
        std::error_code ec;
        return std::filesystem::is_regular_file(filePath(), ec);
    } catch (const DbError&) {
        return false;
    }
}

// The probe table only resolves label and path and detaches again on return. The boundary is
// checked before locking, so nothing, not even a lock file, is made outside; the lock is released
// as the function returns.
void Table::createTable(Session& session, const std::string& alias, const std::string& tableName,
                        const std::vector<FieldSpec>& fields, int codePage, int primaryKeyFields) {
    Table probe(session, alias, tableName);
    TableImage image = makeImage(fields, probe.label(), primaryKeyFields);
    image.codePage = codePage;
    const std::string path = probe.filePath();
    checkBoundary(path, probe.label());
    LockFile lock(path, probe.label());
    lock.acquire(writePatience(&session), kBusyWriting);
    writeTable(path, probe.label(), image);
}

// Of the session's passwords, the last whose checksum equals the header's encryption becomes
// m_password, which later writes use; an unencrypted table gets none.
void Table::loadImage() {
    // Take the identity first: a replacement that lands during the read is then seen next time.
    const FileStamp id = fileStamp(m_path);
    TableImage image = readTable(m_path, label(), m_session->passwords());
    m_password.clear();
    if (image.encryption != 0)
        for (const auto& p : m_session->passwords())
            if (passwordChecksum(p) == image.encryption) m_password = p;
    m_image = std::move(image);
    m_identity = id;
}

// Order matters: session reopened if closed, path resolved, any pending joint commit carried out,
// existence checked, exclusive lock taken, file read, filter compiled. Only then does the table
// become active.
void Table::open() {
    if (active()) return;
    if (!m_session) throw DbError("Table " + label() + ": the session is gone");
    if (!m_session->isOpen()) m_session->open();
    m_path = filePath();
    std::error_code ec;
    // A writer killed between the renames of a joint commit: carry them out before reading, so
    // that this table is never taken from a half-replaced pair.
    if (const std::string dir = folderOf(m_path); !pendingCommitNote(dir).empty()) {
        std::string holder;
        const Pending pending =
            g_completePending ? completePending(dir, writePatience(m_session), holder) : Pending::Blocked;
        if (pending == Pending::Busy)
            throw DbError("Table " + label() + ": another writer is replacing tables in " + dir +
                              " just now; try again (it holds " + holder + ")",
                          DbError::Cause::Busy, holder);
        if (pending == Pending::Blocked)
            throw DbError("Table " + label() + ": an unfinished commit in " + dir +
                          " (a writer at work, or one that was interrupted) waits to be completed by a user "
                          "who may write there (" +
                          pendingCommitNote(dir) + ")");
    }
    // Checked only after the pending renames, which may be what puts the table file in place.
    if (!std::filesystem::exists(m_path, ec))
        throw DbError("Table " + label() + ": the table file does not exist (" + m_path + ")");
    // Kept in a local until loading and compiling succeed; an exception before it moves into
    // m_lock destroys it, releasing and removing the lock file, and the table stays inactive.
    std::unique_ptr<LockFile> lock;
    if (m_exclusive) {
        checkBoundary(m_path, label());
        lock = std::make_unique<LockFile>(m_path, label());
        lock->acquire(exclusivePatience(m_session), kBusyExclusive);
    }
    loadImage();
    Filter filter = Filter::compile(m_filterText, m_image.fields, label());
    m_lock = std::move(lock);
    m_filter = std::move(filter);
    m_state = State::Browse;
    rebuildView();
    // An empty view leaves the cursor at -1; scrolled() then tells the details and the
    // after-scroll callback.
    moveTo(m_view.empty() ? -1 : 0);
    scrolled();
}

// notifyDetails() at the end lets each detail rebuild: with this master inactive, linkMatches()
// passes every record, so details show all of theirs.
void Table::close() {
    if (!active()) return;
    m_replacing = false;
    m_state = State::Inactive;
    m_lock.reset();
    m_image = TableImage{};
    m_view.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    m_buffer.clear();
    notifyDetails();
}

// Works on a closed table: takes the lock under exclusive patience, rereads the file, keeps its
// header and the matching password, and writes it back with no records.
void Table::emptyTable() {
    requireClosed("empty the table");
    const std::string path = filePath();
    checkBoundary(path, label());
    LockFile lock(path, label());
    lock.acquire(exclusivePatience(m_session), kBusyExclusive);
    TableImage image = readTable(path, label(), m_session->passwords());
    std::string password;
    for (const auto& p : m_session->passwords())
        if (image.encryption != 0 && passwordChecksum(p) == image.encryption) password = p;
    image.records.clear();
    writeTable(path, label(), image, password);
}

// On an open table the file is refreshed first so the filter compiles against the current fields,
// and the new filter replaces the old only after it compiled; a bad text leaves filter and text as
// they were.
void Table::setFilter(const std::string& text) {
    if (active()) {
        if (m_state != State::Browse) throw DbError("Table " + label() + ": cannot filter while editing");
        refreshIfChanged();
        Filter filter = Filter::compile(text, m_image.fields, label());
        m_filter = std::move(filter);
        m_filterText = text;
        rebuildView();
        moveTo(m_view.empty() ? -1 : 0);
        scrolled();
    } else {
        // Checked again against the fields when the table opens.
        m_filterText = text;
    }
}

// The old link is dropped before anything is checked, so a throw below leaves the table without a
// link; a null master only unlinks.
void Table::setMasterLink(Table* master, const std::string& masterFields, const std::string& detailFields) {
    if (m_master) {
        auto& siblings = m_master->m_details;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_master = nullptr;
    }
    m_masterFields.clear();
    m_detailFields.clear();
    if (!master) return;
    // Walks the new master's chain upward: if B's master is A, A.setMasterLink(B, …) meets A
    // itself and throws.
    for (Table* t = master; t; t = t->m_master)
        if (t == this) throw DbError("Table " + label() + ": a master-detail link may not form a cycle");
    auto mf = splitFields(masterFields);
    auto df = splitFields(detailFields);
    // Counts must match and be nonzero: "A;B" against "X" throws. Names are only checked when
    // linkMatches() looks them up with fieldIndex().
    if (mf.empty() || mf.size() != df.size())
        throw DbError("Table " + label() + ": master and detail field lists differ in length");
    m_master = master;
    m_masterFields = std::move(mf);
    m_detailFields = std::move(df);
    master->m_details.push_back(this);
    // A link set on a browsing table filters its view against the master's current record at once.
    if (active() && m_state == State::Browse) masterChanged();
}

// Skipped while editing or replacing, where a reload would throw away the buffer or the collected
// records; otherwise reloads only when the file's stamp differs from the one taken at the last
// load or write.
void Table::refreshIfChanged() {
    if (m_state != State::Browse || m_replacing) return;
    if (fileStamp(m_path) == m_identity) return;
    const int keep = m_pos;
    loadImage();
    m_filter = Filter::compile(m_filterText, m_image.fields, label());
    rebuildView();
    // The cursor stays at its row clamped to the new view: row 7 in a view of 5 becomes 4, and -1
    // becomes 0.
    moveTo(m_view.empty() ? -1 : std::min(std::max(keep, 0), static_cast<int>(m_view.size()) - 1));
}

// No master, or an inactive one, lets every record through; an active master without a current
// record lets none through. Fields compare by their display text, pair by pair.
bool Table::linkMatches(const std::string& record) const {
    if (!m_master) return true;
    if (!m_master->active()) return true;
    const std::string* masterRecord = m_master->current();
    if (!masterRecord) return false;
    for (std::size_t i = 0; i < m_masterFields.size(); ++i) {
        const int mi = m_master->fieldIndex(m_masterFields[i]);
        const int di = fieldIndex(m_detailFields[i]);
        if (displayText(m_master->m_image.fields[static_cast<std::size_t>(mi)], *masterRecord) !=
            displayText(m_image.fields[static_cast<std::size_t>(di)], record))
            return false;
    }
    return true;
}

// m_view holds indices into m_image.records, in record order.
void Table::rebuildView() {
    m_view.clear();
    for (std::size_t i = 0; i < m_image.records.size(); ++i) {
        const std::string& r = m_image.records[i];
        if (m_filter.matches(r) && linkMatches(r)) m_view.push_back(static_cast<int>(i));
    }
}

// Only an empty view sets eof here; bof holds at row 0 and at -1.
void Table::moveTo(int pos) {
    m_pos = pos;
    m_bof = pos <= 0;
    m_eof = m_view.empty();
}

void Table::scrolled() {
    notifyDetails();
    if (m_afterScroll) m_afterScroll(*this);
}

void Table::notifyDetails() {
    // Iterates a copy, since masterChanged() runs callbacks that may relink or destroy tables and
    // so change m_details.
    const std::vector<Table*> details = m_details;
    for (Table* d : details) d->masterChanged();
}

void Table::masterChanged() {
    // A detail being edited keeps its view and buffer; it follows the master only while browsing.
    if (m_state != State::Browse) return;
    rebuildView();
    moveTo(m_view.empty() ? -1 : 0);
    scrolled();
}

int Table::recordCount() {
    requireActive("count records");
    refreshIfChanged();
    return static_cast<int>(m_view.size());
}

void Table::first() {
    requireActive("move");
    refreshIfChanged();
    moveTo(m_view.empty() ? -1 : 0);
    scrolled();
}

// An empty view gives -1; bof holds when at most one record is shown, e.g. with 3 records the
// cursor is at row 2 and bof is false.
void Table::last() {
    requireActive("move");
    refreshIfChanged();
    moveTo(static_cast<int>(m_view.size()) - 1);
    m_bof = m_view.size() <= 1;
    scrolled();
}

// Moves without reloading, so rows keep their meaning while stepping; at the end only eof is set,
// with no move and no notification.
void Table::next() {
    requireActive("move");
    if (m_pos + 1 < static_cast<int>(m_view.size())) {
        ++m_pos;
        m_bof = false;
        scrolled();
    } else {
        m_eof = true;
    }
}

void Table::prior() {
    requireActive("move");
    if (m_pos > 0) {
        --m_pos;
        m_eof = false;
        scrolled();
    } else {
        m_bof = true;
    }
}

// Compares display text exactly and stops at the first match in view order; without a match the
// cursor stays put and false is returned.
bool Table::locate(std::string_view field, std::string_view value) {
    requireActive("locate");
    refreshIfChanged();
    const int index = fieldIndex(field);
    const FieldDef& def = m_image.fields[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < m_view.size(); ++i) {
        if (displayText(def, m_image.records[static_cast<std::size_t>(m_view[i])]) == value) {
            moveTo(static_cast<int>(i));
            scrolled();
            return true;
        }
    }
    return false;
}

void Table::moveToRow(int pos) {
    requireActive("move");
    if (m_state != State::Browse) throw DbError("Table " + label() + ": cannot move while editing");
    refreshIfChanged();
    const int count = static_cast<int>(m_view.size());
    // The row is clamped into the view: 10 in a view of 4 records goes to 3, a negative row to 0.
    moveTo(count == 0 ? -1 : std::clamp(pos, 0, count - 1));
    scrolled();
}

// The field is resolved first, so an unknown field throws even for a row out of range, which gives
// an empty string; no reload happens here.
std::string Table::asStringAt(int pos, std::string_view field) const {
    const int index = fieldIndex(field);
    if (pos < 0 || pos >= static_cast<int>(m_view.size())) return {};
    return displayText(m_image.fields[static_cast<std::size_t>(index)],
                       m_image.records[static_cast<std::size_t>(m_view[static_cast<std::size_t>(pos)])]);
}

const std::vector<FieldDef>& Table::fields() const {
    requireActive("list fields");
    return m_image.fields;
}

int Table::fieldIndex(std::string_view name) const {
    requireActive("read fields");
    const int i = m_image.fieldIndex(name);
    if (i < 0) throw DbError("Table " + label() + ": no field named '" + std::string(name) + "'");
    return i;
}

// While editing or inserting, reads see the unposted buffer, and details link against it.
const std::string* Table::current() const {
    if (m_state == State::Edit || m_state == State::Insert) return &m_buffer;
    if (m_state != State::Browse || m_pos < 0 || m_pos >= static_cast<int>(m_view.size())) return nullptr;
    return &m_image.records[static_cast<std::size_t>(m_view[static_cast<std::size_t>(m_pos)])];
}

// Indices are 0-based; the message counts from 1.
std::string Table::asString(int index) const {
    requireActive("read fields");
    if (index < 0 || index >= static_cast<int>(m_image.fields.size()))
        throw DbError("Table " + label() + ": no field number " + std::to_string(index + 1));
    const std::string* r = current();
    return r ? displayText(m_image.fields[static_cast<std::size_t>(index)], *r) : std::string();
}

// An empty display text reads as 0. Integer, date and time fields decode straight from the record;
// others parse the display text without surrounding spaces, so " 42 " gives 42 and "4.5" throws.
int64_t Table::asInteger(int index) const {
    const std::string text = asString(index);
    if (text.empty()) return 0;
    const FieldDef& def = m_image.fields[static_cast<std::size_t>(index)];
    if (def.isInteger() || def.type == FieldType::Date || def.type == FieldType::Time)
        return *decodeInteger(def, *current());
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size() || s.empty())
        throw DbError("Table " + label() + ": '" + text + "' in field " + def.name +
                      " is not a valid integer");
    return value;
}

// No current record counts as null.
bool Table::isNull(int index) const {
    requireActive("read fields");
    if (index < 0 || index >= static_cast<int>(m_image.fields.size()))
        throw DbError("Table " + label() + ": no field number " + std::to_string(index + 1));
    const std::string* r = current();
    return !r || fieldIsNull(m_image.fields[static_cast<std::size_t>(index)], *r);
}

void Table::append() {
    requireActive("append");
    if (m_state != State::Browse) throw DbError("Table " + label() + ": a record is being edited already");
    // A new record starts as recordSize zero bytes; m_editRecord -1 marks that it has no place
    // among the records yet.
    m_buffer.assign(static_cast<std::size_t>(m_image.recordSize), '\0');
    m_editRecord = -1;
    m_state = State::Insert;
}

void Table::edit() {
    requireActive("edit");
    if (m_state != State::Browse) throw DbError("Table " + label() + ": a record is being edited already");
    const std::string* r = current();
    if (!r) throw DbError("Table " + label() + ": there is no record to edit");
    m_buffer = *r;
    // Kept as read, so post() can find the record by its bytes after another writer moved it.
    m_original = *r;
    m_editRecord = m_view[static_cast<std::size_t>(m_pos)];
    m_state = State::Edit;
}

std::string& Table::editable(std::string_view field, int& index) {
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError("Table " + label() + ": the table is not in edit or insert mode");
    index = fieldIndex(field);
    // AutoInc fields are numbered when the record is posted, never by the caller.
    if (m_image.fields[static_cast<std::size_t>(index)].type == FieldType::AutoInc)
        throw DbError("Table " + label() + ": field " + std::string(field) + " is numbered by the table");
    return m_buffer;
}

void Table::setText(std::string_view field, std::string_view value) {
    int index = 0;
    std::string& buffer = editable(field, index);
    const FieldDef& def = m_image.fields[static_cast<std::size_t>(index)];
    if (def.type == FieldType::Alpha) {
        encodeText(def, buffer, value, label());
        return;
    }
    // For non-text fields an empty value means null.
    if (value.empty()) {
        encodeNull(def, buffer);
        return;
    }
    int64_t number = 0;
    // The whole value must parse as an integer, with no spaces allowed: "12" passes, "12a" and
    // "1.5" throw.
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc() || ptr != value.data() + value.size())
        throw DbError("Table " + label() + ": '" + std::string(value) + "' is not a valid value for field " +
                      def.name);
    encodeInteger(def, buffer, number, label());
}

void Table::setInteger(std::string_view field, int64_t value) {
    int index = 0;
    std::string& buffer = editable(field, index);
    const FieldDef& def = m_image.fields[static_cast<std::size_t>(index)];
    // A text field receives the number's decimal digits.
    if (def.type == FieldType::Alpha)
        encodeText(def, buffer, std::to_string(value), label());
    else
        encodeInteger(def, buffer, value, label());
}

void Table::setNull(std::string_view field) {
    int index = 0;
    std::string& buffer = editable(field, index);
    encodeNull(m_image.fields[static_cast<std::size_t>(index)], buffer);
}

void Table::cancel() {
    // Returns to browsing with the cursor where it was; called while browsing it only clears the
    // buffer.
    if (m_state == State::Edit || m_state == State::Insert) m_state = State::Browse;
    m_buffer.clear();
}

namespace {

// Returns -1, 0 or 1. Text compares decoded; other fields compare as integers, then as doubles,
// where a missing value sorts first; failing both, the raw bytes of the field's slice compare.
int compareField(const FieldDef& f, const std::string& a, const std::string& b) {
    if (f.type == FieldType::Alpha) {
        const int c = decodeText(f, a).compare(decodeText(f, b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const auto ia = decodeInteger(f, a), ib = decodeInteger(f, b);
    // A null against 5 gives -1, two nulls 0, 3 against 5 gives -1.
    if (ia || ib) return ia == ib ? 0 : (!ia ? -1 : (!ib ? 1 : (*ia < *ib ? -1 : 1)));
    const auto da = decodeDouble(f, a), db = decodeDouble(f, b);
    if (da || db) return da == db ? 0 : (!da ? -1 : (!db ? 1 : (*da < *db ? -1 : 1)));
    return a.compare(f.offset, f.size, b, f.offset, f.size);
}

}  // namespace

// Keyed tables keep their records in key order, and a key may occur only once.
void Table::checkKeys(TableImage& image) const {
    // The key is the first primaryKeyFields fields, capped at the field count.
    const int keys = std::min<int>(image.primaryKeyFields, static_cast<int>(image.fields.size()));
    if (keys <= 0) return;
    auto cmp = [&](const std::string& a, const std::string& b) {
        for (int k = 0; k < keys; ++k)
            if (const int c = compareField(image.fields[static_cast<std::size_t>(k)], a, b)) return c;
        return 0;
    };
    // The image is sorted in place, so the written file is in key order; after sorting, equal keys
    // sit side by side: keys 3, 1, 3 become 1, 3, 3 and throw.
    std::stable_sort(image.records.begin(), image.records.end(),
                     [&](const std::string& a, const std::string& b) { return cmp(a, b) < 0; });
    for (std::size_t i = 1; i < image.records.size(); ++i)
        if (cmp(image.records[i - 1], image.records[i]) == 0)
            throw DbError("Table " + label() + ": key violation (the key exists already)");
}

// Returns null when an exclusive lock is held already; otherwise the new lock lives as long as the
// caller's pointer and is removed when it goes.
std::unique_ptr<Table::LockFile> Table::lockForWrite() {
    checkBoundary(m_path, label());
    if (m_lock && m_lock->held()) return nullptr;  // in exclusive use: held already
    auto lock = std::make_unique<LockFile>(m_path, label());
    lock->acquire(writePatience(m_session), kBusyWriting);
    return lock;
}

void Table::writeImage(TableImage image) {
    // Keys are checked before writing, so a violation writes nothing; the stamp is taken after the
    // write so our own file does not look changed to refreshIfChanged().
    checkKeys(image);
    writeTable(m_path, label(), image, m_password);
    m_image = std::move(image);
    m_identity = fileStamp(m_path);
}

void Table::post() {
    requireActive("post");
    // Nothing to post while browsing: returns quietly.
    if (m_state != State::Edit && m_state != State::Insert) return;
    if (m_replacing) {
        collect();
        return;
    }
    // Held until post returns, so the reload below and the write happen with no other writer in
    // between.
    const auto writeLock = lockForWrite();

    // Start from the file as it is now, so that records written meanwhile by others are kept.
    int target = m_editRecord;
    // Another writer changed the file: the edited record is searched for again by its original
    // bytes, and a record changed or gone makes the post fail.
    if (fileStamp(m_path) != m_identity) {
        loadImage();
        if (m_state == State::Edit) {
            const auto it = std::find(m_image.records.begin(), m_image.records.end(), m_original);
            if (it == m_image.records.end())
                throw DbError("Table " + label() + ": the record was changed or deleted by another user");
            target = static_cast<int>(it - m_image.records.begin());
        }
    }
    TableImage image = m_image;
    std::string record = m_buffer;
    if (m_state == State::Insert) {
        // The next number is one above both the header's counter and every AutoInc value present:
        // counter 10 and highest value 12 give 13, and the counter becomes 13.
        int64_t highest = image.autoInc;
        for (const auto& f : image.fields) {
            if (f.type != FieldType::AutoInc) continue;
            for (const auto& r : image.records)
                if (const auto v = decodeInteger(f, r)) highest = std::max(highest, *v);
        }
        bool numbered = false;
        for (const auto& f : image.fields)
            if (f.type == FieldType::AutoInc && fieldIsNull(f, record)) {
                encodeInteger(f, record, highest + 1, label());
                numbered = true;
            }
        if (numbered) image.autoInc = static_cast<int32_t>(highest + 1);
        image.records.push_back(record);
    } else {
        image.records[static_cast<std::size_t>(target)] = record;
    }
    // If this throws, the state stays Edit or Insert with the buffer kept, so the user may post
    // again or cancel.
    writeImage(std::move(image));
    m_state = State::Browse;
    m_buffer.clear();
    m_filter = Filter::compile(m_filterText, m_image.fields, label());
    rebuildView();
    // checkKeys may have moved the record, so the cursor looks for it by content, taking the last
    // equal row; one the filter hides leaves the cursor on the last row.
    int pos = static_cast<int>(m_view.size()) - 1;
    for (std::size_t i = 0; i < m_view.size(); ++i)
        if (m_image.records[static_cast<std::size_t>(m_view[i])] == record) pos = static_cast<int>(i);
    moveTo(pos);
    notifyDetails();
}

void Table::remove() {
    requireActive("delete");
    if (m_state != State::Browse) throw DbError("Table " + label() + ": cannot delete while editing");
    const std::string* r = current();
    if (!r) throw DbError("Table " + label() + ": there is no record to delete");
    const std::string original = *r;
    // The target index and the bytes are taken now; after a reload the bytes find the record
    // again.
    int target = m_view[static_cast<std::size_t>(m_pos)];
    const int keep = m_pos;
    // While replacing, deletion only touches the collected records in memory.
    if (m_replacing) {
        m_image.records.erase(m_image.records.begin() + target);
        rebuildView();
        moveTo(m_view.empty() ? -1 : std::min(keep, static_cast<int>(m_view.size()) - 1));
        scrolled();
        return;
    }
    const auto writeLock = lockForWrite();
    if (fileStamp(m_path) != m_identity) {
        loadImage();
        const auto it = std::find(m_image.records.begin(), m_image.records.end(), original);
        if (it == m_image.records.end())
            throw DbError("Table " + label() + ": the record was changed or deleted by another user");
        target = static_cast<int>(it - m_image.records.begin());
    }
    TableImage image = m_image;
    image.records.erase(image.records.begin() + target);
    writeImage(std::move(image));
    rebuildView();
    moveTo(m_view.empty() ? -1 : std::min(keep, static_cast<int>(m_view.size()) - 1));
    scrolled();
}

// ---- replacing the whole contents ----

void Table::beginReplace() {
    requireActive("replace the contents");
    if (m_state != State::Browse)
        throw DbError("Table " + label() + ": cannot replace the contents while editing");
    // Only the in-memory records are emptied; the file stays as it is until a commit, and
    // refreshIfChanged() stops reloading meanwhile.
    m_replacing = true;
    m_image.records.clear();
    m_view.clear();
    moveTo(-1);
    scrolled();
}

// A posted record while replacing: kept in memory, numbered like a written one. The view grows
// by the one record instead of being rebuilt, so that collecting stays linear.
void Table::collect() {
    // Edit and insert share the numbering of a written record but only from the in-memory counter:
    // counter 0 gives the first record 1, and each null AutoInc field takes the next number.
    std::string record = m_buffer;
    if (m_state == State::Insert) {
        for (const auto& f : m_image.fields)
            if (f.type == FieldType::AutoInc && fieldIsNull(f, record)) {
                encodeInteger(f, record, static_cast<int64_t>(m_image.autoInc) + 1, label());
                m_image.autoInc += 1;
            }
        m_image.records.push_back(std::move(record));
        const int index = static_cast<int>(m_image.records.size()) - 1;
        m_state = State::Browse;
        m_buffer.clear();
        // A record the filter or link rejects is kept but not shown, and the cursor stays.
        if (m_filter.matches(m_image.records.back()) && linkMatches(m_image.records.back())) {
            m_view.push_back(index);
            moveTo(static_cast<int>(m_view.size()) - 1);
        }
    } else {
        // An edited collected record is replaced where it lies; the view is left as it is.
        m_image.records[static_cast<std::size_t>(m_editRecord)] = std::move(record);
        m_state = State::Browse;
        m_buffer.clear();
    }
    notifyDetails();
}

// The image that commitReplace writes: the collected records under the header and password of
// the file as it is now (only the records are ours). The caller holds the write lock.
TableImage Table::imageToCommit(std::string& password) {
    // Reads the file as it is under the lock, so only this image's records replace those of
    // another writer.
    requireActive("replace the contents");
    if (!m_replacing) throw DbError("Table " + label() + ": no new contents to write");
    if (m_state != State::Browse)
        throw DbError("Table " + label() + ": cannot replace the contents while editing");
    const TableImage current = readTable(m_path, label(), m_session->passwords());
    password.clear();
    for (const auto& p : m_session->passwords())
        if (current.encryption != 0 && passwordChecksum(p) == current.encryption) password = p;
    // Fewer or more fields, or another record size, means the collected records no longer fit the
    // file.
    if (current.fields.size() != m_image.fields.size() || current.recordSize != m_image.recordSize)
        throw DbError("Table " + label() +
                      ": the table's layout was changed meanwhile; the new contents were not written");
    TableImage image = m_image;
    image.encryption = current.encryption;
    // The counter never goes back: 20 collected against 25 in the file keeps 25.
    image.autoInc = std::max(image.autoInc, current.autoInc);
    checkKeys(image);
    return image;
}

// The new stamp is taken after the write, and the cursor keeps its row clamped into the new view.
void Table::committed(TableImage image, const std::string& password) {
    m_password = password;
    m_image = std::move(image);
    m_identity = fileStamp(m_path);
    m_replacing = false;
    const int keep = m_pos;
    rebuildView();
    moveTo(m_view.empty() ? -1 : std::min(std::max(keep, 0), static_cast<int>(m_view.size()) - 1));
}

void Table::commitReplace() {
    requireActive("replace the contents");
    // The lock comes first, so the file read in imageToCommit cannot change before it is replaced.
    const auto writeLock = lockForWrite();
    std::string password;
    TableImage image = imageToCommit(password);
    writeTable(m_path, label(), image, password);
    committed(std::move(image), password);
}

namespace {

void commitStep(int step) {
    if (g_commitStepHook) g_commitStepHook(step);
}

// The note's lines: "<new file>\t<file it replaces>", renamed in this order.
std::vector<std::pair<std::string, std::string>> readCommitNote(const std::string& note) {
    std::vector<std::pair<std::string, std::string>> renames;
    // A missing or unreadable note yields no renames.
    std::FILE* f = std::fopen(note.c_str(), "rb");
    if (!f) return renames;
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < 65536) text.append(buffer, n);
    std::fclose(f);
    const std::string dir = folderOf(note);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // Only names inside the note's own folder are taken: the note cannot move files elsewhere.
        const std::string from = line.substr(0, tab), to = line.substr(tab + 1);
        // Lines whose names contain '/', are empty, or whose new file does not start with '.' are
        // skipped; both names are joined with the note's own folder.
        if (from.find('/') != std::string::npos || to.find('/') != std::string::npos || from.empty() ||
            to.empty() || from[0] != '.')
            continue;
        renames.emplace_back(dir + "/" + from, dir + "/" + to);
    }
    return renames;
}

}  // namespace

void Table::setCommitStepHook(void (*hook)(int)) {
    g_commitStepHook = hook;
}

void Table::setLockWaitHook(void (*hook)(const std::string& lockFile)) {
    g_lockWaitHook = hook;
}

void Table::setCompletesPendingCommits(bool complete) {
    g_completePending = complete;
}

// lstat lets a note that is a symbolic link count as present too.
std::string Table::pendingCommitNote(const std::string& dir) {
    const std::string note = dir + "/" + kCommitNote;
    struct stat st {};
    return ::lstat(note.c_str(), &st) == 0 ? note : std::string();
}

bool Table::completePendingCommit(const std::string& dir, std::chrono::milliseconds patience) {
    std::string holder;
    return completePending(dir, patience, holder) == Pending::Done;
}

// Done means no note is left, Busy that a writer holds a lock of its tables, Blocked that the note
// cannot be carried out by this user now.
Table::Pending Table::completePending(const std::string& dir, std::chrono::milliseconds patience,
                                      std::string& holder) {
    const std::string note = pendingCommitNote(dir);
    if (note.empty()) return Pending::Done;
    // A user who may not write there cannot carry it out; looked at once, as it is now.
    if (!directoryWritable(dir)) return Pending::Blocked;
    const auto renames = readCommitNote(note);
    // The writer holds the lock of every table it renames; take them all, so that a writer still
    // at work is never overtaken.
    std::vector<std::unique_ptr<LockFile>> locks;
    try {
        for (const auto& [from, to] : renames) {
            const std::string name = std::filesystem::path(to).filename().string();
            // Targets whose name ends in .PX or .px get no lock.
            if (name.size() > 3 && (name.ends_with(".PX") || name.ends_with(".px"))) continue;
            locks.push_back(std::make_unique<LockFile>(to, name));
            locks.back()->acquire(patience, kBusyWriting);
        }
    } catch (const DbError& e) {
        // Any failure other than contention (a read-only folder, a foreign lock file) means
        // Blocked.
        if (e.cause() != DbError::Cause::Busy) return Pending::Blocked;
        holder = e.file();
        // Its writer may have finished meanwhile.
        return pendingCommitNote(dir).empty() ? Pending::Done : Pending::Busy;
    }
    // Checked again once all locks are held: the writer may have finished and removed the note
    // before we got them.
    if (pendingCommitNote(dir).empty()) return Pending::Done;  // its writer finished meanwhile
    for (const auto& [from, to] : renames) {
        struct stat st {};
        // A missing source was renamed already, so a completion interrupted itself resumes where
        // it stopped.
        if (::lstat(from.c_str(), &st) != 0) continue;  // renamed already
        // A rename that fails leaves the note in place for a later try.
        if (std::rename(from.c_str(), to.c_str()) != 0) return Pending::Blocked;
    }
    ::unlink(note.c_str());
    // Syncing the folder makes the note's removal and the renames durable before the locks are
    // released when the function returns.
    if (const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return Pending::Done;
}

void Table::commitReplaceTogether(Table& first, Table& second) {
    first.requireActive("replace the contents");
    second.requireActive("replace the contents");
    const std::string dir = folderOf(first.m_path);
    // Tables in different folders have no shared note and are committed one after the other.
    if (dir != folderOf(second.m_path)) {
        first.commitReplace();
        second.commitReplace();
        return;
    }
    // Both locks are held before either file is read, and stay held until the renames are done.
    const auto firstLock = first.lockForWrite();
    const auto secondLock = second.lockForWrite();
    std::string firstPassword, secondPassword;
    TableImage firstImage = first.imageToCommit(firstPassword);
    TableImage secondImage = second.imageToCommit(secondPassword);
    // A folder has only one note, so an earlier one must be carried out before this commit writes
    // its own.
    if (!completePendingCommit(dir, writePatience(first.m_session)))
        throw DbError("Table " + first.label() + ": an earlier interrupted commit in " + dir +
                      " cannot be completed; nothing was changed");
    PreparedTable a = prepareTable(first.m_path, first.label(), firstImage, firstPassword);
    PreparedTable b = prepareTable(second.m_path, second.label(), secondImage, secondPassword);
    commitStep(1);
    std::string noteText;
    // The first table's renames come first, in the order each prepared table gives them.
    auto renames = a.renames();
    for (auto& r : b.renames()) renames.push_back(r);
    for (const auto& [from, to] : renames)
        noteText += std::filesystem::path(from).filename().string() + "\t" +
                    std::filesystem::path(to).filename().string() + "\n";
    const std::string note = dir + "/" + kCommitNote;
    try {
        platform::writeFileWhole(note, noteText);
    } catch (const platform::WriteError& e) {
        throw DbError(
            "Table " + first.label() + ": " + e.what(),
            e.cause() == platform::WriteCause::DiskFull ? DbError::Cause::DiskFull : DbError::Cause::Other,
            e.path());
    }
    // From here on the note stands for the new files: whatever happens, they are put in place.
    a.release();
    b.release();
    commitStep(2);
    bool done = true;
    for (std::size_t i = 0; i < renames.size(); ++i) {
        // A missing source counts as renamed; any other failure keeps the note for the next
        // open().
        if (std::rename(renames[i].first.c_str(), renames[i].second.c_str()) != 0 && errno != ENOENT)
            done = false;
        // Marks the point where the first table's renames are done and the second's not yet
        // started.
        if (i + 1 == a.renames().size()) commitStep(3);
    }
    // Only when every rename succeeded is the note removed and the folder synced.
    if (done) {
        ::unlink(note.c_str());
        if (const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    commitStep(4);
    a.removeStaleIndex();
    b.removeStaleIndex();
    // Both tables take their new images and stamps afterwards, whether or not the note was
    // removed.
    first.committed(std::move(firstImage), firstPassword);
    second.committed(std::move(secondImage), secondPassword);
}

void Table::cancelReplace() {
    // A no-op outside replace mode; otherwise drops any edit and rereads the file, leaving the
    // cursor on the first row.
    if (!m_replacing) return;
    cancel();
    m_replacing = false;
    if (!active()) return;
    try {
        loadImage();
    } catch (const DbError&) {
        close();  // called on failure paths: the table rather closes than throws again
        return;
    }
    rebuildView();
    moveTo(m_view.empty() ? -1 : 0);
    scrolled();
}

}  // namespace db
