/*
 * Matches file names given in any letter case to what exists on disk, decides whether a folder may
 * be written, replaces whole files through platform::writeFileWhole, and keeps a process-wide
 * write boundary for tables. resolveCaseInsensitive is the base of the two existence checks.
 * replaceFile asks directoryWritable first, and tests can swap that answer through
 * setWritableCheck. setWriteBoundary stores the folder and flag that outsideWriteBoundary reads on
 * each later call.
 */
#include "db/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "db/error.h"
#include "platform/safefile.h"

#include <cctype>
#include <filesystem>

namespace db {

namespace fs = std::filesystem;

namespace {

// ASCII comparison ignoring case, byte by byte through std::tolower; strings of different length
// never match.
bool iequal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string resolveCaseInsensitive(const std::string& path) {
    std::error_code ec;
    // An exact hit, including a dangling symbolic link (symlink_status does not follow it), is
    // returned untouched without scanning any directory.
    if (path.empty() || fs::exists(fs::symlink_status(path, ec))) return path;
    const fs::path input(path);
    fs::path current = input.root_path();
    bool lost = false;  // once a component is missing, the rest is kept as given
    for (const auto& part : input.relative_path()) {
        const std::string name = part.string();
        // Once a component has matched nothing, every later one is appended as given, so
        // "/data/NEW/x.db" with no NEW on disk comes back unchanged; "." and ".." are never
        // matched against entries.
        if (lost || name.empty() || name == "." || name == "..") {
            current /= part;
            continue;
        }
        fs::path exact = current / part;
        if (fs::exists(fs::symlink_status(exact, ec))) {
            current = exact;
            continue;
        }
        bool found = false;
        // A relative path with no resolved part yet is searched from the current directory.
        const fs::path dir = current.empty() ? fs::path(".") : current;
        // The first case-insensitive match in directory order wins; a listing error stops the scan
        // and the component counts as missing. Example: "/data/PST.DB" with "/data/pst.db" on disk
        // gives "/data/pst.db".
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string candidate = it->path().filename().string();
            if (iequal(candidate, name)) {
                current /= candidate;
                found = true;
                break;
            }
        }
        if (!found) {
            current /= part;
            lost = true;
        }
    }
    return current.string();
}

bool existsCaseInsensitive(const std::string& path) {
    std::error_code ec;
    return fs::exists(resolveCaseInsensitive(path), ec);
}

bool isDirectoryCaseInsensitive(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(resolveCaseInsensitive(path), ec);
}

namespace {

WritableCheck g_writableCheck = nullptr;

}  // namespace

bool directoryWritable(const std::string& directory) {
    if (g_writableCheck) return g_writableCheck(directory);
    // Creating or renaming an entry needs both write and search permission on the directory, hence
    // W_OK together with X_OK.
    return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

WritableCheck setWritableCheck(WritableCheck check) {
    const WritableCheck previous = g_writableCheck;
    g_writableCheck = check;
    return previous;
}

ReplaceResult replaceFile(const std::string& pathIn, const std::string& data, const std::string& what) {
    // A link (an administrator's session.ini kept elsewhere) stays a link: its file is replaced.
    std::error_code ec;
    // A link is followed to its final target, so that file is replaced and the link itself stays;
    // if the target cannot be resolved, path comes back empty and the write is refused with an
    // error.
    const std::string path =
        fs::is_symlink(fs::symlink_status(pathIn, ec)) ? fs::weakly_canonical(pathIn, ec).string() : pathIn;
    if (path.empty()) throw DbError(what + " cannot be written: the link " + pathIn + " leads nowhere");
    const fs::path target(path);
    const std::string dirName =
        target.parent_path().empty() ? std::string(".") : target.parent_path().string();
    struct stat old {};
    const bool hadFile = ::stat(path.c_str(), &old) == 0;
    // A refusal known in advance returns ReadOnly before anything is written; an existing file
    // must itself be writable, not only its folder.
    if (!directoryWritable(dirName) || (hadFile && ::access(path.c_str(), W_OK) != 0))
        return ReplaceResult::ReadOnly;
    try {
        platform::writeFileWhole(path, data);
    } catch (const platform::WriteError& e) {
        // Permission and read-only file system failures found during the write are reported as
        // ReadOnly like the precheck; a full disk keeps its own cause so callers can tell it
        // apart.
        if (e.cause() == platform::WriteCause::NoPermission ||
            e.cause() == platform::WriteCause::ReadOnlyFileSystem)
            return ReplaceResult::ReadOnly;
        throw DbError(
            what + " cannot be written: " + platform::writeCauseText(e.error()),
            e.cause() == platform::WriteCause::DiskFull ? DbError::Cause::DiskFull : DbError::Cause::Other,
            path);
    }
    return ReplaceResult::Written;
}

namespace {
std::string g_boundary;
bool g_allowOutside = false;
}  // namespace

void setWriteBoundary(const std::string& folder, bool allowOutside) {
    g_boundary = folder;
    g_allowOutside = allowOutside;
}

std::string writeBoundary() {
    return g_boundary;
}

bool isInside(const std::string& path, const std::string& folder) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    const fs::path rel = target.lexically_relative(base);
    // An empty result means no common root, and a leading ".." means the path climbs out of the
    // folder. Example: folder "/inst" gives "data/a.db" (inside) for "/inst/data/a.db",
    // "../x/a.db" (outside) for "/x/a.db", and "." (inside) for "/inst" itself.
    return !rel.empty() && *rel.begin() != "..";
}

bool outsideWriteBoundary(const std::string& path) {
    // With no boundary set, or allowOutside given, no path is ever outside.
    return !g_boundary.empty() && !g_allowOutside && !isInside(path, g_boundary);
}

std::string tablePath(const std::string& directory, const std::string& tableName) {
    fs::path name(tableName);
    // "pst" becomes "pst.DB"; a name with any extension keeps it as written.
    if (!name.has_extension()) name += ".DB";
    // An absolute table name ignores the directory.
    if (directory.empty() || name.is_absolute()) return name.string();
    return (fs::path(directory) / name).string();
}

}  // namespace db
