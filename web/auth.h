#pragma once
// Users of the server: a file in the format `htpasswd -B` writes ("name:$2y$..." a line), the
// passwords checked with the system's crypt.

#include <QByteArray>
#include <map>
#include <string>

namespace web {

class Users {
public:
    /// Reads `path`; throws std::runtime_error naming the file when it cannot be read or holds
    /// no user with a bcrypt hash. Lines of other hash kinds are refused the same way: a weak hash
    /// must not let anyone in.
    static Users read(const std::string& path);
    /// Whether `user` is known and `password` is theirs (a constant-time comparison of hashes).
    [[nodiscard]] bool check(const QByteArray& user, const QByteArray& password) const;
    [[nodiscard]] size_t size() const { return m_hashes.size(); }

private:
    std::map<QByteArray, QByteArray> m_hashes;
};

/// Whether `password` matches the crypt(3) `hash`.
bool cryptMatches(const QByteArray& password, const QByteArray& hash);

}  // namespace web
