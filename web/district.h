#pragma once
// The district as the start page shows it, read from the installation's directory tables and
// never written: railway and district names, the circuits with scheme folders, and per circuit its
// stations, substations and switchgears with the views they open at. Everything is addressed by
// code or row, resolved here, so that no request names a file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Session;
}

namespace web {

struct ViewAt {
    int32_t zoom = 100;
    int32_t x = 0;
    int32_t y = 0;
};

struct StationRow {
    std::string name;   // UTF-8
    ViewAt sectioning;  // XKS, YKS, MKS
    ViewAt line;        // XLEP, YLEP, MLEP
    bool onSectioning = false;
    bool onLine = false;
};

struct SwitchgearRow {
    std::string name;
    ViewAt view;  // XP, YP, MP (0 taken as 100)
};

struct SubstationRow {
    std::string name;
    std::string designation;  // OboznPods, UTF-8
    ViewAt external;          // XVNE, YVNE, MVNE
    std::vector<SwitchgearRow> switchgears;
};

struct Circuit {
    std::string code;          // KodKr, UTF-8
    std::string codeRaw;       // Windows-1251, as the tables and the folder names hold it
    std::string name;          // NameKr
    bool hasLine = false;      // "sa" scheme exists
    bool hasExternal = false;  // "sv" scheme exists
    std::vector<StationRow> stations;
    std::vector<SubstationRow> substations;
};

struct District {
    std::string railway;
    std::string district;
    std::vector<Circuit> circuits;
    [[nodiscard]] const Circuit* circuit(const std::string& code) const;
};

/// Reads the district of the settings (option.ini) of `programDir` through `session` (its table
/// password set). Throws db::DbError when a directory table cannot be read.
District readDistrict(db::Session& session, const std::string& programDir);

/// The scheme kinds of the main window, 1 to 4, and the scheme letter each opens.
enum class Kind { Sectioning = 1, Substations = 2, Line = 3, External = 4 };

/// What a scheme request names: a circuit's scheme of a letter ('s', 'a', 'v'), a substation
/// scheme ('p', by substation row) or a detail scheme ('d', by equipment code).
struct SchemeRef {
    std::string circuit;  // UTF-8 code
    char letter = 's';
    int32_t number = 0;  // substation row or equipment code
    bool operator==(const SchemeRef&) const = default;
};

/// The file of a scheme reference, or none when the circuit, row or code is unknown (an
/// equipment code below 800 has no detail scheme). The path lies inside the installation.
std::optional<std::string> schemePath(const District& district, const std::string& programDir,
                                      const SchemeRef& ref);

}  // namespace web
