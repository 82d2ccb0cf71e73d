/*
 * Tests db::Table over Paradox .DB files: reading tables written by other software, writing and
 * deleting records, locks held through "<table>.lock" files across handles and forked processes,
 * file modes, errors for damaged or password-protected files, and the replace path where
 * beginReplace collects rows and commitReplace writes them in one go. Most tests make a TempDir
 * with a ScratchSession whose "data" alias points at it, create a table with Table::createTable
 * and fill it through addStation. readWithPxlib opens the result with pxlib alone, so every write
 * is checked against a reader outside our layer, and lockFiles lists leftover lock files. Forked
 * children and runAsOrdinaryUser pass their verdict back as an exit code or a string.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "db/error.h"
#include "db/paradoxfile.h"
#include "db/session.h"
#include "db/table.h"
#include "dbtestutil.h"

extern "C" {
#include <paradox.h>
}

namespace fs = std::filesystem;
using db::DbError;
using db::FieldType;
using db::Table;
using dbtest::ScratchSession;
using dbtest::TempDir;

namespace {

// An AutoInc counter N that the table numbers itself, alpha fields of 10 and 80 characters, and a
// short and a long integer; RejectsValuesThatDoNotFit probes these sizes and ranges.
const std::vector<db::FieldSpec> kStationFields = {
    {"N", FieldType::AutoInc},  {"KodKr", FieldType::Alpha, 10}, {"NameSt", FieldType::Alpha, 80},
    {"NKr", FieldType::Short},  {"XKS", FieldType::Long},
};

// "Станція" in Windows-1251.
const std::string kCyrillic = "\xD1\xF2\xE0\xED\xF6\xB3\xFF";

// Runs append, the four setters and post. The posted record stays current, which later checks rely
// on when they read N right after adding.
void addStation(Table& t, const std::string& kod, const std::string& name, int nkr, int xks) {
    t.append();
    t.setText("KodKr", kod);
    t.setText("NameSt", name);
    t.setInteger("NKr", nkr);
    t.setInteger("XKS", xks);
    t.post();
}

// What an independent reader sees: pxlib alone, no layer of ours.
struct RawView {
    // The default -1 stays when pxlib cannot open the file, so a failed open cannot be mistaken
    // for an empty table.
    int numRecords = -1;
    int codePage = 0;
    std::vector<int> types;
    std::vector<std::string> firstAlpha;  // first alpha field of each record
};

// Uses only pxlib calls and header fields, never db code, so a fault in our writer cannot hide
// itself by being read back by the same code.
RawView readWithPxlib(const std::string& path) {
    RawView v;
    pxdoc_t* doc = PX_new();
    // When the open fails, v is returned with numRecords -1 and empty vectors.
    if (PX_open_file(doc, path.c_str()) < 0) {
        PX_delete(doc);
        return v;
    }
    v.numRecords = PX_get_num_records(doc);
    v.codePage = doc->px_head->px_doscodepage;
    // Fields lie in the record one after another, each px_flen bytes long, so the first alpha
    // field's offset is the sum of the lengths before it; for kStationFields that is the length of
    // N alone.
    int alphaOffset = -1, alphaLen = 0, offset = 0;
    for (int i = 0; i < PX_get_num_fields(doc); ++i) {
        pxfield_t* f = PX_get_field(doc, i);
        v.types.push_back(f->px_ftype);
        if (f->px_ftype == pxfAlpha && alphaOffset < 0) {
            alphaOffset = offset;
            alphaLen = f->px_flen;
        }
        offset += f->px_flen;
    }
    // One buffer sized to a whole record is reused for every record.
    std::string buf(static_cast<std::size_t>(PX_get_recordsize(doc)), '\0');
    for (int r = 0; r < v.numRecords; ++r) {
        // The loop stops at the first record pxlib cannot return, so firstAlpha may end up shorter
        // than numRecords.
        if (!PX_get_record(doc, r, buf.data())) break;
        char* text = nullptr;
        // Only a positive result is taken as text. Anything else pushes an empty string, so there
        // is one entry per record read, and the text pxlib allocated is released through its own
        // free.
        if (alphaOffset >= 0 && PX_get_data_alpha(doc, buf.data() + alphaOffset, alphaLen, &text) > 0) {
            v.firstAlpha.emplace_back(text);
            doc->free(doc, text);
        } else {
            v.firstAlpha.emplace_back();
        }
    }
    PX_close(doc);
    PX_delete(doc);
    return v;
}

}  // namespace

// The fixtures are copied into the TempDir so the session works on a private copy of them.
TEST(ParadoxFixtures, ReadsTablesWrittenByOtherSoftware) {
    TempDir dir;
    for (const auto& e : std::filesystem::directory_iterator(SKORNA_PARADOX_FIXTURES))
        std::filesystem::copy_file(e.path(), dir.path() / e.path().filename());
    ScratchSession s(dir);

    Table customer(s.session, "data", "customer.db");  // stored upper case: letter case is resolved
    customer.open();
    ASSERT_EQ(customer.fields().size(), 10u);
    EXPECT_EQ(customer.fields()[0].name, "CustNo");
    EXPECT_EQ(customer.fields()[0].type, FieldType::AutoInc);
    EXPECT_EQ(customer.fields()[1].type, FieldType::Alpha);
    EXPECT_EQ(customer.fields()[1].size, 51);
    EXPECT_EQ(customer.fields()[8].type, FieldType::Memo);
    EXPECT_EQ(customer.fields()[9].type, FieldType::Date);
    EXPECT_EQ(customer.recordCount(), 20);
    // Field names are matched without regard to letter case: "custno", "FirstName" and "FIRSTNAME"
    // all work.
    EXPECT_EQ(customer.asInteger("custno"), 1);
    EXPECT_EQ(customer.asString("FirstName"), "Luke");
    // After the filter the current record is the first match, CustNo 3.
    customer.setFilter("CustNo=3");
    EXPECT_EQ(customer.asString("FIRSTNAME"), "Lewis");

    Table area(s.session, "data", "AREACODE");
    area.open();
    ASSERT_EQ(area.fields().size(), 4u);
    EXPECT_EQ(area.fields()[0].name, "Area Code");
    EXPECT_EQ(area.fields()[3].size, 2);
    EXPECT_EQ(area.recordCount(), 135);
    // A field can be read by index as well as by name; index 0 is "Area Code".
    EXPECT_EQ(area.asString(0), "201");
    EXPECT_EQ(area.asString("State"), "NJ");
    // A field name containing a space is quoted with double quotes and the text value with single
    // quotes.
    area.setFilter("\"Area Code\"='202'");
    EXPECT_EQ(area.recordCount(), 1);
    EXPECT_EQ(area.asString("Full State"), "Washington DC");
}

TEST(TableWrite, RoundTripStaysValidForOtherReaders) {
    TempDir dir;
    ScratchSession s(dir);
    // No code page is given here; the pxlib check below expects 1251 in the header.
    Table::createTable(s.session, "data", "PstAllDist.DB", kStationFields);
    {
        // The writing handle lives only in this block, and the reread goes through a second handle
        // that names the table in other letter case.
        Table t(s.session, "data", "PstAllDist.DB");
        t.open();
        EXPECT_TRUE(t.isEmpty());
        addStation(t, "K1", kCyrillic, 1, 100);
        addStation(t, "K1", "Second", 300, -5);
        addStation(t, "K2", "", 2, 0);
        EXPECT_EQ(t.asInteger("N"), 3);  // the new record is current, numbered by the table
    }
    Table t(s.session, "data", "PSTALLDIST.DB");
    t.open();
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.asString("NameSt"), kCyrillic);
    EXPECT_EQ(t.asInteger("N"), 1);
    t.next();
    EXPECT_EQ(t.asInteger("NKr"), 300);
    EXPECT_EQ(t.asInteger("XKS"), -5);
    t.next();
    // The empty name written for K2 reads back as null, unlike the stored 0 checked next.
    EXPECT_TRUE(t.isNull("NameSt"));
    EXPECT_FALSE(t.isNull("XKS"));  // a stored 0 is not an empty field
    EXPECT_EQ(t.asInteger("XKS"), 0);

    const RawView raw = readWithPxlib(dir / "PstAllDist.DB");
    EXPECT_EQ(raw.numRecords, 3);
    EXPECT_EQ(raw.codePage, 1251);
    EXPECT_EQ(raw.types, (std::vector<int>{pxfAutoInc, pxfAlpha, pxfAlpha, pxfShort, pxfLong}));
    // The first alpha field is KodKr, so pxlib sees the codes in the order they were posted.
    EXPECT_EQ(raw.firstAlpha, (std::vector<std::string>{"K1", "K1", "K2"}));

    // Deleting: the record is gone for us and for the other reader; numbering goes on after it.
    t.first();
    // Moves from the first record to the second, "Second". After remove the current record becomes
    // the one that followed it, K2.
    t.next();
    t.remove();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.asString("KodKr"), "K2");
    EXPECT_EQ(readWithPxlib(dir / "PstAllDist.DB").numRecords, 2);
    // The number 3 is not handed out again after the delete: the new record gets 4.
    addStation(t, "K3", "x", 3, 1);
    EXPECT_EQ(t.asInteger("N"), 4);
    t.close();
    // readTable reads the file into memory without a Table. autoInc holds the last number given,
    // 4, beside the three remaining records.
    const db::TableImage image = db::readTable(dir / "PstAllDist.DB", "PstAllDist.DB", {});
    EXPECT_EQ(image.autoInc, 4);
    EXPECT_EQ(image.records.size(), 3u);
}

// locate makes A current, edit and post change its name, and the reopen shows B unchanged and
// still in second place.
TEST(TableWrite, EditChangesOnlyThatRecord) {
    TempDir dir;
    ScratchSession s(dir);
    Table::createTable(s.session, "data", "T.DB", kStationFields);
    Table t(s.session, "data", "T.DB");
    t.open();
    addStation(t, "A", "one", 1, 1);
    addStation(t, "B", "two", 2, 2);
    ASSERT_TRUE(t.locate("KodKr", "A"));
    t.edit();
    t.setText("NameSt", "uno");
    t.post();
    t.close();
    t.open();
    EXPECT_EQ(t.asString("NameSt"), "uno");
    t.next();
    EXPECT_EQ(t.asString("NameSt"), "two");
}

// Each bad value is refused when it is set, before post: 40000 lies above a short's 32767, the
// text has 11 characters for 10, "12x" is no number, N is numbered by the table, and there is no
// field Nope.
TEST(TableWrite, RejectsValuesThatDoNotFit) {
    TempDir dir;
    ScratchSession s(dir);
    Table::createTable(s.session, "data", "T.DB", kStationFields);
    Table t(s.session, "data", "T.DB");
    t.open();
    t.append();
    EXPECT_THROW(t.setInteger("NKr", 40000), DbError);      // short
    EXPECT_THROW(t.setText("KodKr", "12345678901"), DbError);  // alpha 10
    EXPECT_THROW(t.setText("XKS", "12x"), DbError);
    EXPECT_THROW(t.setInteger("N", 5), DbError);  // numbered by the table
    EXPECT_THROW(t.setText("Nope", "1"), DbError);
    // cancel drops the pending append, so nothing was written.
    t.cancel();
    EXPECT_TRUE(t.isEmpty());
}

// emptyTable is refused on a handle that is open and is allowed on one that is not open but is set
// for exclusive use.
TEST(TableWrite, EmptyTableNeedsAClosedTable) {
    TempDir dir;
    ScratchSession s(dir);
    Table::createTable(s.session, "data", "T.DB", kStationFields);
    Table writer(s.session, "data", "T.DB");
    writer.open();
    addStation(writer, "A", "one", 1, 1);
    EXPECT_THROW(writer.emptyTable(), DbError);  // open

    // A reader elsewhere does not stop it: it sees the empty table at its next look.
    Table other(s.session, "data", "T.DB");
    // The other handle is never opened; setting it to exclusive first is what lets emptyTable run.
    other.setExclusive(true);
    other.emptyTable();
    other.setExclusive(false);
    // The writer has not been reopened, yet it sees the table empty.
    EXPECT_TRUE(writer.isEmpty());
    EXPECT_EQ(readWithPxlib(dir / "T.DB").numRecords, 0);
}

// A second operator must be able to read what the first wrote: new tables (and their index
// files) get the permissions the umask leaves, rewritten ones keep theirs.
TEST(TableWrite, NewTablesFollowTheUmaskAndRewrittenOnesKeepTheirMode) {
    const struct {
        mode_t umask;
        fs::perms created;
    } cases[] = {{022, fs::perms(0644)}, {002, fs::perms(0664)}, {077, fs::perms(0600)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        TempDir dir;
        ScratchSession s(dir);
        const mode_t old = ::umask(c.umask);
        // With these extra arguments createTable also writes K.PX, whose mode is checked below as
        // well.
        Table::createTable(s.session, "data", "K.DB",
                           {{"Num", FieldType::Short}, {"Name", FieldType::Alpha, 10}}, 1251, 1);
        ::umask(old);
        EXPECT_EQ(fs::status(dir / "K.DB").permissions() & fs::perms::all, c.created);
        EXPECT_EQ(fs::status(dir / "K.PX").permissions() & fs::perms::all, c.created);
        // The mode is changed after creation; the post that follows must keep 0640 and not reapply
        // the umask.
        fs::permissions(dir / "K.DB", fs::perms(0640));
        Table t(s.session, "data", "K.DB");
        t.open();
        t.append();
        t.setInteger("Num", 1);
        t.post();
        EXPECT_EQ(fs::status(dir / "K.DB").permissions() & fs::perms::all, fs::perms(0640));
    }
}

namespace {

// Returns file names only. Directory order is unspecified, which does not matter because callers
// compare against an empty or one-element list.
std::vector<std::string> lockFiles(const TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".lock") out.push_back(e.path().filename().string());
    return out;
}

}  // namespace

// A second exclusive handle in the same process is refused while the first holds the lock, and a
// forked process is refused too, which shows the lock lives in the file system and not in process
// memory.
TEST(TableLock, ExclusiveUseKeepsOtherExclusiveUsersOutAcrossHandlesAndProcesses) {
    TempDir dir;
    ScratchSession s(dir);
    Table::createTable(s.session, "data", "T.DB", kStationFields);
    Table excl(s.session, "data", "T.DB");
    excl.setExclusive(true);
    excl.open();
    addStation(excl, "A", "one", 1, 1);  // its own writes go through the lock it holds

    Table second(s.session, "data", "T.DB");
    second.setExclusive(true);
    try {
        second.open();
        ADD_FAILURE() << "opened for exclusive use twice";
    } catch (const DbError& e) {
        // The message must say "exclusive use" and give the lock file's full path.
        EXPECT_NE(std::string(e.what()).find("exclusive use"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(dir / "T.DB.lock"), std::string::npos) << e.what();
    }
    // Emptying through the second handle is refused as well while excl holds the lock.
    EXPECT_THROW(second.emptyTable(), DbError);

    // Another process of ours sees the same lock.
    const std::string result = dbtest::runInChild([&dir] {
        // The child builds its own Session over the same folder, so it shares nothing with the
        // parent but the files.
        db::Session other(dir / "session.ini");
        other.addStandardAlias("d", dir.str(), "Paradox");
        Table t(other, "d", "T.DB");
        t.setExclusive(true);
        try {
            t.open();
            return std::string("opened for exclusive use although another process has it");
        } catch (const DbError&) {
        }
        Table reader(other, "d", "T.DB");
        reader.open();  // reading needs no lock
        return reader.recordCount() == 1 ? std::string() : std::string("the reader saw no record");
    });
    EXPECT_EQ(result, "");

    Table reader(s.session, "data", "T.DB");
    reader.open();
    EXPECT_EQ(reader.recordCount(), 1);
    // Closing the exclusive handle frees the lock, so second now opens, and once it closes no lock
    // file remains.
    excl.close();
    second.open();  // free again
    second.close();
    EXPECT_EQ(lockFiles(dir), std::vector<std::string>{});
}

// Writers in several processes take turns: every record each of them adds is in the table.
TEST(TableLock, WritersOfSeveralProcessesLoseNoRecord) {
    TempDir dir;
    {
        ScratchSession s(dir);
        // The table is created before the fork, and the session goes out of scope first, so each
        // child starts from the same finished file.
        Table::createTable(s.session, "data", "T.DB", kStationFields);
    }
    constexpr int kWriters = 3, kRecords = 15;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // Each child opens its own session and handle and adds kRecords records tagged with its
        // writer number.
        const pid_t child = fork();
        if (child == 0) {
            int code = 0;
            try {
                db::Session session(dir / "session.ini");
                session.addStandardAlias("d", dir.str(), "Paradox");
                // Without patience a child that met a held lock would fail with Busy instead of
                // waiting for its turn.
                session.setLockPatience(db::Session::kWaitingPatience);  // as the command line does
                Table t(session, "d", "T.DB");
                t.open();
                for (int i = 0; i < kRecords; ++i) addStation(t, std::to_string(w), std::to_string(i), w, i);
            } catch (const DbError&) {
                code = 1;
            }
            // _exit skips atexit handlers and static destructors inherited from the test process.
            // Exit code 1 means a DbError; any other exception ends the child abnormally, which
            // fails the WIFEXITED check.
            _exit(code);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 3 writers × 15 records = 45; a lost write would show as fewer.
    EXPECT_EQ(readWithPxlib(dir / "T.DB").numRecords, kWriters * kRecords);
    EXPECT_EQ(lockFiles(dir), std::vector<std::string>{});
}

namespace {

// Another process holding a table's lock file (as a writer at work does) until let go.
class LockHolder {
public:
    // Forks a child that creates the lock file, takes flock LOCK_EX on it and reports 'y' or 'n'
    // through the held pipe. The child then blocks on m_release until the parent writes to it, and
    // finally unlinks the file and exits. The constructor waits for that report, so held() is true
    // only once the lock is really taken. If a pipe cannot be made, m_child stays -1 and held()
    // false.
    explicit LockHolder(const std::string& lockFile) {
        int held[2];
        if (::pipe(held) != 0 || ::pipe(m_release) != 0) return;
        m_child = ::fork();
        if (m_child == 0) {
            const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CREAT, 0666);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            if (::write(held[1], &ok, 1) != 1) _exit(2);
            char c = 0;
            // A byte from letGo, or end of file on the pipe, lets the child go on.
            if (::read(m_release[0], &c, 1) < 0) _exit(2);
            ::unlink(lockFile.c_str());  // as a holder lets go
            _exit(0);
        }
        char ok = 0;
        m_held = ::read(held[0], &ok, 1) == 1 && ok == 'y';
        ::close(held[0]);
        ::close(held[1]);
    }
    ~LockHolder() { letGo(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return m_held; }
    // Safe to call twice: m_child -1 makes it return at once, so the destructor after an explicit
    // letGo does nothing. If the write fails, the child is killed so waitpid cannot hang; after
    // waitpid returns, the child has exited, so its unlink of the lock file, when it ran, is done.
    void letGo() {
        if (m_child <= 0) return;
        if (::write(m_release[1], "x", 1) != 1) ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
        ::close(m_release[0]);
        ::close(m_release[1]);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    int m_release[2] = {-1, -1};
    bool m_held = false;
};

// The hook below captures nothing, so it reaches the current holder and the wait count through
// these two globals.
LockHolder* g_holder = nullptr;
int g_waits = 0;

}  // namespace

// A write finding the lock held by another: a session without patience (the windows, the browser
// view) says at once that the table is busy and names the lock file; one with patience (the
// command line) waits and writes once the holder lets go. So does opening a table beside the
// commit note of a writer at work.
TEST(TableLock, AHeldLockIsReportedAtOnceOrWaitedForWithPatience) {
    // lockedTable names the table whose lock the holder takes; run does the work that must meet
    // that lock.
    struct Case {
        const char* what;
        const char* lockedTable;
        std::function<void(db::Session&)> run;
    };
    const Case cases[] = {
        {"post", "T.DB",
         [](db::Session& session) {
             Table t(session, "data", "T.DB");
             t.open();
             addStation(t, "B", "two", 2, 2);
             t.close();
             t.open();
             // Reopening proves the post reached the file and did not just stay in the handle.
             if (t.recordCount() != 2) throw std::runtime_error("the record was not written");
         }},
        {"open beside a writer's commit note", "U.DB",
         [](db::Session& session) {
             Table t(session, "data", "T.DB");
             t.open();
             // After opening, no commit note may remain in the folder.
             if (!Table::pendingCommitNote(session.aliasPath("data")).empty())
                 throw std::runtime_error("the note is still there");
         }},
    };
    for (const Case& c : cases) {
        for (const bool patient : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (patient ? ", with patience" : ", without"));
            TempDir dir;
            ScratchSession s(dir);
            Table::createTable(s.session, "data", "T.DB", kStationFields);
            Table::createTable(s.session, "data", "U.DB", kStationFields);
            {
                Table t(s.session, "data", "T.DB");
                t.open();
                addStation(t, "A", "one", 1, 1);
            }
            // The writer at work renames its new U.DB into place once it lets go.
            if (std::string(c.lockedTable) == "U.DB")
                std::ofstream(dir / ".skorna-commit") << ".U.DB.new\tU.DB\n";
            // The lock file's path is the table's path with ".lock" appended, e.g. dir/T.DB.lock.
            const std::string lockFile = dir / (std::string(c.lockedTable) + ".lock");
            LockHolder holder(lockFile);
            // Without a held lock the case would prove nothing, so it stops here.
            ASSERT_TRUE(holder.held());
            g_holder = &holder;
            g_waits = 0;
            // The hook is called when a write starts to wait. Its first call lets the holder go,
            // so a patient session finds the lock free when it tries again. An impatient session
            // never waits, so g_waits stays 0.
            Table::setLockWaitHook([](const std::string&) {
                if (g_waits++ == 0) g_holder->letGo();
            });
            // Without this call the session keeps its default, which reports Busy at once.
            if (patient) s.session.setLockPatience(std::chrono::minutes(1));
            try {
                c.run(s.session);
                // Only a patient session may get here.
                EXPECT_TRUE(patient) << "written although the lock was held";
            } catch (const DbError& e) {
                EXPECT_FALSE(patient) << e.what();
                // The error's cause and file give the program the lock file to name without taking
                // the message apart.
                EXPECT_EQ(e.cause(), DbError::Cause::Busy) << e.what();
                EXPECT_EQ(e.file(), lockFile);
                EXPECT_NE(std::string(e.what()).find(lockFile), std::string::npos) << e.what();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            // Cleared before the holder goes out of scope, so the hook never reaches a destroyed
            // LockHolder.
            Table::setLockWaitHook(nullptr);
            EXPECT_EQ(g_waits > 0, patient);
        }
    }
}

// Reading, filtering and ordinary writes leave no lock file behind; only exclusive use keeps
// T.DB.lock, and only until close.
TEST(TableLock, ReadingLeavesNoLockFileAndWritingRemovesItsOwn) {
    TempDir dir;
    ScratchSession s(dir);
    Table::createTable(s.session, "data", "T.DB", kStationFields);
    EXPECT_EQ(lockFiles(dir), std::vector<std::string>{}) << "after creating";
    Table t(s.session, "data", "T.DB");
    t.open();
    t.setFilter("NKr=1");
    t.first();
    EXPECT_EQ(lockFiles(dir), std::vector<std::string>{}) << "while reading";
    addStation(t, "A", "one", 1, 1);
    t.edit();
    t.setText("NameSt", "two");
    t.post();
    t.remove();
    EXPECT_EQ(lockFiles(dir), std::vector<std::string>{}) << "after writing";
    t.close();
    Table excl(s.session, "data", "T.DB");
    excl.setExclusive(true);
    excl.open();
    EXPECT_EQ(lockFiles(dir), std::vector<std::string>{"T.DB.lock"}) << "in exclusive use";
    excl.close();
    EXPECT_EQ(lockFiles(dir), std::vector<std::string>{}) << "after exclusive use";
}

// What an ordinary user (nobody when the tests run as root) can do with tables that are not
// theirs: a lock file left by someone else never stands in the way, and a folder they may only
// read is viewed in full, while a change is refused as such and changes nothing.
TEST(TableLock, AnotherUsersLockFileAndReadOnlyFolders) {
    struct Case {
        const char* name;
        fs::perms folder;
        bool strangersLock;  // a lock file of another user, readable only, lies beside the table
        bool mayWrite;
    };
    const Case cases[] = {
        {"writable folder, foreign lock file", fs::perms(0777), true, true},
        {"read-only folder", fs::perms(0555), false, false},
        {"read-only folder, foreign lock file", fs::perms(0555), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            ScratchSession s(dir);
            Table::createTable(s.session, "data", "T.DB", kStationFields);
            Table t(s.session, "data", "T.DB");
            t.open();
            addStation(t, "A", "one", 1, 1);
        }
        // The table file is writable for everyone, so only the folder's mode and the lock file
        // decide whether a change is allowed.
        fs::permissions(dir / "T.DB", fs::perms(0666));
        if (c.strangersLock) {
            // An empty lock file that the ordinary user cannot open for writing.
            std::ofstream(dir / "T.DB.lock") << "";
            fs::permissions(dir / "T.DB.lock", fs::perms(0444));
        }
        fs::permissions(dir.path(), c.folder);
        const std::string result = dbtest::runAsOrdinaryUser([&dir, &c]() -> std::string {
            db::Session session(dir / "session.ini");
            session.addStandardAlias("data", dir.str(), "Paradox");
            Table t(session, "data", "T.DB");
            t.open();
            if (t.recordCount() != 1 || t.asString("KodKr") != "A") return "the table does not read";
            try {
                // In the writable folder this must succeed although a lock file the user cannot
                // write lies beside the table.
                addStation(t, "B", "two", 2, 2);
                if (!c.mayWrite) return "a record was added in a read-only folder";
            } catch (const DbError& e) {
                if (c.mayWrite) return std::string("adding failed: ") + e.what();
                // The refusal must be flagged readOnly and name the folder, so the user learns
                // where the permission is lacking.
                if (!e.readOnly() || std::string(e.what()).find(dir.str()) == std::string::npos)
                    return std::string("the refusal does not say read-only and name the folder: ") + e.what();
                // Drops the append the refused post left pending, so close finds no half-made
                // record.
                t.cancel();
            }
            t.close();
            Table excl(session, "data", "T.DB");
            excl.setExclusive(true);
            try {
                // In the writable folder this empties the table, including the B just added.
                excl.emptyTable();
                if (!c.mayWrite) return "emptied in a read-only folder";
            } catch (const DbError& e) {
                if (c.mayWrite) return std::string("emptying failed: ") + e.what();
                if (!e.readOnly()) return std::string("the refusal does not say read-only: ") + e.what();
            }
            return {};
        });
        EXPECT_EQ(result, "");
        fs::permissions(dir.path(), fs::perms(0700));
        const RawView v = readWithPxlib(dir / "T.DB");
        // A table that could be written ends with 0 records after the emptying; in a read-only
        // folder it still holds its 1.
        EXPECT_EQ(v.numRecords, c.mayWrite ? 0 : 1);
        // In the writable folder the foreign lock file is gone after use; a read-only folder keeps
        // it, since it cannot be removed there.
        EXPECT_EQ(fs::exists(dir / "T.DB.lock"), c.strangersLock && !c.mayWrite);
    }
}

// The reader sees the writer's records without reopening, and when both append, neither record
// overwrites the other.
TEST(TableRead, ChangesByAnotherHandleAreSeen) {
    TempDir dir;
    ScratchSession s(dir);
    Table::createTable(s.session, "data", "T.DB", kStationFields);
    Table reader(s.session, "data", "T.DB");
    reader.open();
    Table writer(s.session, "data", "T.DB");
    writer.open();
    addStation(writer, "A", "one", 1, 1);
    addStation(writer, "B", "two", 2, 2);
    EXPECT_EQ(reader.recordCount(), 2);
    reader.last();
    EXPECT_EQ(reader.asString("KodKr"), "B");

    // Both append: neither loses the other's record.
    addStation(reader, "C", "three", 3, 3);
    addStation(writer, "D", "four", 4, 4);
    EXPECT_EQ(reader.recordCount(), 4);
    reader.first();
    std::string kods;
    // The order ABCD means every append went after everything already in the file, whichever
    // handle made it.
    for (; !reader.eof(); reader.next()) kods += reader.asString("KodKr");
    EXPECT_EQ(kods, "ABCD");
}

TEST(TableErrors, NameTheTableAndTheProblem) {
    TempDir dir;
    ScratchSession s(dir);
    Table::createTable(s.session, "data", "GOOD.DB", kStationFields);
    {
        Table g(s.session, "data", "GOOD.DB");
        g.open();
        addStation(g, "A", "one", 1, 1);
    }
    std::string good;
    {
        std::ifstream in(dir / "GOOD.DB", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    };
    // Damaged files of several kinds: empty, cut in half, only the first 100 bytes, one field size
    // broken, a record count broken, and plain text.
    write("EMPTY.DB", "");
    write("TRUNC.DB", good.substr(0, good.size() / 2));
    write("HEAD.DB", good.substr(0, 100));
    std::string badFields = good;
    badFields[0x78 + 1] = 99;  // size of the first field no longer adds up
    write("FIELDS.DB", badFields);
    std::string badCount = good;
    badCount[6] = '\x7f';
    badCount[8] = '\x7f';  // millions of records in one block
    write("COUNT.DB", badCount);
    write("TEXT.DB", std::string(4096, 'x'));

    const struct {
        const char* alias;
        const char* table;
        const char* expected;
    } cases[] = {
        {"data", "MISSING.DB", "does not exist"},
        {"nowhere", "GOOD.DB", "Alias nowhere does not exist"},
        {"data", "EMPTY.DB", "truncated"},
        {"data", "TRUNC.DB", "truncated"},
        {"data", "HEAD.DB", "truncated"},
        {"data", "FIELDS.DB", "field list"},
        {"data", "COUNT.DB", "record count"},
        {"data", "TEXT.DB", "not a Paradox"},
    };
    // Opening each one must fail with a message holding the expected phrase and, for the "data"
    // alias, the table's name, and must leave the handle inactive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Table t(s.session, c.alias, c.table);
        try {
            t.open();
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            // For the unknown alias the message concerns the alias, so the table name is not
            // required there.
            if (std::string(c.alias) == "data") {
                EXPECT_NE(what.find(c.table), std::string::npos) << what;
            }
        }
        EXPECT_FALSE(t.active());
    }
    Table g(s.session, "data", "GOOD.DB");
    g.open();
    try {
        (void)g.asString("Nope");
        ADD_FAILURE();
    } catch (const DbError& e) {
        // The whole message is fixed: table, alias and the field name as asked for.
        EXPECT_STREQ(e.what(), "Table GOOD.DB (alias data): no field named 'Nope'");
    }
}

TEST(TableErrors, DamagedBytesReadOrFailWithTheTablesError) {
    // Every single-byte change of a small table either reads every row or fails with an error
    // that names the table, leaving it closed.
    TempDir dir;
    ScratchSession s(dir);
    std::string good;
    {
        std::ifstream in(std::string(SKORNA_PARADOX_FIXTURES) + "/AREACODE.DB", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // 26 chosen offsets, each set to 4 values, make 104 damaged copies.
    const std::size_t positions[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 0x0C, 0x0E, 0x10, 0x21, 0x39, 0x78, 0x79, 0x7b,
                                     0x800, 0x801, 0x802, 0x804, 0x805, 0xC00, 0x1000, 0x1001, 0x1004};
    int read = 0, failed = 0;
    for (std::size_t pos : positions) {
        for (unsigned char value : {0x00, 0x01, 0x7f, 0xff}) {
            SCOPED_TRACE("byte " + std::to_string(pos) + " = " + std::to_string(value));
            std::string bytes = good;
            bytes[pos] = static_cast<char>(value);
            // The same X.DB is overwritten for each variant and read through a new handle.
            std::ofstream(dir / "X.DB", std::ios::binary) << bytes;
            Table t(s.session, "data", "X.DB");
            bool opened = false;
            try {
                t.open();
                opened = true;
                // Reads every row, so damage that surfaces only while reading rows is caught as
                // well.
                for (t.first(); !t.eof(); t.next()) (void)t.asString(0);
                EXPECT_TRUE(t.active());
                ++read;
            } catch (const DbError& e) {
                EXPECT_NE(std::string(e.what()).find("X.DB"), std::string::npos) << e.what();
                // A failure while reading rows may leave the handle open; only a failure in open
                // must leave it inactive.
                if (!opened) {
                    EXPECT_FALSE(t.active());
                }
                ++failed;
            }
        }
    }
    // Both outcomes occur: some bytes do not matter, others are refused.
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
}

TEST(TablePassword, ProtectedTableNeedsThePassword) {
    TempDir dir;
    ScratchSession s(dir);
    // makeImage gives the field layout with no records; the checksum set next marks the image as
    // protected.
    db::TableImage image = db::makeImage({{"Kod", FieldType::Alpha, 1}, {"Num", FieldType::Short}}, "P.DB");
    image.encryption = db::passwordChecksum("480317");
    db::writeTable(dir / "P.DB", "P.DB", image, "480317");

    Table t(s.session, "data", "P.DB");
    // Without any password the open fails with a message naming P.DB and saying "password".
    try {
        t.open();
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("P.DB"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos);
    }
    // Passwords add up in the session: the wrong one alone still fails, and once the right one is
    // added beside it the open succeeds.
    s.session.addPassword("wrong");
    EXPECT_THROW(t.open(), DbError);
    s.session.addPassword("480317");
    t.open();
    t.append();
    t.setText("Kod", "T");
    t.setInteger("Num", 7);
    t.post();
    t.close();
    t.open();
    EXPECT_EQ(t.asString("Kod"), "T");
    // Rewriting the table through the handle keeps its protection unchanged.
    EXPECT_EQ(db::readTable(dir / "P.DB", "P.DB", {"480317"}).encryption, image.encryption);
}

TEST(TablePassword, DamagedProtectedTableFailsWithAMessage) {
    // The block heads of a protected table are encrypted, so only the reader's budget of reads and
    // seeks keeps a damaged chain from looping, and only its own record of pxlib's memory survives
    // pxlib freeing the field list twice when it refuses such a file.
    TempDir dir;
    ScratchSession s(dir);
    s.session.addPassword("480317");
    db::TableImage image = db::makeImage({{"Kod", FieldType::Alpha, 1}, {"Num", FieldType::Short}}, "P.DB");
    image.encryption = db::passwordChecksum("480317");
    for (int i = 0; i < 3; ++i) {
        // Each record starts as zeros of recordSize bytes, and then Num is set to 1, 2 and 3.
        std::string record(static_cast<std::size_t>(image.recordSize), '\0');
        db::encodeInteger(image.fields[1], record, i + 1, "P.DB");
        image.records.push_back(record);
    }
    db::writeTable(dir / "P.DB", "P.DB", image, "480317");
    std::string good;
    {
        std::ifstream in(dir / "P.DB", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A little-endian 16-bit value from bytes 2 and 3, e.g. 0x00 and 0x08 give 0x0800 = 2048; the
    // data block starts at this offset.
    const std::size_t headerSize = static_cast<unsigned char>(good[2]) | (static_cast<unsigned char>(good[3]) << 8);

    std::vector<std::string> damaged;
    std::string shifted = good;  // the data block moved by one byte: its head decrypts to garbage
    shifted.insert(headerSize - 1, 1, '\x16');
    damaged.push_back(shifted);
    // Four bytes at the start of the data block, each set to four values, plus the shifted copy:
    // 17 damaged files.
    for (std::size_t pos : {headerSize, headerSize + 1, headerSize + 4, headerSize + 5})
        for (unsigned char value : {0x00, 0x01, 0x7f, 0xff}) {
            std::string bytes = good;
            bytes[pos] = static_cast<char>(value);
            damaged.push_back(bytes);
        }
    int refused = 0;
    for (const auto& bytes : damaged) {
        std::ofstream(dir / "P.DB", std::ios::binary | std::ios::trunc) << bytes;
        Table t(s.session, "data", "P.DB");
        try {
            t.open();
            // A variant may read through or fail; only failures are counted, and each must name
            // P.DB.
            for (t.first(); !t.eof(); t.next()) (void)t.asString(0);
        } catch (const DbError& e) {
            ++refused;
            EXPECT_NE(std::string(e.what()).find("P.DB"), std::string::npos) << e.what();
        }
    }
    EXPECT_GT(refused, 0);
    // The shifted table and the two fixtures must each fail with "damaged" when read directly
    // through readTable.
    for (const auto& [file, password] : {std::pair<std::string, std::string>{dir / "P.DB", "480317"},
                                         {std::string(SKORNA_HOSTILE_FIXTURES) + "/protected-wild-chain.DB", "skorna"},
                                         {std::string(SKORNA_HOSTILE_FIXTURES) + "/protected-seek-loop.DB", "skorna"}}) {
        SCOPED_TRACE(file);
        // dir/P.DB still holds the last damaged variant from the loop, so the shifted copy is
        // written back first; the fixtures are read where they lie.
        if (password == "480317") std::ofstream(file, std::ios::binary | std::ios::trunc) << shifted;
        try {
            (void)db::readTable(file, "P.DB", {password});
            ADD_FAILURE() << "read";
        } catch (const DbError& e) {
            EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
        }
    }
}

// pxlib writes some of its findings to standard error itself: they end up in the error of the read
// they concern, and nothing reaches the program's standard error.
TEST(TableRead, PxlibsOwnMessagesGoIntoTheErrorNotToStandardError) {
    TempDir dir;
    for (const char* name : {"protected-wild-chain.DB", "protected-seek-loop.DB"}) {
        SCOPED_TRACE(name);
        const std::string errFile = dir / "stderr.txt";
        // Flushes before swapping descriptor 2, so anything already buffered goes to the real
        // standard error and not into the file.
        std::fflush(stderr);
        // Keeps the original standard error so it can be put back with dup2 after the read.
        const int saved = ::dup(2);
        const int redirected = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(redirected, 0);
        ::dup2(redirected, 2);
        std::string message;
        try {
            (void)db::readTable(std::string(SKORNA_HOSTILE_FIXTURES) + "/" + name, name, {"skorna"});
        } catch (const DbError& e) {
            message = e.what();
        }
        // Flushes again before restoring, so pxlib output still in the buffer lands in the file
        // and counts against the check.
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        ::close(redirected);
        std::ifstream in(errFile);
        // Nothing may have reached descriptor 2 during the read.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
        EXPECT_NE(message.find("damaged"), std::string::npos) << message;
        // pxlib's own text must appear in the error, in parentheses after "pxlib:".
        EXPECT_NE(message.find("(pxlib: Number of records counted in blocks does not match"),
                  std::string::npos)
            << message;
    }
}

TEST(TableRead, TablesOfManyBlocksReadWhole) {
    // The reader bounds pxlib's reads per call by the number of blocks; sound tables of many blocks,
    // protected or not, stay well inside that bound.
    TempDir dir;
    db::TableImage image = db::makeImage(
        {{"Kod", FieldType::Alpha, 1}, {"Num", FieldType::Short}, {"Sost", FieldType::Alpha, 255}}, "M.DB");
    // 700 records, each Sost of a different length from 0 to 254 (i % 255), so the table spans
    // many blocks.
    for (int i = 0; i < 700; ++i) {
        std::string record(static_cast<std::size_t>(image.recordSize), '\0');
        db::encodeInteger(image.fields[1], record, i + 1, "M.DB");
        db::encodeText(image.fields[2], record, std::string(static_cast<std::size_t>(i % 255), 'x'), "M.DB");
        image.records.push_back(record);
    }
    db::writeTable(dir / "M.DB", "M.DB", image);
    image.encryption = db::passwordChecksum("480317");
    // The same records written again with a password, so both a plain and a protected table are
    // read.
    db::writeTable(dir / "P.DB", "P.DB", image, "480317");
    for (const char* name : {"M.DB", "P.DB"}) {
        SCOPED_TRACE(name);
        // The password list is given for both files; the plain M.DB is expected to read with it
        // too.
        const auto read = db::readTable(dir / name, name, {"480317"});
        ASSERT_EQ(read.records.size(), image.records.size());
        EXPECT_EQ(read.records.back(), image.records.back());
    }
}

namespace {

// Walks from first to eof and so leaves the cursor at the end of the table.
std::vector<std::string> names(Table& t) {
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next()) out.push_back(t.asString("NameSt"));
    return out;
}

}  // namespace

TEST(TableReplace, NewContentsAppearWholeInOneWrite) {
    TempDir dir;
    ScratchSession s(dir);
    Table::createTable(s.session, "data", "L.DB", kStationFields);
    Table writer(s.session, "data", "L.DB");
    writer.open();
    addStation(writer, "K1", "old1", 1, 1);
    addStation(writer, "K1", "old2", 1, 1);
    struct stat before {};
    ::stat((dir / "L.DB").c_str(), &before);

    Table reader(s.session, "data", "L.DB");
    reader.open();
    // From here rows are collected in memory, and the writer shows only them.
    writer.beginReplace();
    EXPECT_TRUE(writer.isEmpty());
    for (int i = 0; i < 300; ++i) addStation(writer, "K2", "new" + std::to_string(i), 2, i);
    EXPECT_EQ(writer.recordCount(), 300);
    EXPECT_EQ(writer.asString("NameSt"), "new299");
    EXPECT_EQ(writer.asInteger("N"), 302);  // numbered after the old records, never again the same
    // Nothing is written while collecting: the file is still the old one, for us and for pxlib.
    struct stat during {};
    ::stat((dir / "L.DB").c_str(), &during);
    // The same inode and mtime show that the file was neither replaced nor rewritten while rows
    // were collected.
    EXPECT_EQ(during.st_ino, before.st_ino);
    EXPECT_EQ(during.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(names(reader), (std::vector<std::string>{"old1", "old2"}));

    // After the commit the reader sees all 300 rows without reopening, and so does pxlib.
    writer.commitReplace();
    EXPECT_FALSE(writer.replacing());
    EXPECT_EQ(reader.recordCount(), 300);
    EXPECT_EQ(readWithPxlib(dir / "L.DB").numRecords, 300);
    reader.first();
    EXPECT_EQ(reader.asString("NameSt"), "new0");
    addStation(writer, "K3", "after", 3, 0);  // ordinary writes go on from the new contents
    EXPECT_EQ(readWithPxlib(dir / "L.DB").numRecords, 301);
}

TEST(TableReplace, CancelOrCloseLeavesTheFileAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Table&)> end;
    };
    // Three ways to leave a replacement unwritten: cancel, close, and cancel while an append is
    // still pending.
    const std::vector<Case> cases = {
        {"cancel", [](Table& t) { t.cancelReplace(); }},
        {"close", [](Table& t) { t.close(); }},
        {"cancel while a row is half made",
         [](Table& t) {
             t.append();
             t.setText("NameSt", "half");
             t.cancelReplace();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ScratchSession s(dir);
        Table::createTable(s.session, "data", "L.DB", kStationFields);
        Table t(s.session, "data", "L.DB");
        t.open();
        addStation(t, "K1", "old", 1, 1);
        t.beginReplace();
        addStation(t, "K1", "new", 1, 1);
        t.remove();  // removing a collected row touches no file either
        addStation(t, "K1", "new", 1, 1);
        c.end(t);
        EXPECT_FALSE(t.replacing());
        Table other(s.session, "data", "L.DB");
        other.open();
        EXPECT_EQ(names(other), std::vector<std::string>{"old"});
        // After close the handle is inactive. After cancel it stays open on the old rows, and a
        // commit is refused because no replacement is in progress.
        if (t.active()) {
            EXPECT_EQ(names(t), std::vector<std::string>{"old"});
            EXPECT_THROW(t.commitReplace(), DbError);  // nothing left to write
        }
    }
}

TEST(TableReplace, NewFilesFollowTheUmaskAndReplacementsKeepTheMode) {
    TempDir dir;
    ScratchSession s(dir);
    const mode_t oldMask = ::umask(027);
    Table::createTable(s.session, "data", "N.DB", kStationFields);
    ::umask(oldMask);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "N.DB").c_str(), &st), 0);
    // Created under umask 027 the table gets 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ::chmod((dir / "N.DB").c_str(), 0664);
    Table t(s.session, "data", "N.DB");
    t.open();
    t.beginReplace();
    addStation(t, "K1", "x", 1, 1);
    t.commitReplace();
    ASSERT_EQ(::stat((dir / "N.DB").c_str(), &st), 0);
    // The commit keeps the 0664 the file had, not the umask's 0640.
    EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST(TableReplace, UnfinishedFilesOfDeadWritersAreRemoved) {
    TempDir dir;
    const auto make = [&](const std::string& name) {
        std::ofstream(dir / name) << "partial";
        return dir / name;
    };
    // Hidden files named as a table plus a six-letter-and-digit suffix. The kept ones differ by no
    // suffix, a .txt name, a three-character suffix, no leading dot, or a '-' in the suffix.
    const std::string dead = make(".PstAllDist.DB.a1B2c3");
    const std::string deadIndex = make(".RU.PX.Zz9Yy8");
    const std::string live = make(".PodsAllDist.DB.q1w2e3");
    // Not unfinished tables: other hidden files, other suffixes, a table itself.
    const std::vector<std::string> kept = {make(".PstAllDist.DB"), make(".notes.txt.a1B2c3"),
                                           make(".X.DB.abc"), make("PstAllDist.DB.a1B2c3"),
                                           make(".X.DB.a1-2c3")};
    // A writer still at work holds its file locked.
    const int liveFd = ::open(live.c_str(), O_RDWR);
    // l_start and l_len stay 0, so the write lock covers the whole file; an OFD lock belongs to
    // this open file description.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(liveFd, F_OFD_SETLK, &fl), 0);

    // The locked file is skipped; only the two unlocked leftovers are removed, and their paths are
    // returned.
    EXPECT_EQ(db::removeStaleReplacements(dir.str()), (std::vector<std::string>{dead, deadIndex}));
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    for (const auto& k : kept) EXPECT_TRUE(std::filesystem::exists(k)) << k;
    ::close(liveFd);
    // Once the descriptor is closed its lock is gone, and the file counts as stale too.
    EXPECT_EQ(db::removeStaleReplacements(dir.str()), std::vector<std::string>{live});
}

TEST(TableReplace, AWriterKilledMidwayLeavesTheOldTableAndAFileTheNextStartRemoves) {
    TempDir dir;
    ScratchSession s(dir);
    Table::createTable(s.session, "data", "L.DB", kStationFields);
    {
        Table t(s.session, "data", "L.DB");
        t.open();
        addStation(t, "K1", "old", 1, 1);
    }
    // The child fills the disk (its file size limit) in the middle of writing the new table.
    const pid_t child = fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {
            4096, 4096
        };
        ::setrlimit(RLIMIT_FSIZE, &lim);
        int code = 3;
        try {
            db::Session other(dir / "session.ini");
            other.addStandardAlias("d", dir.str(), "Paradox");
            Table t(other, "d", "L.DB");
            t.open();
            t.beginReplace();
            for (int i = 0; i < 500; ++i) addStation(t, "K2", "new", 2, i);
            t.commitReplace();
            code = 1;  // written although the disk was full
        } catch (const DbError& e) {
            // Exit 0 only when the failure came as a DbError naming L.DB.
            code = std::string(e.what()).find("L.DB") != std::string::npos ? 0 : 2;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Table t(s.session, "data", "L.DB");
    t.open();
    // The old content is still there in full, so the failed commit never replaced the table.
    EXPECT_EQ(names(t), std::vector<std::string>{"old"});
    // The write that failed removed its unfinished file.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(e.path().filename().string().rfind(".L.DB.", 0) == 0) << e.path();
}
