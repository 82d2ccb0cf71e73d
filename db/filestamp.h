#pragma once
// What tells one version of a file from another without reading it. The table engine, the
// equipment-state index and the state watch all ask it to know whether a file changed.

#include <sys/stat.h>

#include <string>

namespace db {

/// Device, inode, size and the times of the last change of a file. Equal stamps: the same file,
/// unchanged as far as a look can tell (a write within one tick of the clock may keep them; the
/// readers deal with that).
struct FileStamp {
    bool exists = false;
    unsigned long long dev = 0, ino = 0, size = 0;
    long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    bool operator==(const FileStamp&) const = default;
};

/// The stamp of the file at `path` (followed through links); exists is false when there is none.
inline FileStamp fileStamp(const std::string& path) {
    struct stat st {};
    FileStamp s;
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = static_cast<unsigned long long>(st.st_size);
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = st.st_mtim.tv_nsec;
    s.ctimeSec = st.st_ctim.tv_sec;
    s.ctimeNsec = st.st_ctim.tv_nsec;
    return s;
}

}  // namespace db
