#pragma once
// Scratch directories and small tables for the table-engine tests.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/session.h"
#include "db/table.h"

namespace dbtest {

/// A fresh directory under the system temporary directory, removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

/// A session over a configuration file in `dir` with the alias "data" pointing at `dir`.
struct ScratchSession {
    explicit ScratchSession(const TempDir& dir);
    db::Session session;
};

/// Runs `body` in a child process and returns what it returns ("" for success), or a text
/// saying how the child ended otherwise. Checks of other processes and other users go here.
std::string runInChild(const std::function<std::string()>& body);

/// Like runInChild, as an ordinary user: nobody (uid and gid 65534, no other groups) when the
/// tests run as root, otherwise the user running them. Files the body needs must be open to it.
std::string runAsOrdinaryUser(const std::function<std::string()>& body);

}  // namespace dbtest
