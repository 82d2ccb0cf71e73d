#pragma once
// Errors of the table engine. Every failure names the table (or alias, or file) it concerns, so
// that a message shown to an operator or printed by the command-line tool says what went wrong where.

#include <stdexcept>
#include <string>

namespace db {

class DbError : public std::runtime_error {
public:
    /// ReadOnly: the change was refused because the folder (or file) may not be written by this
    /// user; nothing was changed. Callers tell the operator so instead of a general failure.
    /// DiskFull, ReadOnlyFileSystem, NoPermission: a file could not be written for that reason;
    /// file() then names it, and it was left as it was.
    /// OutsideInstallation: the table lies outside the installation being worked on, and writes
    /// there were not allowed (db::setWriteBoundary); nothing was changed.
    /// Busy: another writer or exclusive user holds the table's lock file (file() names it) and did
    /// not let go within the session's patience; nothing was changed, and a later try may succeed.
    enum class Cause {
        Other,
        ReadOnly,
        DiskFull,
        ReadOnlyFileSystem,
        NoPermission,
        OutsideInstallation,
        Busy
    };

    explicit DbError(const std::string& what, Cause cause = Cause::Other, std::string file = {})
        : std::runtime_error(what), m_cause(cause), m_file(std::move(file)) {}
    explicit DbError(const char* what, Cause cause = Cause::Other)
        : std::runtime_error(what), m_cause(cause) {}

    Cause cause() const { return m_cause; }
    /// The change was refused because nothing may be written there; nothing was changed.
    bool readOnly() const {
        return m_cause == Cause::ReadOnly || m_cause == Cause::ReadOnlyFileSystem ||
               m_cause == Cause::NoPermission;
    }
    const std::string& file() const { return m_file; }

private:
    Cause m_cause;
    std::string m_file;
};

}  // namespace db
