#pragma once
// Program directory and the settings file "option.ini" (section "main": NDor, NDist).

#include <stdexcept>
#include <string>

namespace site {

/// Directory of the program file, ending in '/'. Found from the running executable; tests and
/// tools may set it.
std::string& ProgramDir();

struct Settings {
    int NDor = 0;
    int NDist = 0;
    bool hasMain = false;  // the file has a section "main"
    bool hasNDor = false;  // ... with these keys in it
    bool hasNDist = false;
};

/// Path of "option.ini" in `programDir`, found whatever its letter case ("OPTION.INI" of a copied
/// installation); "option.ini" when there is none.
std::string settingsPath(const std::string& programDir);

/// A settings file that exists but cannot be used (unreadable, too large, not a file). The text
/// names the file and says what to do, in the operator's language.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads section "main" (through db::IniFile: plain, with a UTF-8 mark or in UTF-16); a missing file,
/// section, key or a value that is not a number gives 0. Section and key names ignore letter case, as Windows
/// INI files do. Throws SettingsError for a file that is there but cannot be read whole (over 1 MiB,
/// unreadable, a directory): settings taken as 0 would make the program rebuild every list empty.
Settings readSettings(const std::string& path);

/// Writes NDor and NDist into section "main", keeping every other line of the file and its encoding. The file
/// is replaced atomically; it is created when missing. Throws std::runtime_error when it cannot be written
/// (read-only installations included), the file unchanged.
void writeSettings(const std::string& path, const Settings& settings);

}  // namespace site
