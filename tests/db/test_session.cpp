/*
 * Tests how db::Session saves its configuration file. Each test writes a session.ini into a
 * TempDir, builds a Session over it, registers or deletes aliases, calls saveConfigFile and then
 * checks the bytes, the inode and mtime, the mode bits, the folder listing and a second Session
 * that reads the file back. readFile and writeFile move raw bytes without line-end translation, so
 * the CRLF cases compare exactly. stampOf folds inode and nanosecond mtime into one value, so both
 * a rename into place and an in-place rewrite show up as a change. The steps run in this order:
 * change the aliases, save, then check unsaved() and read the file back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "db/error.h"
#include "db/session.h"
#include "dbtestutil.h"

namespace fs = std::filesystem;
using dbtest::TempDir;

namespace {

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string, because
// the stream just fails.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Binary mode keeps "\r\n" as written. The temporary stream is flushed and closed at the end of
// the statement, before the Session reads the file.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Identifies one state of a file on disk. The inode changes when the file is replaced by a rename,
// and the mtime changes when it is rewritten in place. The defaulted == compares both fields.
struct FileStamp {
    ino_t ino = 0;
    long long mtimeNsec = 0;
    bool operator==(const FileStamp&) const = default;
};

// The result of stat is ignored. For a missing file st stays zero-initialized, so the "a new file"
// case compares against {0, 0}, and any file created later differs from that.
FileStamp stampOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Seconds and nanoseconds become one count, e.g. 5 s and 7 ns give 5000000007, so two writes
    // within the same second still differ.
    return {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// What the program does with the circuits' aliases at each start: delete and add again.
void reregister(db::Session& s, const std::string& name, const std::string& path) {
    // A DbError from deleteAlias is swallowed, so the add below runs whether or not the alias was
    // already there.
    try {
        s.deleteAlias(name);
    } catch (const db::DbError&) {
    }
    s.addStandardAlias(name, path, "Paradox");
}

}  // namespace

// session.ini is the administrator's file: a save keeps what it says wherever the aliases did
// not change, and touches the file not at all when nothing changed.
TEST(SessionFile, SavingKeepsTheAdministratorsFile) {
    // The file has CRLF line ends, ';' and '#' comment lines, an extra Note key, an upper-case
    // driver name and a "./veskK1/" path with a trailing slash; the cases check which of these
    // survive a save.
    const std::string adminFile =
        "; Tables of the district (edited by the administrator)\r\n"
        "[skorna]\r\n"
        "Path=data\r\n"
        "Driver=PARADOX\r\n"
        "Note=shared with the dispatch office\r\n"
        "\r\n"
        "# circuit K1\r\n"
        "[skornaK1]\r\n"
        "Path=./veskK1/\r\n"
        "Driver=Paradox\r\n";
    // before is the file written first, change runs on the session, after is the exact expected
    // content, and rewritten says whether the file's stamp must change.
    struct Case {
        const char* name;
        std::optional<std::string> before;  // nullopt: no file yet
        std::function<void(db::Session&, const std::string& dir)> change;
        std::string after;
        bool rewritten;
    };
    const Case cases[] = {
        {"the same aliases registered again", adminFile,
         [](db::Session& s, const std::string& dir) {
             // dir + "/veskK1" and dir + "/data/" resolve to the same folders as the stored
             // "./veskK1/" and "data", so this case expects the file left byte for byte and not
             // touched at all.
             reregister(s, "skornaK1", dir + "/veskK1");
             reregister(s, "skorna", dir + "/data/");
         },
         adminFile, false},
        {"one path changed", adminFile,
         [](db::Session& s, const std::string& dir) { reregister(s, "skornaK1", dir + "/VESKK1"); },
         "; Tables of the district (edited by the "
         "administrator)\r\n[skorna]\r\nPath=data\r\nDriver=PARADOX\r\n"
         "Note=shared with the dispatch office\r\n\r\n# circuit "
         "K1\r\n[skornaK1]\r\nPath=VESKK1\r\nDriver=Paradox\r\n",
         true},
        {"one alias deleted, one added outside", adminFile,
         [](db::Session& s, const std::string&) {
             // The name is given in different letter case from the file's [skornaK1], yet the
             // section goes. The expected text keeps the "# circuit K1" line that stood before it,
             // and the new alias follows after a blank line with CRLF ends.
             s.deleteAlias("SKORNAk1");
             // The path lies outside the config's folder, so it is stored as given, absolute,
             // while paths under the folder are stored relative to it.
             s.addStandardAlias("skornaK2", "/srv/other/veskK2", "Paradox");
         },
         "; Tables of the district (edited by the "
         "administrator)\r\n[skorna]\r\nPath=data\r\nDriver=PARADOX\r\n"
         "Note=shared with the dispatch office\r\n\r\n# circuit "
         "K1\r\n\r\n[skornaK2]\r\nPath=/srv/other/veskK2\r\n"
         "Driver=Paradox\r\n",
         true},
        {"a last line without its line end", std::string("[skorna]\nPath=data"),
         [](db::Session& s, const std::string& dir) { reregister(s, "skorna", dir + "/data"); },
         "[skorna]\nPath=data", false},
        {"a section without a path gets one", std::string("[skorna]\nDriver=Paradox\n"),
         [](db::Session& s, const std::string& dir) { reregister(s, "skorna", dir + "/tables"); },
         "[skorna]\nDriver=Paradox\nPath=tables\n", true},
        {"settings before any alias", std::string("Version=7\n[skorna]\nPath=data\n"),
         [](db::Session& s, const std::string& dir) { reregister(s, "skornaK1", dir + "/veskK1"); },
         "Version=7\n[skorna]\nPath=data\n\n[skornaK1]\nPath=veskK1\nDriver=Paradox\n", true},
        {"a new file", std::nullopt,
         [](db::Session& s, const std::string& dir) {
             // Without an existing file the new one gets LF line ends and a path relative to the
             // folder of session.ini.
             s.addStandardAlias("skorna", dir + "/data", "Paradox");
         },
         "[skorna]\nPath=data\nDriver=Paradox\n", true},
    };
    // Each case gets a fresh TempDir, so no file or alias carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string config = dir / "session.ini";
        if (c.before) writeFile(config, *c.before);
        // Taken before the Session exists, so any write made by the constructor or by the save
        // counts as a rewrite.
        const FileStamp before = stampOf(config);
        db::Session s(config);
        c.change(s, dir.str());
        s.saveConfigFile();
        EXPECT_EQ(readFile(config), c.after);
        // An unchanged stamp proves that no write happened, not just that the same bytes were
        // written back.
        EXPECT_EQ(stampOf(config) != before, c.rewritten);
        // After a save, unsaved() is false whether the file was rewritten or left untouched.
        EXPECT_FALSE(s.unsaved());
        // What was saved reads back as the same aliases.
        db::Session again(config);
        // Both sides get lexically_normal and a trailing separator, so "data/" and "data" or
        // "./veskK1/" and "veskK1" compare equal.
        for (const auto& a : s.aliases())
            EXPECT_EQ(fs::path(again.aliasPath(a.name)) / "", fs::path(a.path).lexically_normal() / "");
        // Nothing of the temporary file is left.
        int files = 0;
        // Exactly one entry means session.ini is the only thing in the folder.
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
        EXPECT_EQ(files, 1);
    }
}

// New files get 0666 with the umask bits cleared, e.g. 027 gives 0640. A file that already exists
// keeps its mode, even 0664 under umask 077, which would otherwise give 0600.
TEST(SessionFile, NewFilesFollowTheUmaskAndRewrittenOnesKeepTheirMode) {
    struct Case {
        mode_t umask;
        std::optional<fs::perms> existing;
        fs::perms expected;
    } cases[] = {
        {022, std::nullopt, fs::perms(0644)},    {002, std::nullopt, fs::perms(0664)},
        {027, std::nullopt, fs::perms(0640)},    {077, fs::perms(0664), fs::perms(0664)},
        {022, fs::perms(0600), fs::perms(0600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        TempDir dir;
        const std::string config = dir / "session.ini";
        if (c.existing) {
            writeFile(config, "; kept\n");
            fs::permissions(config, *c.existing);
        }
        // The umask stays in force over the constructor and the save, where the file is created,
        // and is restored right after, so later tests are not affected.
        const mode_t old = ::umask(c.umask);
        db::Session s(config);
        s.addStandardAlias("skorna", "/srv/data", "Paradox");
        s.saveConfigFile();
        ::umask(old);
        // Masking with perms::all drops the bits outside rwx for owner, group and others before
        // comparing.
        EXPECT_EQ(fs::status(config).permissions() & fs::perms::all, c.expected);
    }
}

// An ordinary user of a shared installation: the aliases the program registers cannot be saved;
// they serve the run from memory, across the session's restart, and the file stays as it was.
TEST(SessionFile, AliasesThatCannotBeSavedLiveOnInMemory) {
    // A 0555 folder forbids creating any new file beside session.ini; a 0444 file in a 0777 folder
    // forbids writing the file itself.
    const struct {
        const char* name;
        fs::perms folder, file;
    } cases[] = {
        {"read-only folder", fs::perms(0555), fs::perms(0644)},
        {"writable folder, another user's file", fs::perms(0777), fs::perms(0444)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string config = dir / "session.ini";
        const std::string text = "; admin\n[skorna]\nPath=data\nDriver=Paradox\n";
        writeFile(config, text);
        fs::permissions(config, c.file);
        fs::permissions(dir.path(), c.folder);
        // The lambda runs as another user and reports through its return value; an empty string
        // means every step held, and otherwise the string names the step that went wrong.
        const std::string result = dbtest::runAsOrdinaryUser([&]() -> std::string {
            db::Session s(config);
            s.addStandardAlias("skornaK1", dir / "veskK1", "Paradox");
            s.saveConfigFile();
            // The save failed, so the session must keep reporting unsaved changes.
            if (!s.unsaved()) return "the session says it saved";
            // Closing and opening again must keep the alias held only in memory.
            s.close();
            s.open();
            if (!s.hasAlias("skornaK1")) return "the alias is gone after the session's restart";
            // The relative "data" from the file still resolves against the folder of session.ini.
            if (s.aliasPath("skorna") != dir / "data") return "the configured alias changed";
            return {};
        });
        EXPECT_EQ(result, "");
        // Gives the folder back to its owner so the read and the listing below can run.
        fs::permissions(dir.path(), fs::perms(0700));
        // The failed save left the administrator's text unchanged, byte for byte.
        EXPECT_EQ(readFile(config), text);
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
        EXPECT_EQ(files, 1);
    }
}

// An administrator keeps the file elsewhere and links it into the installation: the link stays.
TEST(SessionFile, ALinkedFileStaysLinked) {
    // The link's target "etc/session.ini" is relative to the link's own folder. A save that
    // renamed a new file onto the link path would turn session.ini into a regular file; the test
    // requires the write to land in the target instead.
    TempDir dir;
    fs::create_directory(dir.path() / "etc");
    writeFile(dir / "etc/session.ini", "; kept\n[skorna]\nPath=/srv/tables\n");
    fs::create_symlink("etc/session.ini", dir.path() / "session.ini");
    db::Session s(dir / "session.ini");
    s.addStandardAlias("skornaK1", "/srv/veskK1", "Paradox");
    s.saveConfigFile();
    EXPECT_TRUE(fs::is_symlink(dir.path() / "session.ini"));
    // The new alias is appended after a blank line with LF ends and keeps its absolute path, since
    // /srv lies outside the config's folder.
    EXPECT_EQ(readFile(dir / "etc/session.ini"),
              "; kept\n[skorna]\nPath=/srv/tables\n\n[skornaK1]\nPath=/srv/veskK1\nDriver=Paradox\n");
}
