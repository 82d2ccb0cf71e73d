#pragma once
// The command line of the viewer: its own options, and Qt's standard ones (-platform, -style,
// -reverse, ...), which are left for QApplication to apply.

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ViewerArgs {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::optional<std::string> dir;  ///< --dir as given
    std::vector<std::string> files;  ///< scheme files to open, as given
    bool platformGiven = false;      ///< -platform or -display: Qt is told where to show the windows
    std::string text;                ///< the help, or what is wrong with the command line
};

/// `args` start with the program's name, as QApplication receives them.
ViewerArgs parseViewerArgs(const QStringList& args);

}  // namespace app
