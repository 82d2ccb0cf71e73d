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
#include "db/initext.h"
#include "db/paths.h"
#include "db/table.h"

namespace db {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxConfigBytes = 1024 * 1024;
constexpr std::size_t kMaxAliasName = 31;

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool validName(const std::string& name) {
    if (name.empty() || name.size() > kMaxAliasName) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return c != '[' && c != ']' && c != '=' && c != '\n' && c != '\r' && c != '\0';
    }) && trim(name) == name;
}

}  // namespace

Session::Session(std::string configPath) : m_configPath(std::move(configPath)) { load(); }

Session::~Session() {
    for (Table* t : m_tables) t->sessionGone();
}

std::string Session::defaultConfigPath(const std::string& programDir) {
    if (const char* env = std::getenv("SKORNA_SESSION"); env && *env) return env;
    return (fs::path(programDir) / "session.ini").string();
}

std::string Session::key(const std::string& name) {
    std::string k = name;
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

namespace {

// Splits text into lines, each with its own line ending ("\n", "\r\n" or none for the last).
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto nl = text.find('\n', start);
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string lineEnding(const std::string& line) {
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) return "\r\n";
    if (!line.empty() && line.back() == '\n') return "\n";
    return {};
}

std::string normalPath(const fs::path& p) {
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

void Session::load() {
    m_aliases.clear();
    m_fileText.clear();
    std::error_code ec;
    if (!fs::exists(m_configPath, ec)) return;
    if (fs::file_size(m_configPath, ec) > kMaxConfigBytes)
        throw DbError("Session configuration " + m_configPath + " is too large");
    std::ifstream in(m_configPath, std::ios::binary);
    if (!in) throw DbError("Session configuration " + m_configPath + " cannot be read");
    std::string text = iniText(std::string((std::istreambuf_iterator<char>(in)), {}));
    if (in.bad()) throw DbError("Session configuration " + m_configPath + " cannot be read");
    const fs::path base = fs::path(m_configPath).parent_path();
    Alias* current = nullptr;
    int lineNo = 0;
    for (const std::string& raw : splitLines(text)) {
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                throw DbError("Session configuration " + m_configPath + ": bad line " + std::to_string(lineNo));
            const std::string name = trim(line.substr(1, line.size() - 2));
            if (!validName(name))
                throw DbError("Session configuration " + m_configPath + ": bad alias name on line " +
                              std::to_string(lineNo));
            Alias& alias = m_aliases[key(name)];
            alias = Alias{name, {}, "Paradox"};
            current = &alias;
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            throw DbError("Session configuration " + m_configPath + ": bad line " + std::to_string(lineNo));
        if (!current) continue;  // a setting before any alias is not ours: kept, not used
        const std::string k = trim(line.substr(0, eq));
        const std::string v = trim(line.substr(eq + 1));
        if (iequals(k, "Path")) {
            fs::path p(v);
            current->path = (p.is_relative() && !base.empty() && !v.empty()) ? normalPath(base / p) : v;
        } else if (iequals(k, "Driver")) {
            current->driver = v;
        }
    }
    m_fileText = std::move(text);
}

// The file's text with the aliases as they are now: unchanged lines stay as written, a changed
// path is written relative to the file's folder when it lies inside it, deleted aliases lose their
// section and new ones are added at the end.
std::string Session::render() const {
    const std::vector<std::string> lines = splitLines(m_fileText);
    const std::string eol =
        lines.empty() || lineEnding(lines.front()).empty() ? "\n" : lineEnding(lines.front());
    const fs::path base = fs::path(m_configPath).parent_path();
    const auto pathText = [&](const Alias& a) {
        const fs::path p(a.path);
        if (p.is_absolute() && !base.empty() && base.is_absolute()) {
            const fs::path rel = fs::path(normalPath(p)).lexically_relative(normalPath(base));
            if (!rel.empty() && *rel.begin() != "..") return rel.string();
        }
        return a.path;
    };
    const auto samePath = [&](const Alias& a, const std::string& written) {
        const fs::path w(written);
        const std::string resolved =
            (w.is_relative() && !base.empty() && !written.empty()) ? normalPath(base / w) : written;
        return normalPath(resolved) == normalPath(a.path);
    };

    std::string out;
    std::set<std::string> done;
    const Alias* current = nullptr;  // the section being copied, null outside a kept section
    bool dropping = false;
    bool pathSeen = false, driverSeen = false;
    const auto finishSection = [&] {
        if (!current) return;
        if (!pathSeen) out += "Path=" + pathText(*current) + eol;
        if (!driverSeen && !iequals(current->driver, "Paradox")) out += "Driver=" + current->driver + eol;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& raw = lines[i];
        const std::string line = trim(raw);
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            finishSection();
            const std::string k = key(trim(line.substr(1, line.size() - 2)));
            const auto it = m_aliases.find(k);
            dropping = it == m_aliases.end() || done.count(k);
            current = dropping ? nullptr : &it->second;
            if (current) done.insert(k);
            pathSeen = driverSeen = false;
            if (dropping) continue;
            out += raw;
            if (lineEnding(raw).empty()) out += eol;
            continue;
        }
        if (dropping) continue;
        std::string copy = raw;
        if (current && !line.empty() && line[0] != ';' && line[0] != '#') {
            const auto eq = line.find('=');
            const std::string k = eq == std::string::npos ? std::string() : trim(line.substr(0, eq));
            if (iequals(k, "Path")) {
                pathSeen = true;
                if (!samePath(*current, trim(line.substr(eq + 1))))
                    copy = raw.substr(0, raw.find('=') + 1) + pathText(*current) + lineEnding(raw);
            } else if (iequals(k, "Driver")) {
                driverSeen = true;
                if (!iequals(trim(line.substr(eq + 1)), current->driver))
                    copy = raw.substr(0, raw.find('=') + 1) + current->driver + lineEnding(raw);
            }
        }
        out += copy;
        if (lineEnding(copy).empty()) out += eol;
    }
    const std::size_t copiedEnd = out.size();
    finishSection();
    for (const auto& [k, a] : m_aliases) {
        if (done.count(k)) continue;
        if (!out.empty()) {
            if (out.back() != '\n') out += eol;
            if (out.size() < 2 * eol.size() ||
                out.compare(out.size() - 2 * eol.size(), 2 * eol.size(), eol + eol) != 0)
                out += eol;
        }
        out += '[' + a.name + ']' + eol + "Path=" + pathText(a) + eol + "Driver=" + a.driver + eol;
    }
    // A file whose last line had no line ending keeps it so when nothing follows.
    if (out.size() == copiedEnd && !lines.empty() && lineEnding(lines.back()).empty())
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
    if (!iequals(driver, "Paradox")) throw DbError("Alias " + name + ": driver " + driver + " is not supported");
    if (path.find('\n') != std::string::npos || path.find('\r') != std::string::npos)
        throw DbError("Alias " + name + ": the path is not valid");
    if (m_aliases.count(key(name))) throw DbError("Alias " + name + " already exists");
    m_aliases[key(name)] = Alias{name, path, "Paradox"};
}

bool Session::hasAlias(const std::string& name) const { return m_aliases.count(key(name)) != 0; }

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
        m_unsaved = false;
        return;
    }
    try {
        if (replaceFile(m_configPath, data, "Session configuration " + m_configPath) ==
            ReplaceResult::ReadOnly) {
            // An ordinary user of a shared installation: the aliases serve this run from memory.
            m_unsaved = true;
            return;
        }
    } catch (const DbError&) {
        m_unsaved = true;
        throw;
    }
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
    if (!m_unsaved) load();
    m_open = true;
}

void Session::attach(Table* table) { m_tables.insert(table); }
void Session::detach(Table* table) { m_tables.erase(table); }

}  // namespace db
