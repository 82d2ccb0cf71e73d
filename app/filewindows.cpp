/*
 * Keeps one window per scheme file, keyed by absolute path, and brings it to the front whenever
 * the file is asked for again. Windows are created on demand and stay in the list for the object's
 * life; nothing here removes them.
 */
#include "app/filewindows.h"

#include <QFileInfo>

#include "app/frmshema.h"
#include "site/settings.h"
#include "site/startup.h"

namespace app {

FileWindows::FileWindows(Program* program) : m_program(program) {}

FileWindows::~FileWindows() = default;

void FileWindows::open(const QStringList& files) {
    for (const QString& file : files) {
        // Paths are made absolute so that "a.shm" and "./a.shm" find the same window.
        const std::string path = QFileInfo(file).absoluteFilePath().toStdString();
        TFrmShemaFile* window = nullptr;
        for (const auto& w : m_windows)
            if (w->path() == path) window = w.get();
        if (!window) {
            Program* program =
                m_program && site::installationOf(path) == site::ProgramDir() ? m_program : nullptr;
            m_windows.push_back(std::make_unique<TFrmShemaFile>(program, path));
            window = m_windows.back().get();
            // The new window is shown before open() runs, so whatever open() does happens with the
            // window on screen.
            window->showMaximized();
            window->open();
        }
        // Runs for new and existing windows alike, so a file asked for twice, even within one
        // list, is just brought forward again.
        window->showMaximized();
        window->raise();
        window->activateWindow();
    }
}

bool FileWindows::raise() {
    bool any = false;
    for (const auto& w : m_windows) {
        // Hidden windows are skipped and do not count toward the result.
        if (!w->isVisible()) continue;
        w->raise();
        w->activateWindow();
        any = true;
    }
    return any;
}

}  // namespace app
