/*
 * Finds the program's directory, locates option.ini in it, and reads or writes the NDor and NDist
 * keys of its [main] section. Every read goes through readFile, which turns the ini reader's
 * failures into SettingsError with an operator message. writeSettings reads the file the same way
 * before it sets both keys and saves, so an unreadable file stops the write before anything
 * changes.
 */
#include "site/settings.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "db/inifile.h"
#include "db/paths.h"
#include "site/messages.h"

namespace site {

namespace fs = std::filesystem;

namespace {

// option.ini as the Windows program wrote it: lines end in CR LF.
db::IniFile readFile(const std::string& path) {
    try {
        return db::IniFile::read(path, "\r\n");
    } catch (const db::IniFile::ReadError& e) {
        using Reason = db::IniFile::ReadError::Reason;
        // Two reasons get their own advice; Unreadable leaves the switch and is worded from the
        // system error number below.
        switch (e.reason()) {
            case Reason::NotAFile:
                throw SettingsError("Файл налаштувань " + path +
                                    " не є звичайним файлом. Замініть його файлом option.ini.");
            case Reason::TooLarge:
                throw SettingsError("Файл налаштувань " + path +
                                    " завеликий (понад 1 МіБ). Перевірте його або відновіть з копії.");
            case Reason::Unreadable:
                break;
        }
        // An error number of 0 carries no system text, so the message goes without it.
        if (e.error() == 0)
            throw SettingsError("Не можу прочитати файл налаштувань " + path + ". Перевірте диск і файл.");
        throw SettingsError("Не можу прочитати файл налаштувань " + path + ": " + std::strerror(e.error()) +
                            ". Дозвольте його читання цьому користувачу.");
    }
}

// Like the Windows reader: leading digits (with a sign) count, anything else is 0.
int parseInt(const std::string& text) {
    const std::string t = db::IniFile::trim(text);
    int value = 0;
    // from_chars takes a minus sign but not a plus, so a plus is skipped here: "+12" gives 12,
    // "12ab" gives 12, and "ab" or a value beyond int gives 0.
    const char* first = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), value);
    return ec == std::errc() ? value : 0;
}

}  // namespace

std::string& ProgramDir() {
    // Computed once, on the first call; every call returns a reference to that same string.
    static std::string dir = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        std::string d = ec ? fs::current_path().string() : exe.parent_path().string();
        // A trailing slash lets callers append names directly: "/opt/app" becomes "/opt/app/".
        if (d.empty() || d.back() != '/') d += '/';
        return d;
    }();
    return dir;
}

std::string settingsPath(const std::string& programDir) {
    return db::resolveCaseInsensitive((fs::path(programDir) / "option.ini").string());
}

Settings readSettings(const std::string& path) {
    const db::IniFile file = readFile(path);
    Settings s;
    s.hasMain = file.hasSection("main");
    // The flags record that a key was present even when its value parses to 0.
    if (const auto v = file.value("main", "NDor")) {
        s.NDor = parseInt(*v);
        s.hasNDor = true;
    }
    if (const auto v = file.value("main", "NDist")) {
        s.NDist = parseInt(*v);
        s.hasNDist = true;
    }
    return s;
}

void writeSettings(const std::string& path, const Settings& settings) {
    db::IniFile file = readFile(path);
    file.set("main", "NDor", std::to_string(settings.NDor));
    file.set("main", "NDist", std::to_string(settings.NDist));
    // A read-only result becomes a runtime_error that names the path.
    if (file.save(path, path) == db::ReplaceResult::ReadOnly)
        throw std::runtime_error(std::string(messages::kReadOnlyInstallation) + " (" + path + ")");
}

}  // namespace site
