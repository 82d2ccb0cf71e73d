#pragma once
// The window side of a list rebuild's progress: a progress box over the main window, which keeps
// the windows painted while the rebuild runs on the GUI thread.

#include <functional>

class QWidget;

namespace app {

/// A progress callback for MainLogic::progress that shows a modal progress box over `parent`
/// (after a short delay, so quick rebuilds show nothing) and lets the windows repaint. User input
/// waits until the rebuild is over.
std::function<void(int done, int total)> rebuildProgress(QWidget* parent);

}  // namespace app
