#pragma once
// Finding the installation at start and saying, in the operator's language, what stops a start:
// the decisions of the program's start without its windows, so that they can be tested directly.

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Session;
}

namespace site {

/// Where an installation may come from, in the order they are tried.
struct InstallationCandidates {
    std::optional<std::string> dirOption;    ///< --dir DIR
    std::optional<std::string> environment;  ///< SKORNA_DIR
    std::optional<std::string> remembered;   ///< the installation of the last start
    std::string programDir;                  ///< the program's own folder
};

struct InstallationChoice {
    std::string dir;                 ///< the installation, ending in '/'; empty when none was found
    std::string source;              ///< where it came from: "--dir", "SKORNA_DIR", "remembered", "program"
    std::string error;               ///< set when --dir names no installation: the start stops with it
    std::vector<std::string> notes;  ///< candidates passed over and why (for standard error)
};

/// Whether `dir` holds an installation: its settings file option.ini, in any letter case.
bool holdsInstallation(const std::string& dir);

/// The first candidate that holds an installation. A --dir that does not is an error (the
/// operator asked for that folder); the others are passed over with a note. When none holds one,
/// dir stays empty and the caller asks the operator to choose a folder.
InstallationChoice findInstallation(const InstallationCandidates& candidates);

/// The installation a scheme file lies in: the nearest folder above it that holds one, ending in
/// '/'; empty when none does.
std::string installationOf(const std::string& file);

/// The installation the viewer used last, as it remembers it for this user
/// (~/.config/Skorna/Skorna.conf); empty when it remembers none.
std::string rememberedInstallation();
/// Remembers `dir` as the installation used last.
void rememberInstallation(const std::string& dir);

/// What the folder chooser says it looks for.
std::string chooserCaption();
/// The message when a chosen folder holds no installation.
std::string notAnInstallation(const std::string& dir);

/// The message for a failure that stops the start: names the file and what to do.
std::string startupFailureText(const std::exception& e);

/// Why the directory tables of the installation cannot serve a start, naming the file and what to
/// do (no alias "skorna", its folder missing, a table missing or unreadable for this user); empty
/// when they can.
std::string tablesProblemText(const db::Session& session);

/// The start-up message, if any, about aliases of `session` that point outside the installation
/// `installDir`: a copied installation would then read and change the original's tables.
std::string aliasesOutsideText(const db::Session& session, const std::string& installDir);

/// The aliases of `session` (the tables' alias "skorna") whose folder lies outside `installDir`,
/// as "name → path".
std::vector<std::string> aliasesOutside(const db::Session& session, const std::string& installDir);

}  // namespace site
