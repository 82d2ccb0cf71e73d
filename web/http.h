#pragma once
// The HTTP/1.1 the server speaks, free of sockets so that it is tested directly: reading a request
// head within fixed bounds, decoding the path and the query, and writing a response head with the
// security headers every answer carries.

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace web {

/// Bounds of what a client may send before anything is answered.
struct Limits {
    int maxRequestLine = 4096;  ///< bytes, with its CRLF
    int maxHead = 16384;        ///< request line and every header, bytes
    int maxHeaders = 64;
};

struct Request {
    QByteArray method;
    QByteArray target;  ///< as sent
    QString path;       ///< percent-decoded once, UTF-8
    std::vector<std::pair<QString, QString>> query;
    std::vector<std::pair<QByteArray, QByteArray>> headers;  ///< names in lower case
    bool keepAlive = true;

    [[nodiscard]] QByteArray header(const QByteArray& lowerName) const;
    /// The query value of `name`, or none.
    [[nodiscard]] std::optional<QString> param(const QString& name) const;
};

struct ParseResult {
    enum class State { Incomplete, Complete, Bad } state = State::Incomplete;
    int status = 0;    ///< for Bad: 400, 414, 431, 501 or 505
    int consumed = 0;  ///< for Complete: bytes of the head, CRLFCRLF included
    Request request;
};

/// Reads the head at the start of `buffer`. Incomplete while more bytes may still make it whole
/// within the limits. A request with a body (Content-Length other than 0, Transfer-Encoding) is
/// Bad: nothing this server answers takes one.
ParseResult parseRequestHead(const QByteArray& buffer, const Limits& limits = {});

/// The path of a target decoded once. None for a path that is not absolute, holds a NUL, a
/// backslash, a control character, a "." or ".." segment, a '%' after decoding (double
/// encoding) or bytes that are not UTF-8: no route takes such a path.
std::optional<QString> decodePath(const QByteArray& rawPath);

/// "application/x-www-form-urlencoded" pairs: '+' is a space, %XX a byte, UTF-8 text.
std::vector<std::pair<QString, QString>> decodeQuery(const QByteArray& rawQuery);

/// The reason phrase of a status this server sends.
QByteArray reasonPhrase(int status);

/// Headers that every response carries: a content security policy that allows only the
/// server's own origin, no framing, no sniffing, no referrer.
QByteArray securityHeaders();

/// A whole response head: status line, Content-Type, Content-Length (none when negative),
/// Connection, the security headers and `extra` (each line ending in CRLF).
QByteArray responseHead(int status, const QByteArray& contentType, qint64 contentLength, bool keepAlive,
                        const QByteArray& extra = {});

}  // namespace web
