#pragma once
// The single-instance lock: an exclusive lock on a file named after the program in the user's
// runtime directory. The system drops the lock when the process ends in any way, so a run that
// crashed never blocks the next one.
//
// Only a running copy of the same user counts. A lock that cannot be taken for any other reason
// (a runtime directory that is not the user's or not writable, as inherited through su; a file of
// that name made by another user) lets the program start; why() says what happened.

#include <string>

namespace site {

class SingleInstanceLock {
public:
    enum class Result {
        Acquired,        ///< no other copy of this user runs
        RunningAlready,  ///< another copy of this user holds the lock
        Unavailable,     ///< no lock could be taken; the program starts anyway (see why())
    };

    /// Tries to take the lock "name". The lock file lives in $XDG_RUNTIME_DIR when that is a
    /// directory of this user that the user may write, otherwise in the temporary directory
    /// with the user id in its name.
    explicit SingleInstanceLock(const std::string& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    [[nodiscard]] Result result() const { return m_result; }
    /// Whether this copy may run: the lock is held or could not be taken at all.
    [[nodiscard]] bool mayRun() const { return m_result != Result::RunningAlready; }
    [[nodiscard]] bool acquired() const { return m_result == Result::Acquired; }
    [[nodiscard]] const std::string& path() const { return m_path; }
    /// What stood in the way (a runtime directory passed over, the lock not taken), for standard
    /// error; empty when nothing did.
    [[nodiscard]] const std::string& why() const { return m_why; }

private:
    bool tryPath(const std::string& path);

    std::string m_path;
    std::string m_why;
    Result m_result = Result::Unavailable;
    int m_fd = -1;
};

}  // namespace site
