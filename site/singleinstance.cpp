#include "site/singleinstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace site {

namespace {

// Why `dir` cannot hold this user's lock; empty when it can.
std::string unusableRuntimeDir(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return std::string(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return "not a directory";
    if (st.st_uid != ::getuid()) return "it belongs to user " + std::to_string(st.st_uid);
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return "it is not writable";
    return {};
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        const std::string problem = unusableRuntimeDir(runtime);
        if (problem.empty()) {
            if (tryPath(std::string(runtime) + "/" + name + ".lock")) return;
        } else {
            m_why = "XDG_RUNTIME_DIR " + std::string(runtime) + " is passed over (" + problem + "); ";
        }
    }
    tryPath("/tmp/" + name + "-" + std::to_string(::getuid()) + ".lock");
}

bool SingleInstanceLock::tryPath(const std::string& path) {
    m_path = path;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_why += "the single-instance lock " + path + " cannot be opened (" + std::strerror(errno) +
                 "); starting without it";
        m_result = Result::Unavailable;
        return false;
    }
    // A file of that name made by someone else says nothing about this user's copies, and its
    // maker could hold it to keep us out.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_why += "the single-instance lock " + path + " belongs to user " + std::to_string(st.st_uid) +
                 "; starting without it";
        m_result = Result::Unavailable;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            m_result = Result::RunningAlready;
            return true;
        }
        m_why += "the single-instance lock " + path + " cannot be taken (" + std::strerror(err) +
                 "); starting without it";
        m_result = Result::Unavailable;
        return false;
    }
    m_fd = fd;
    m_result = Result::Acquired;
    return true;
}

SingleInstanceLock::~SingleInstanceLock() {
    // The file stays: removing it could let a third start lock a new file while a second
    // still holds the old one.
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace site
