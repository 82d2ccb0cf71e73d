/*
 * Keeps the aliases of a session configuration file in memory, each an INI section with a table
 * folder and a driver, and writes changes back while keeping the file's other text. load parses
 * the file through IniFile into m_aliases, keyed by the lower-cased name, and remembers both the
 * parsed lines and the exact text. render replays those lines, patching only the Path and Driver
 * entries that differ, and saveConfigFile writes only when that result differs from the remembered
 * text. A save refused as read-only sets m_unsaved, which stops open() from reloading and losing
 * the in-memory aliases. Tables register through attach and detach so that close and the
 * destructor can reach each one still registered.
 */
#include "db/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "db/error.h"
#include "db/inifile.h"
#include "db/paths.h"
#include "db/table.h"

namespace db {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxConfigBytes = IniFile::kMaxBytes;
constexpr std::size_t kMaxAliasName = 31;

bool iequals(const std::string& a, const std::string& b) {
    return IniFile::sameName(a, b);
}

// A name is 1 to 31 bytes, has none of the characters that would break a section header or line,
// and must be unchanged by IniFile::trim, so it has no surrounding blanks.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > kMaxAliasName) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) {
                           return c != '[' && c != ']' && c != '=' && c != '\n' && c != '\r' && c != '\0';
                       }) &&
           IniFile::trim(name) == name;
}

}  // namespace

Session::Session(std::string configPath) : m_configPath(std::move(configPath)) {
    load();
}

Session::~Session() {
    // Every table still attached is told that its session is ending.
    for (Table* t : m_tables) t->sessionGone();
}

std::string Session::defaultConfigPath(const std::string& programDir) {
    // A non-empty environment variable overrides the file beside the program.
    if (const char* env = std::getenv("SKORNA_SESSION"); env && *env) return env;
    return (fs::path(programDir) / "session.ini").string();
}

std::string Session::key(const std::string& name) {
    std::string k = name;
    // Lower-casing byte by byte makes "PST" and "pst" the same map key.
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

namespace {

std::string normalPath(const fs::path& p) {
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

void Session::load() {
    m_aliases.clear();
    m_fileText.clear();
    IniFile file;
    try {
        file = IniFile::read(m_configPath, "\n", kMaxConfigBytes);
    } catch (const IniFile::ReadError& e) {
        using Reason = IniFile::ReadError::Reason;
        // Read failures become a DbError that names the file and why it could not be read.
        throw DbError("Session configuration " + m_configPath +
                      (e.reason() == Reason::TooLarge   ? " is too large"
                       : e.reason() == Reason::NotAFile ? " is not a regular file"
                                                        : " cannot be read"));
    }
    const fs::path base = fs::path(m_configPath).parent_path();
    Alias* current = nullptr;
    int lineNo = 0;
    for (const IniFile::Line& line : file.lines()) {
        ++lineNo;
        using Kind = IniFile::Line::Kind;
        if (line.kind == Kind::Blank || line.kind == Kind::Comment) continue;
        if (line.kind == Kind::Other)
            throw DbError("Session configuration " + m_configPath + ": bad line " + std::to_string(lineNo));
        if (line.kind == Kind::Section) {
            if (!validName(line.name))
                throw DbError("Session configuration " + m_configPath + ": bad alias name on line " +
                              std::to_string(lineNo));
            // A repeated section name replaces the earlier alias, path and all, and the default
            // driver is set again.
            Alias& alias = m_aliases[key(line.name)];
            alias = Alias{line.name, {}, "Paradox"};
            current = &alias;
            continue;
        }
        if (!current) continue;  // a setting before any alias is not ours: kept, not used
        if (iequals(line.name, "Path")) {
            fs::path p(line.value);
            // A relative Path is resolved against the configuration file's folder. Example: "data"
            // in "/opt/app/session.ini" becomes "/opt/app/data".
            current->path =
                (p.is_relative() && !base.empty() && !line.value.empty()) ? normalPath(base / p) : line.value;
        } else if (iequals(line.name, "Driver")) {
            current->driver = line.value;
        }
    }
    // The exact text is kept so that saveConfigFile can tell whether anything changed.
    m_fileText = file.text();
    m_file = std::move(file);
}

// The file's text with the aliases as they are now: unchanged lines stay as written, a changed
// path is written relative to the file's folder when it lies inside it, deleted aliases lose their
// section and new ones are added at the end.
std::string Session::render() const {
    using Kind = IniFile::Line::Kind;
    const std::vector<IniFile::Line>& lines = m_file.lines();
    const std::string& eol = m_file.eol();
    const fs::path base = fs::path(m_configPath).parent_path();
    const auto pathText = [&](const Alias& a) {
        const fs::path p(a.path);
        if (p.is_absolute() && !base.empty() && base.is_absolute()) {
            // A path inside the file's folder is written relative to it: "/opt/app/data/x" becomes
            // "data/x"; "/srv/d" stays absolute.
            const fs::path rel = fs::path(normalPath(p)).lexically_relative(normalPath(base));
            if (!rel.empty() && *rel.begin() != "..") return rel.string();
        }
        return a.path;
    };
    const auto samePath = [&](const Alias& a, const std::string& written) {
        const fs::path w(written);
        const std::string resolved =
            (w.is_relative() && !base.empty() && !written.empty()) ? normalPath(base / w) : written;
        // Paths are compared after resolving, so an unchanged alias keeps its original spelling,
        // such as "./data" against "/opt/app/data".
        return normalPath(resolved) == normalPath(a.path);
    };
    // A line with its value replaced, the key as written.
    const auto withValue = [](const IniFile::Line& line, const std::string& value) {
        // Everything up to and including '=' is kept, so the key's spelling and spacing survive.
        return line.text.substr(0, line.text.find('=') + 1) + value + line.eol;
    };

    std::string out;
    std::set<std::string> done;
    const Alias* current = nullptr;  // the section being copied, null outside a kept section
    bool dropping = false;
    bool pathSeen = false, driverSeen = false;
    // A kept section that lacked a Path line gets one; Driver is added only when it is not the
    // default Paradox.
    const auto finishSection = [&] {
        if (!current) return;
        if (!pathSeen) out += "Path=" + pathText(*current) + eol;
        if (!driverSeen && !iequals(current->driver, "Paradox")) out += "Driver=" + current->driver + eol;
    };
    for (const IniFile::Line& line : lines) {
        if (line.kind == Kind::Section) {
            finishSection();
            const std::string k = key(line.name);
            const auto it = m_aliases.find(k);
            // A section is dropped when its alias was deleted, or when an earlier section already
            // carried the same name.
            dropping = it == m_aliases.end() || done.count(k);
            current = dropping ? nullptr : &it->second;
            if (current) done.insert(k);
            pathSeen = driverSeen = false;
            if (dropping) continue;
            out += line.text + (line.eol.empty() ? eol : line.eol);
            continue;
        }
        if (dropping) continue;
        std::string copy = line.text + line.eol;
        if (current && line.kind == Kind::Entry) {
            if (iequals(line.name, "Path")) {
                pathSeen = true;
                if (!samePath(*current, line.value)) copy = withValue(line, pathText(*current));
            } else if (iequals(line.name, "Driver")) {
                driverSeen = true;
                if (!iequals(line.value, current->driver)) copy = withValue(line, current->driver);
            }
        }
        out += copy;
        if (line.eol.empty()) out += eol;
    }
    // The size is recorded before anything is appended, so the trim below can tell whether
    // anything followed the copied lines.
    const std::size_t copiedEnd = out.size();
    finishSection();
    for (const auto& [k, a] : m_aliases) {
        if (done.count(k)) continue;
        if (!out.empty()) {
            // Each new alias is separated from the text before it by one blank line.
            if (out.back() != '\n') out += eol;
            if (out.size() < 2 * eol.size() ||
                out.compare(out.size() - 2 * eol.size(), 2 * eol.size(), eol + eol) != 0)
                out += eol;
        }
        out += '[' + a.name + ']' + eol + "Path=" + pathText(a) + eol + "Driver=" + a.driver + eol;
    }
    // A file whose last line had no line ending keeps it so when nothing follows.
    if (out.size() == copiedEnd && !lines.empty() && lines.back().eol.empty())
        out.resize(out.size() - eol.size());
    return out;
}

void Session::addPassword(const std::string& password) {
    if (std::find(m_passwords.begin(), m_passwords.end(), password) == m_passwords.end())
        m_passwords.push_back(password);
}

void Session::deleteAlias(const std::string& name) {
    if (m_aliases.erase(key(name)) == 0) throw DbError("Alias " + name + " does not exist");
}

void Session::addStandardAlias(const std::string& name, const std::string& path, const std::string& driver) {
    if (!validName(name)) throw DbError("Alias name '" + name + "' is not valid");
    if (!iequals(driver, "Paradox"))
        throw DbError("Alias " + name + ": driver " + driver + " is not supported");
    if (path.find('\n') != std::string::npos || path.find('\r') != std::string::npos)
        throw DbError("Alias " + name + ": the path is not valid");
    if (m_aliases.count(key(name))) throw DbError("Alias " + name + " already exists");
    m_aliases[key(name)] = Alias{name, path, "Paradox"};
}

bool Session::hasAlias(const std::string& name) const {
    return m_aliases.count(key(name)) != 0;
}

std::string Session::aliasPath(const std::string& name) const {
    const auto it = m_aliases.find(key(name));
    if (it == m_aliases.end()) throw DbError("Alias " + name + " does not exist");
    return it->second.path;
}

std::vector<Session::Alias> Session::aliases() const {
    std::vector<Alias> out;
    for (const auto& [k, a] : m_aliases) out.push_back(a);
    return out;
}

void Session::saveConfigFile() {
    const std::string data = render();
    if (data == m_fileText) {
        // An unchanged file is never rewritten.
        m_unsaved = false;
        return;
    }
    try {
        if (m_file.save(m_configPath, data, "Session configuration " + m_configPath) ==
            ReplaceResult::ReadOnly) {
            // An ordinary user of a shared installation: the aliases serve this run from memory.
            m_unsaved = true;
            return;
        }
    } catch (const DbError&) {
        m_unsaved = true;
        throw;
    }
    // The parsed lines are rebuilt from what was written, so the next render starts from the file
    // as it now stands.
    m_file = IniFile::fromBytes(m_file.encode(data));
    m_fileText = data;
    m_unsaved = false;
}

void Session::close() {
    // Closing a table may notify detail tables; work on a copy of the set.
    const std::set<Table*> tables = m_tables;
    for (Table* t : tables)
        if (m_tables.count(t)) t->close();
    m_passwords.clear();
    m_open = false;
}

void Session::open() {
    // After a save that did not reach the file, reloading would discard the aliases in memory, so
    // it is skipped.
    if (!m_unsaved) load();
    m_open = true;
}

void Session::attach(Table* table) {
    m_tables.insert(table);
}
void Session::detach(Table* table) {
    m_tables.erase(table);
}

}  // namespace db
