#pragma once
// A table handle over one Paradox file, reached through an alias of the session.
//
// The file is read whole when the table opens and again whenever another handle or another
// program has replaced it; every post, delete and empty writes a complete new file at once
// (see paradoxfile.h), so a reader never sees a half-written table and reading takes no lock.
// Writers and exclusive users hold a lock file beside the table ("<file>.lock") for as long as
// they write or use the table exclusively; it works between handles and between processes,
// whichever user made the file, and is removed when its holder lets go.
//
// Navigation follows the usual cursor model: first/next/last with an end test, a filtered view,
// and master-detail links under which a detail shows only the records that match its master's
// current record. Reading a field of an empty view gives an empty value.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/filestamp.h"
#include "db/filter.h"
#include "db/paradoxfile.h"

namespace db {

class Session;

class Table {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Table(Session& session, std::string alias = {}, std::string tableName = {});
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // ---- configuration (alias, name and exclusive use change only while closed) ----
    void setDatabaseName(const std::string& alias);
    const std::string& databaseName() const { return m_alias; }
    void setTableName(const std::string& name);
    const std::string& tableName() const { return m_tableName; }
    void setExclusive(bool exclusive);
    bool exclusive() const { return m_exclusive; }
    /// "PST.DB (alias skornaK1)": how errors name this table.
    std::string label() const;
    /// Path of the table file with letter case resolved; throws DbError for a missing alias.
    std::string filePath() const;
    /// Whether the table file is present (false too when the alias is missing).
    bool exists() const;

    /// Creates (or replaces) a table file with the given fields, empty. The first `primaryKeyFields`
    /// fields are its key; a keyed table gets its primary index file too. Throws DbError.
    static void createTable(Session& session, const std::string& alias, const std::string& tableName,
                            const std::vector<FieldSpec>& fields, int codePage = 1251, int primaryKeyFields = 0);

    // ---- open and close ----
    void open();  ///< no effect when open; throws DbError
    void close();
    void setActive(bool active) { active ? open() : close(); }
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    /// Removes every record; the table must be closed. Needs exclusive use of the file for the
    /// moment it takes. Throws DbError (with Cause::ReadOnly when the folder may not be written).
    void emptyTable();

    // ---- filtering and links ----
    /// Sets the filter (filtering is always on); the cursor moves to the first record. Throws
    /// DbError for a malformed filter, which then stays unchanged.
    void setFilter(const std::string& text);
    const std::string& filter() const { return m_filterText; }
    /// Makes this table a detail of `master`: fields are ';'-separated lists of equal length.
    /// nullptr removes the link. A closed master imposes no restriction.
    void setMasterLink(Table* master, const std::string& masterFields, const std::string& detailFields);
    Table* master() const { return m_master; }

    // ---- navigation over the filtered view ----
    int recordCount();
    bool isEmpty() { return recordCount() == 0; }
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    /// Moves to the first record of the view whose field shows `value`; false (cursor unchanged)
    /// when there is none.
    bool locate(std::string_view field, std::string_view value);
    /// Position of the current record in the view, from 0; -1 when the view is empty.
    int recNo() const { return m_pos; }
    /// Moves to row `pos` of the view (clamped to it) and notifies like the other moves: grids
    /// select records this way.
    void moveToRow(int pos);
    /// Text of a field in row `pos` of the view without moving; "" outside the view. Grids read
    /// their rows this way.
    std::string asStringAt(int pos, std::string_view field) const;

    // ---- fields ----
    const std::vector<FieldDef>& fields() const;
    /// DOS/Windows code page the table's texts are written in (1251 for ours).
    int codePage() const { return m_image.codePage; }
    /// The raw record under the cursor (or being edited); null when the view is empty.
    const std::string* currentRecord() const { return current(); }
    /// Index of a field by name, ignoring letter case; throws DbError naming the table.
    int fieldIndex(std::string_view name) const;
    std::string asString(std::string_view field) const { return asString(fieldIndex(field)); }
    int64_t asInteger(std::string_view field) const { return asInteger(fieldIndex(field)); }
    bool isNull(std::string_view field) const { return isNull(fieldIndex(field)); }
    /// Text bytes of an alpha field, decimal text of a number, "" when empty.
    std::string asString(int index) const;
    /// Value of an integer field, or of a text field holding an integer; 0 when empty. Throws
    /// DbError for text that is not an integer.
    int64_t asInteger(int index) const;
    bool isNull(int index) const;

    // ---- editing ----
    void append();  ///< starts a new, empty record
    void edit();    ///< starts changing the current record
    void setText(std::string_view field, std::string_view value);
    void setInteger(std::string_view field, int64_t value);
    void setNull(std::string_view field);
    /// Writes the new or changed record to the file. Throws DbError; the table then stays in its
    /// editing state and the file is unchanged.
    void post();
    void cancel();
    /// Deletes the current record from the file. Throws DbError.
    void remove();

    // ---- replacing the whole contents ----
    /// Starts collecting the table's new contents: the view empties, and post() adds records in
    /// memory instead of writing the file. commitReplace() writes them as one new file that takes
    /// the old one's place in a single rename; cancelReplace(), close() or a failed commit leave the
    /// file as it was. Other handles keep seeing the old contents until the commit.
    void beginReplace();
    /// Writes the collected records; throws DbError (the file is then unchanged and the records
    /// stay collected, so the commit may be tried again or cancelled).
    void commitReplace();
    /// Drops the collected records and shows the file's contents again; never throws (a table whose
    /// file cannot be read any more is closed).
    void cancelReplace();
    bool replacing() const { return m_replacing; }
    /// Commits the new contents of two tables of one folder together: after a failure, or a kill
    /// at any moment, both files are the old ones or both the new ones. Both new files are written
    /// first, then a commit note beside them names the renames still to do, then both renames,
    /// then the note goes. A note left by a killed writer is carried out by the next opening of
    /// either table (or by completePendingCommit), so a reader never takes one old and one new
    /// file. Tables of different folders are committed one after the other. Throws DbError like
    /// commitReplace(); both files are then unchanged.
    static void commitReplaceTogether(Table& first, Table& second);
    /// Carries out the renames that a writer killed mid-commit left noted in `dir`. Returns false,
    /// with the note left in place, when they cannot be done now (a read-only folder, a writer
    /// still at work after `patience`; zero: one look, no waiting); true when there is no such
    /// note any more.
    static bool completePendingCommit(const std::string& dir,
                                      std::chrono::milliseconds patience = std::chrono::milliseconds(0));
    /// Whether opening a table carries out a commit note found beside it (the default); a checker
    /// that must change nothing turns it off and then cannot open tables beside a note.
    static void setCompletesPendingCommits(bool complete);
    /// The commit note of `dir` ("" when there is none).
    static std::string pendingCommitNote(const std::string& dir);
    /// For tests: called at each step of commitReplaceTogether (1: both written, 2: note written,
    /// 3: first rename done, 4: both done) so that a test can stop the process there.
    static void setCommitStepHook(void (*hook)(int step));
    /// For tests: called each time a write finds the lock file (named) held by another and is
    /// about to wait for it, which happens only under a session's lock patience.
    static void setLockWaitHook(void (*hook)(const std::string& lockFile));

    /// Called after every move of the current record, after open and after a master moved.
    void setAfterScroll(std::function<void(Table&)> handler) { m_afterScroll = std::move(handler); }

    /// The session is being destroyed: drop the reference.
    void sessionGone();
    /// The session the table belongs to; null once it is gone.
    Session* session() const { return m_session; }

private:
    class LockFile;
    enum class Pending { Done, Blocked, Busy };
    /// completePendingCommit, telling a writer still at work (Busy, `holder` names its lock file)
    /// from a note this user cannot carry out (Blocked).
    static Pending completePending(const std::string& dir, std::chrono::milliseconds patience,
                                   std::string& holder);

    void requireClosed(const char* what) const;
    void requireActive(const char* what) const;
    void loadImage();
    void refreshIfChanged();
    void rebuildView();
    bool linkMatches(const std::string& record) const;
    void moveTo(int pos);
    void scrolled();
    void masterChanged();
    void notifyDetails();
    const std::string* current() const;
    std::string& editable(std::string_view field, int& index);
    std::unique_ptr<LockFile> lockForWrite();
    void writeImage(TableImage image);
    void checkKeys(TableImage& image) const;
    void collect();
    TableImage imageToCommit(std::string& password);
    void committed(TableImage image, const std::string& password);

    Session* m_session;
    std::string m_alias;
    std::string m_tableName;
    bool m_exclusive = false;
    State m_state = State::Inactive;

    std::string m_path;  // resolved while open
    std::string m_password;
    TableImage m_image;
    FileStamp m_identity;  // the version of the file m_image was read from
    std::unique_ptr<LockFile> m_lock;

    std::string m_filterText;
    Filter m_filter;
    std::vector<int> m_view;  // indices into m_image.records
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;

    std::string m_buffer;     // record being edited or inserted
    std::string m_original;   // the record as it was when editing began
    int m_editRecord = -1;    // its index in m_image.records

    Table* m_master = nullptr;
    std::vector<std::string> m_masterFields, m_detailFields;
    std::vector<Table*> m_details;

    std::function<void(Table&)> m_afterScroll;
    bool m_replacing = false;
};

}  // namespace db
