#pragma once
// The one way this program writes a file. The new contents go into a file beside the target,
// are flushed to the disk and checked at every step (closing included), and only then take the
// target's place in one rename. A failure at any step, or a kill, leaves the target as it was;
// the file beside it is removed (a killed writer's file is left locked by nobody, and the next
// start removes it: db::removeStaleReplacements).
//
// Failures name the target and say why in words an operator knows: the disk is full, the file
// system is read-only, this user may not write there.

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

/// Why a write failed.
enum class WriteCause { Other, DiskFull, ReadOnlyFileSystem, NoPermission };

/// The cause an errno value stands for.
WriteCause writeCauseOf(int err);

/// "the disk is full", "the file system is read-only", "permission denied", else strerror.
std::string writeCauseText(int err);

/// The operator's message for a file that could not be written: why (a full disk, a read-only file
/// system, a missing permission), which file, and that its previous contents are kept. UTF-8.
std::string writeFailureText(WriteCause cause, const std::string& path);

class WriteError : public std::runtime_error {
public:
    WriteError(const std::string& path, int err);
    WriteError(const std::string& path, const std::string& reason);
    const std::string& path() const { return m_path; }
    int error() const { return m_errno; }
    WriteCause cause() const { return writeCauseOf(m_errno); }

private:
    std::string m_path;
    int m_errno = 0;
};

class SafeFile {
public:
    /// Creates the file beside `target` (a symbolic link is followed: the file it leads to is
    /// replaced). Throws WriteError.
    explicit SafeFile(const std::string& target);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    /// The file that will be replaced (a link resolved).
    const std::string& target() const { return m_target; }
    /// The file being written ("." + target's name + "." + six letters, beside it).
    const std::string& tempPath() const { return m_temp; }
    /// Descriptor of the file being written; valid until finish().
    int fd() const { return m_fd; }

    /// Appends bytes; throws WriteError.
    void write(std::string_view bytes);
    /// Flushes the contents to the disk, gives the file the mode (and owner, where allowed) of the
    /// file it replaces and closes it, each step checked. Throws WriteError.
    void finish();
    /// finish() if not done, then renames the file over the target and makes the rename durable.
    /// Throws WriteError; the target is then as it was.
    void commit();
    /// The finished file is handed to someone else (it is neither removed nor renamed by this).
    void release() { m_released = true; }
    bool committed() const { return m_committed; }

private:
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    int m_lockFd = -1;
    bool m_finished = false;
    bool m_committed = false;
    bool m_released = false;
};

/// Writes `bytes` as the whole new contents of `target` through a SafeFile. Throws WriteError.
void writeFileWhole(const std::string& target, std::string_view bytes);

/// Renames `from` over `to` and syncs the folder; throws WriteError naming `to`.
void renameDurably(const std::string& from, const std::string& to);

/// For tests: every SafeFile that finishes while this is set fails with `err` (0 turns it off),
/// as a full disk would make it. Returns the previous value.
int setInjectedWriteFailure(int err);

}  // namespace platform
