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
    enum class Cause { Other, ReadOnly };

    explicit DbError(const std::string& what, Cause cause = Cause::Other)
        : std::runtime_error(what), m_cause(cause) {}
    explicit DbError(const char* what, Cause cause = Cause::Other)
        : std::runtime_error(what), m_cause(cause) {}

    Cause cause() const { return m_cause; }
    bool readOnly() const { return m_cause == Cause::ReadOnly; }

private:
    Cause m_cause;
};

}  // namespace db
