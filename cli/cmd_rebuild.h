#pragma once
// skorna-cli rebuild DIR --stations|--substations: the list rebuilds of the main window's buttons,
// for an administrator's scripts after new schemes and tables were copied in.

#include <string>
#include <vector>

namespace cli {

/// `args` are the words after "rebuild". The window's messages go to standard error as they come,
/// and so does the progress when standard error is a terminal. Returns 0 when the list was
/// rebuilt without a message, 1 when anything failed (the message says whether the list was
/// written), 2 for a usage error.
int runRebuildCommand(const std::vector<std::string>& args);

}  // namespace cli
