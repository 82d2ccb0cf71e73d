#include "site/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "db/initext.h"
#include "db/paths.h"
#include "site/messages.h"

namespace site {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxSettingsBytes = 1024 * 1024;

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (!fs::exists(status)) return lines;
    if (!fs::is_regular_file(status))
        throw SettingsError("Файл налаштувань " + path +
                            " не є звичайним файлом. Замініть його файлом option.ini.");
    if (fs::file_size(path, ec) > kMaxSettingsBytes)
        throw SettingsError("Файл налаштувань " + path +
                            " завеликий (понад 1 МіБ). Перевірте його або відновіть з копії.");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SettingsError("Не можу прочитати файл налаштувань " + path + ": " + std::strerror(errno) +
                            ". Дозвольте його читання цьому користувачу.");
    const std::string text = db::iniText(std::string((std::istreambuf_iterator<char>(in)), {}));
    if (in.bad())
        throw SettingsError("Не можу прочитати файл налаштувань " + path + ". Перевірте диск і файл.");
    std::istringstream lineStream(text);
    std::string line;
    while (std::getline(lineStream, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Like the Windows reader: leading digits (with a sign) count, anything else is 0.
int parseInt(const std::string& text) {
    const std::string t = trim(text);
    int value = 0;
    const char* first = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), value);
    return ec == std::errc() ? value : 0;
}

bool isSection(const std::string& line, std::string& name) {
    const std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = lower(trim(t.substr(1, t.size() - 2)));
    return true;
}

}  // namespace

std::string& ProgramDir() {
    static std::string dir = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        std::string d = ec ? fs::current_path().string() : exe.parent_path().string();
        if (d.empty() || d.back() != '/') d += '/';
        return d;
    }();
    return dir;
}

std::string settingsPath(const std::string& programDir) {
    return db::resolveCaseInsensitive((fs::path(programDir) / "option.ini").string());
}

Settings readSettings(const std::string& path) {
    Settings s;
    std::string section;
    for (const auto& line : readLines(path)) {
        std::string name;
        if (isSection(line, name)) {
            section = name;
            if (section == "main") s.hasMain = true;
            continue;
        }
        if (section != "main") continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = lower(trim(line.substr(0, eq)));
        if (key == "ndor") {
            s.NDor = parseInt(line.substr(eq + 1));
            s.hasNDor = true;
        }
        if (key == "ndist") {
            s.NDist = parseInt(line.substr(eq + 1));
            s.hasNDist = true;
        }
    }
    return s;
}

void writeSettings(const std::string& path, const Settings& settings) {
    std::vector<std::string> lines = readLines(path);
    const std::pair<const char*, int> values[] = {{"NDor", settings.NDor}, {"NDist", settings.NDist}};
    bool written[2] = {false, false};
    std::string section;
    std::size_t mainEnd = std::string::npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (isSection(lines[i], name)) {
            section = name;
            if (section == "main") mainEnd = i + 1;
            continue;
        }
        if (section != "main") continue;
        if (!trim(lines[i]).empty()) mainEnd = i + 1;
        const auto eq = lines[i].find('=');
        if (eq == std::string::npos) continue;
        const std::string key = lower(trim(lines[i].substr(0, eq)));
        for (int k = 0; k < 2; ++k)
            if (key == lower(values[k].first)) {
                lines[i] = std::string(values[k].first) + "=" + std::to_string(values[k].second);
                written[k] = true;
            }
    }
    if (mainEnd == std::string::npos) {
        lines.emplace_back("[main]");
        mainEnd = lines.size();
    }
    for (int k = 1; k >= 0; --k)
        if (!written[k])
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(mainEnd),
                         std::string(values[k].first) + "=" + std::to_string(values[k].second));
    std::ostringstream text;
    for (const auto& l : lines) text << l << "\r\n";
    const std::string data = text.str();

    if (db::replaceFile(path, data, path) == db::ReplaceResult::ReadOnly)
        throw std::runtime_error(std::string(messages::kReadOnlyInstallation) + " (" + path + ")");
}

}  // namespace site
