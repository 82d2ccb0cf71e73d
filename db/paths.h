#pragma once
// File names as a copied Windows installation needs them: tables and directories are named in the
// data with whatever letter case the original system used ("PST.DB", "veskK1"), while the copy on
// disk may say "pst.db" or "VESKK1".

#include <string>

namespace db {

/// The existing path that matches `path` when letter case (ASCII) is ignored component by
/// component; an exact match wins. Components from the first one that matches nothing on are
/// kept as given (so a new file lands in the existing directory).
std::string resolveCaseInsensitive(const std::string& path);

/// Whether a file or directory exists under `path`, ignoring letter case.
bool existsCaseInsensitive(const std::string& path);
bool isDirectoryCaseInsensitive(const std::string& path);

/// Whether this user may create and replace files in `directory` (asked of the system, which
/// also knows read-only file systems). Tests put their own answer in place with setWritableCheck,
/// since a superuser may write into any folder.
bool directoryWritable(const std::string& directory);
using WritableCheck = bool (*)(const std::string& directory);
/// Replaces the check (nullptr restores the system's); returns the one it replaces.
WritableCheck setWritableCheck(WritableCheck check);

enum class ReplaceResult { Written, ReadOnly };
/// Replaces the file `path` with `data` in one rename, so that a reader sees the old or the new
/// file whole. A new file gets the permissions the umask leaves; a replaced one keeps its
/// permissions (and its owner, where the system allows); a symbolic link stays one and the file it
/// leads to is replaced. ReadOnly, with nothing changed, when this
/// user may not write the file or its folder; throws DbError naming `what` and the cause (a full
/// disk) for other failures, leaving the old file as it was.
ReplaceResult replaceFile(const std::string& path, const std::string& data, const std::string& what);

/// Tables are written only inside `folder` (the installation being worked on) unless
/// `allowOutside`; an empty folder lifts the boundary (the default).
void setWriteBoundary(const std::string& folder, bool allowOutside);
/// Whether writing `path` would cross the boundary.
bool outsideWriteBoundary(const std::string& path);
/// The folder of the boundary ("" when there is none).
std::string writeBoundary();

/// Whether `path` lies inside `folder` (both made absolute, links resolved as far as they exist).
bool isInside(const std::string& path, const std::string& folder);

/// Joins a directory and a table name; a name without an extension gets ".DB".
std::string tablePath(const std::string& directory, const std::string& tableName);

}  // namespace db
