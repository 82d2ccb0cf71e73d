#pragma once
// The database session: table passwords and named aliases (alias → directory, driver "Paradox")
// kept in a small configuration file. Tables reach their directory through an alias of the session.
//
// Configuration file format (one section per alias):
//   [skorna]
//   Path=/srv/skorna/data
//   Driver=Paradox
// A relative Path is taken relative to the configuration file's directory.
//
// The file is an administrator's as much as ours: saving keeps its comments, its unknown lines and
// the paths as written (relative ones stay relative) wherever an alias is unchanged, writes only
// when something changed, and replaces the file in one rename with its old permissions. Where the
// file cannot be written (a read-only installation) the aliases live on in memory for the run.

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/inifile.h"

namespace db {

class Table;

class Session {
public:
    struct Alias {
        std::string name;
        std::string path;
        std::string driver;
    };

    /// A session over `configPath`; the file is read at once when it exists (a missing file is an
    /// empty configuration). Throws DbError for a file that cannot be read or parsed.
    explicit Session(std::string configPath);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// SKORNA_SESSION when set, otherwise "session.ini" in `programDir`.
    static std::string defaultConfigPath(const std::string& programDir);

    const std::string& configPath() const { return m_configPath; }

    /// How long a write (or an exclusive use) waits for a table's lock that another writer holds
    /// before it gives up with DbError::Cause::Busy. Zero, the default, is one try without waiting:
    /// the windows and the browser view answer their event loop meanwhile, report the table busy
    /// and let the user try again. A caller with nothing else to do (the command-line tool) sets
    /// a patience, e.g. kWaitingPatience.
    void setLockPatience(std::chrono::milliseconds patience) { m_lockPatience = patience; }
    std::chrono::milliseconds lockPatience() const { return m_lockPatience; }
    /// Long enough for another writer to finish one table.
    static constexpr std::chrono::milliseconds kWaitingPatience{5000};

    void addPassword(const std::string& password);
    const std::vector<std::string>& passwords() const { return m_passwords; }

    /// Alias names compare without regard to letter case. Both throw DbError: deleting an alias
    /// that does not exist, adding one that exists already or with a driver other than "Paradox".
    void deleteAlias(const std::string& name);
    void addStandardAlias(const std::string& name, const std::string& path, const std::string& driver);
    bool hasAlias(const std::string& name) const;
    /// Directory of an alias; throws DbError when the session has no such alias.
    std::string aliasPath(const std::string& name) const;
    std::vector<Alias> aliases() const;

    /// Writes the aliases to the configuration file (atomically), and only when they differ from
    /// what it says. A file or folder this user may not write keeps the aliases in memory until
    /// the session ends, without a word (unsaved() then tells). Throws DbError for other failures
    /// (a full disk); the aliases then stay in memory as well.
    void saveConfigFile();
    /// Whether aliases changed by this run could not be saved and live in memory only.
    bool unsaved() const { return m_unsaved; }
    /// Closes every open table of the session and forgets the passwords.
    void close();
    /// Reads the configuration file again (unless aliases could not be saved: they are kept).
    void open();
    bool isOpen() const { return m_open; }

    // Tables announce themselves so that close() can close them.
    void attach(Table* table);
    void detach(Table* table);

private:
    void load();
    std::string render() const;
    static std::string key(const std::string& name);

    std::string m_configPath;
    IniFile m_file;          // the file as last read or written: its lines and encoding
    std::string m_fileText;  // its text as last read or written
    bool m_unsaved = false;
    std::vector<std::string> m_passwords;
    std::map<std::string, Alias> m_aliases;  // by lower-case name
    std::set<Table*> m_tables;
    bool m_open = true;
    std::chrono::milliseconds m_lockPatience{0};
};

}  // namespace db
