#pragma once
// skorna-cli rebuild DIR --stations|--substations: the list rebuilds of the main window's buttons,
// for an administrator's scripts after new schemes and tables were copied in.

#include <string>

namespace cli {

enum class RebuildList { Stations, Substations };

/// Rebuilds the station list, or the substation and switchgear lists, of the installation in
/// `dir`. The window's messages go to standard error as they come, and so does the progress when
/// standard error is a terminal. Tables that an alias places outside `dir` are written only with
/// `allowOutside`. Returns the line saying what was written (rows per list). Throws cli::Failure
/// when anything failed; its text says whether the list was written.
std::string rebuildLists(const std::string& dir, RebuildList which, bool allowOutside = false);

}  // namespace cli
