/*
 * Exercises start-up: finding and checking the settings file, choosing the installation folder
 * from ranked sources, turning start-up exceptions into user-facing text, checking the data alias
 * and its tables, and the per-user single-instance lock. Permission cases run through
 * dbtest::runAsOrdinaryUser. Each such lambda returns an empty string on success, or a description
 * of what went wrong, and the parent compares that with empty. Environment changes are undone by
 * EnvScope when the scope ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "../db/dbtestutil.h"
#include "db/error.h"
#include "db/session.h"
#include "site/settings.h"
#include "site/singleinstance.h"
#include "site/startup.h"

namespace fs = std::filesystem;
using dbtest::TempDir;

namespace {

// Binary mode writes the "\r\n" line ends of the settings cases unchanged.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for the scope.
class EnvScope {
public:
    // Saves the current value, if there is one, before overriding it. A null value unsets the
    // variable for the scope.
    EnvScope(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable when it was absent before, so "set to
    // empty" and "unset" stay distinct.
    ~EnvScope() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    // Holds no value when the variable was unset at construction, and an empty string when it was
    // set but empty.
    std::optional<std::string> m_old;
};

}  // namespace

// The settings file is found like every other file of a copied installation, and one that is
// there but cannot be read stops the start instead of reading as railway 0 and district 0 (from
// which every generated list would be rebuilt empty).
TEST(SettingsFile, FoundInAnyLetterCaseAndUnreadableOnesAreErrors) {
    TempDir dir;
    const std::string programDir = dir.str() + "/";
    // With no file present, the lower-case name is returned.
    EXPECT_EQ(site::settingsPath(programDir), dir / "option.ini");  // none yet: the usual name
    writeFile(dir / "OPTION.INI", "[MAIN]\r\nNDOR=4\r\nNDIST=9\r\n");
    // Once an upper-case file exists it is the one returned, and its contents are read as the
    // settings.
    ASSERT_EQ(site::settingsPath(programDir), dir / "OPTION.INI");
    EXPECT_EQ(site::readSettings(site::settingsPath(programDir)).NDist, 9);
    EXPECT_TRUE(site::holdsInstallation(dir.str()));

    // Each case builds a different unusable file under the same name, each in its own temporary
    // folder.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } bad[] = {
        {"over 1 MiB",
         [](const std::string& p) { writeFile(p, "[main]\nNDor=4\n" + std::string(1024 * 1024, ';')); }},
        {"a directory", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string path = d / "option.ini";
        c.make(path);
        // Reading must throw a SettingsError that names the path. Returning normally reaches
        // ADD_FAILURE.
        try {
            site::readSettings(path);
            ADD_FAILURE() << "read";
        } catch (const site::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        // Writing would lose what the file holds: refused as well.
        EXPECT_THROW(site::writeSettings(path, {1, 2}), std::runtime_error);
    }
    // Unreadable for an ordinary user.
    TempDir d;
    // The folder is opened to others so the ordinary user can reach the file. The file itself is
    // owner-only and, through chown, owned by root.
    fs::permissions(d.path(), fs::perms(0755));
    writeFile(d / "option.ini", "[main]\nNDor=4\n");
    fs::permissions(d / "option.ini", fs::perms(0600));
    ::chown((d / "option.ini").c_str(), 0, 0);
    const std::string result = dbtest::runAsOrdinaryUser([&]() -> std::string {
        // When the file is still readable, for example because chown could not change the owner,
        // the case cannot be shown and counts as passed.
        if (::access((d / "option.ini").c_str(), R_OK) == 0) return {};  // not testable for this user
        try {
            site::readSettings(d / "option.ini");
            return "an unreadable settings file read as defaults";
        } catch (const site::SettingsError& e) {
            return std::string(e.what()).find("option.ini") == std::string::npos ? "the file is not named"
                                                                                 : "";
        }
    });
    // An empty result means the read threw a SettingsError whose text names option.ini.
    EXPECT_EQ(result, "");
}

TEST(SettingsFile, ReadOnlyInstallationRefusesToWriteThem) {
    TempDir dir;
    writeFile(dir / "option.ini", "[main]\r\nNDor=1\r\n");
    fs::permissions(dir / "option.ini", fs::perms(0644));
    // The folder becomes read-only while the file stays writable by its owner, so any refusal must
    // come from the folder.
    fs::permissions(dir.path(), fs::perms(0555));
    const std::string result = dbtest::runAsOrdinaryUser([&]() -> std::string {
        try {
            site::writeSettings(dir / "option.ini", {3, 4});
            return "written";
        } catch (const std::runtime_error& e) {
            // The message must carry the expected read-only wording. Any other error text is
            // returned so that the failure shows it.
            return std::string(e.what()).find("лише для читання") == std::string::npos ? e.what() : "";
        }
    });
    // Write permission is restored before the checks so the temporary folder can be removed. The
    // reread then shows the file still holds NDor=1.
    fs::permissions(dir.path(), fs::perms(0700));
    EXPECT_EQ(result, "");
    EXPECT_EQ(site::readSettings(dir / "option.ini").NDor, 1);
}

TEST(Installation, FoundFromTheOptionThenEnvironmentThenLastStartThenProgramFolder) {
    TempDir root;
    // Four folders hold an option.ini, "empty" has none, and "none" is never created.
    for (const char* name : {"opt", "env", "last", "prog", "empty"}) fs::create_directory(root.path() / name);
    for (const char* name : {"opt", "env", "last", "prog"})
        writeFile(root / (std::string(name) + "/option.ini"), "");
    const std::string r = root.str() + "/";
    const auto dir = [&](const char* name) { return r + name + "/"; };
    struct Case {
        const char* name;
        site::InstallationCandidates in;
        std::string dir, source;
        bool error;
    };
    // Candidates come in the order option, environment, remembered, program folder, and the first
    // one holding option.ini wins, with a trailing slash added. An explicit option that fails
    // stops with an error naming option.ini, while a stale environment or remembered folder is
    // passed over. With nothing usable, the result is empty with no error.
    const Case cases[] = {
        {"--dir wins", {r + "opt", r + "env", r + "last", r + "prog"}, dir("opt"), "--dir", false},
        {"--dir without option.ini stops", {r + "empty", r + "env", r + "last", r + "prog"}, "", "", true},
        {"--dir that does not exist stops", {r + "none", {}, {}, r + "prog"}, "", "", true},
        {"environment", {{}, r + "env", r + "last", r + "prog"}, dir("env"), "SKORNA_DIR", false},
        {"a stale environment is passed over",
         {{}, r + "empty", r + "last", r + "prog"},
         dir("last"),
         "remembered",
         false},
        {"the last start", {{}, {}, r + "last/", r + "prog"}, dir("last"), "remembered", false},
        {"the program's folder", {{}, {}, r + "none", r + "prog"}, dir("prog"), "program", false},
        {"nothing: ask", {{}, {}, {}, r + "empty"}, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const site::InstallationChoice got = site::findInstallation(c.in);
        EXPECT_EQ(got.dir, c.dir);
        EXPECT_EQ(got.source, c.source);
        EXPECT_EQ(!got.error.empty(), c.error) << got.error;
        if (c.error) {
            EXPECT_NE(got.error.find("option.ini"), std::string::npos) << got.error;
        }
    }
    // The chooser's caption tells the user which file marks an installation.
    EXPECT_NE(site::chooserCaption().find("option.ini"), std::string::npos);
}

TEST(Installation, StartFailuresNameTheFileAndTheFix) {
    const struct {
        const char* name;
        std::exception_ptr error;
        const char* mustContain[2];
    } cases[] = {
        {"settings",
         std::make_exception_ptr(site::SettingsError("Файл налаштувань /x/option.ini завеликий")),
         {"/x/option.ini", "завеликий"}},
        {"session file",
         std::make_exception_ptr(db::DbError("Session configuration /x/session.ini: bad line 3")),
         {"/x/session.ini", "Виправте"}},
        {"tables",
         std::make_exception_ptr(db::DbError("Table Pdor.DB (alias skorna): cannot read the file")),
         {"Pdor.DB", "Path="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            // Each text must keep the file named in the exception and add a remedy. For the
            // session file that is the expected correction wording; for the tables it is the Path=
            // setting.
            const std::string text = site::startupFailureText(e);
            for (const char* part : c.mustContain) EXPECT_NE(text.find(part), std::string::npos) << text;
        }
    }
}

// A copied installation whose "skorna" alias still names the original's folder.
TEST(Installation, AliasesOutsideTheInstallationAreNamed) {
    TempDir root;
    fs::create_directories(root.path() / "copy" / "data");
    fs::create_directories(root.path() / "original" / "data");
    const std::string copy = root.str() + "/copy/";
    const struct {
        const char* path;
        bool outside;
    } cases[] = {{"data", false}, {"./data/", false}, {"../original/data", true}, {"", true}};
    // Relative paths resolve against the copy's folder, so "data" and "./data/" lie inside it.
    // "../original/data" and an absolute path to the original lie outside, and each counts as one
    // alias. The empty entry is replaced by that absolute path, which is known only at run time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        if (path.empty()) path = root.str() + "/original/data";
        writeFile(copy + "session.ini", "[skorna]\nPath=" + path + "\n");
        db::Session s(copy + "session.ini");
        EXPECT_EQ(site::aliasesOutside(s, copy).size(), c.outside ? 1u : 0u);
        // The text form is empty exactly when no alias lies outside the installation.
        EXPECT_EQ(site::aliasesOutsideText(s, copy).empty(), !c.outside);
    }
}

// Only a running copy of the same user keeps a start out: a lock that cannot be taken for any
// other reason lets the program start and says why.
TEST(SingleInstance, OnlyACopyOfTheSameUserCounts) {
    // The process id in the name keeps test runs that happen at the same time from sharing a lock.
    const std::string name = "SkornaTest" + std::to_string(::getpid());
    // The fallback lock in /tmp is named per uid. As root, the lambdas are expected to take it as
    // uid 65534; otherwise they take it as the test's own user.
    const uid_t child = ::geteuid() == 0 ? 65534 : ::getuid();
    const std::string fallback = "/tmp/" + name + "-" + std::to_string(child) + ".lock";
    TempDir runtime;
    struct Case {
        const char* name;
        bool runtimeUnusable;  // XDG_RUNTIME_DIR is not the user's or not writable
        int fallbackMode;      // -1: no fallback lock file; else one made by someone else
        site::SingleInstanceLock::Result expected;
        const char* why;
    };
    // An unusable XDG_RUNTIME_DIR still lets the lock be taken, with a reason naming the variable.
    // An unreadable fallback file gives Unavailable, but the program may still run, and the reason
    // names that file.
    std::vector<Case> cases = {
        {"an unusable runtime directory", true, -1, site::SingleInstanceLock::Result::Acquired,
         "XDG_RUNTIME_DIR"},
        {"an unreadable lock file in /tmp", false, 0444, site::SingleInstanceLock::Result::Unavailable,
         fallback.c_str()},
    };
    if (::geteuid() == 0)  // only the superuser can make a file that belongs to another user
        cases.push_back({"another user's lock file in /tmp", false, 0666,
                         site::SingleInstanceLock::Result::Unavailable, "belongs to user"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no fallback file, so a file left by the previous case cannot
        // change the result.
        fs::remove(fallback);
        if (c.fallbackMode >= 0) {
            writeFile(fallback, "");
            fs::permissions(fallback, fs::perms(c.fallbackMode));
        }
        // Mode 0555 makes the runtime folder unwritable. Only the unusable case points
        // XDG_RUNTIME_DIR at it.
        fs::permissions(runtime.path(), fs::perms(c.runtimeUnusable ? 0555 : 0777));
        const std::string result = dbtest::runAsOrdinaryUser([&]() -> std::string {
            // With the variable unset, the lock is expected in the /tmp fallback, whose path the
            // second case looks for in the reason.
            EnvScope env("XDG_RUNTIME_DIR", c.runtimeUnusable ? runtime.str().c_str() : nullptr);
            site::SingleInstanceLock lock(name);
            if (lock.result() != c.expected)
                return "result " + std::to_string(static_cast<int>(lock.result()));
            // Every case here must still let the program start, whatever the lock result.
            if (!lock.mayRun()) return "refused to start";
            if (lock.why().find(c.why) == std::string::npos) return "why: " + lock.why();
            return {};
        });
        EXPECT_EQ(result, "");
        fs::remove(fallback);
    }
    // Owner-only mode leaves the folder writable by its owner for the final check.
    fs::permissions(runtime.path(), fs::perms(0700));

    // A copy of the same user that runs keeps a second out.
    EnvScope env("XDG_RUNTIME_DIR", runtime.str().c_str());
    // Both locks live in this process. The first holds the lock while it is in scope, so the
    // second sees RunningAlready and may not run.
    site::SingleInstanceLock first(name);
    ASSERT_TRUE(first.acquired()) << first.why();
    site::SingleInstanceLock second(name);
    EXPECT_EQ(second.result(), site::SingleInstanceLock::Result::RunningAlready);
    EXPECT_FALSE(second.mayRun());
}

// What keeps the directory tables from serving a start is named with the file and the fix.
TEST(Installation, TableProblemsNameTheFile) {
    // Each case starts from a data folder holding all four tables as empty files, which the damage
    // step then alters.
    const char* const tables[] = {"Pdor.DB", "Pdist.DB", "PKr.DB", "PstAllDist.DB"};
    struct Case {
        const char* name;
        std::string session;
        std::function<void(const TempDir&)> damage;
        std::string mustContain;
    };
    // A missing alias, folder or table is each named in the text. A sound setup, and names that
    // differ only in letter case, give no text at all.
    const Case cases[] = {
        {"sound", "[skorna]\nPath=data\n", [](const TempDir&) {}, ""},
        {"no alias", "; nothing\n", [](const TempDir&) {}, "[skorna]"},
        {"no folder", "[skorna]\nPath=tables\n", [](const TempDir&) {}, "tables"},
        {"a table missing", "[skorna]\nPath=data\n", [](const TempDir& d) { fs::remove(d / "data/PKr.DB"); },
         "PKr.DB"},
        {"letter case differs", "[skorna]\nPath=DATA\n",
         [](const TempDir& d) { fs::rename(d / "data/Pdist.DB", d / "data/PDIST.DB"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        fs::create_directory(d.path() / "data");
        for (const char* t : tables) writeFile(d / (std::string("data/") + t), "");
        writeFile(d / "session.ini", c.session);
        c.damage(d);
        db::Session s(d / "session.ini");
        const std::string text = site::tablesProblemText(s);
        if (c.mustContain.empty()) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find(c.mustContain), std::string::npos) << text;
        }
    }
    // A table this user may not read.
    TempDir d;
    // As before, the folder is readable by others and only the table is owner-only. The ordinary
    // user must get a text that names the table and mentions chmod.
    fs::permissions(d.path(), fs::perms(0755));
    fs::create_directory(d.path() / "data");
    for (const char* t : tables) writeFile(d / (std::string("data/") + t), "");
    fs::permissions(d / "data/Pdor.DB", fs::perms(0600));
    writeFile(d / "session.ini", "[skorna]\nPath=data\n");
    const std::string result = dbtest::runAsOrdinaryUser([&]() -> std::string {
        if (::access((d / "data/Pdor.DB").c_str(), R_OK) == 0) return {};  // the owner: nothing to see
        db::Session s(d / "session.ini");
        const std::string text = site::tablesProblemText(s);
        return text.find("Pdor.DB") != std::string::npos && text.find("chmod") != std::string::npos ? ""
                                                                                                    : text;
    });
    EXPECT_EQ(result, "");
}

TEST(Installation, OfASchemeFileIsTheNearestFolderAboveItWithSettings) {
    TempDir d;
    fs::create_directories(d / "inst/veskK1/deeper");
    fs::create_directories(d / "loose");
    writeFile(d / "inst/option.ini", "[main]\nNDor=1\nNDist=2\n");
    // The expected folder is normalised and ends in a slash.
    const std::string inst = fs::path(d / "inst").lexically_normal().string() + "/";
    const struct {
        std::string file;
        std::string expected;
    } cases[] = {
        {d / "inst/veskK1/ssK1.shm", inst},
        {d / "inst/veskK1/deeper/x.shm", inst},
        {d / "inst/veskK1/../veskK1/ssK1.shm", inst},
        {d / "inst/top.shm", inst},
        {d / "loose/ss101.shm", ""},
    };
    // Each file resolves to the nearest folder above it that holds option.ini, with ".." segments
    // resolved. A file with no such folder above it gives an empty result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(site::installationOf(c.file), c.expected);
    }
}

TEST(Installation, TheLastOneUsedIsRememberedPerUser) {
    TempDir home;
    // The config home points to a temporary folder, so the user's real settings are neither read
    // nor changed.
    const EnvScope config("XDG_CONFIG_HOME", home.str().c_str());
    // With nothing remembered the result is empty. After rememberInstallation, the path comes back
    // as given, and a config file under the redirected home holds it.
    EXPECT_EQ(site::rememberedInstallation(), "");
    site::rememberInstallation("/srv/skorna/");
    EXPECT_EQ(site::rememberedInstallation(), "/srv/skorna/");
    EXPECT_TRUE(fs::exists(home / "Skorna/Skorna.conf"));
}
