#pragma once
// The windows of scheme files opened by their paths (skorna FILE.shm, or handed over by a second
// start): one window per file, kept for the program's life and shown again when the file is asked
// for again.

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace app {

class Program;
class TFrmShemaFile;

class FileWindows {
public:
    /// `program` is the running program (null when the viewer runs for files alone); files in its
    /// installation show their circuit's states.
    explicit FileWindows(Program* program);
    ~FileWindows();
    FileWindows(const FileWindows&) = delete;
    FileWindows& operator=(const FileWindows&) = delete;

    /// Opens each file in its window and brings the windows to the front.
    void open(const QStringList& files);
    /// Brings the visible windows to the front; false when none is shown.
    bool raise();
    [[nodiscard]] const std::vector<std::unique_ptr<TFrmShemaFile>>& windows() const { return m_windows; }

private:
    Program* m_program;
    std::vector<std::unique_ptr<TFrmShemaFile>> m_windows;
};

}  // namespace app
