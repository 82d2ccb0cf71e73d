/*
 * Turns the raw bytes of a request head into a Request and builds the head of each answer.
 * parseRequestHead enforces the size limits first, even before the head is whole, then splits the
 * CRLF lines, checks the request line and each header, refuses any body, derives keep-alive, and
 * finally decodes the target with decodePath and decodeQuery. Both decoders share percentDecoded
 * and strictUtf8. responseHead takes its status text from reasonPhrase and always appends
 * securityHeaders, so every answer carries the same policy.
 */
#include "web/http.h"

#include <QList>
#include <QStringDecoder>
#include <algorithm>

namespace web {

// A linear search in which the first header of that name wins, so later duplicates are ignored. A
// missing header and an empty one both give an empty array. Names were lowered at parse time, so
// the caller must pass the name in lower case.
QByteArray Request::header(const QByteArray& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return {};
}

// The first matching key wins. A query part without '=' is still present, with an empty value.
std::optional<QString> Request::param(const QString& name) const {
    for (const auto& [key, value] : query)
        if (key == name) return value;
    return std::nullopt;
}

namespace {

// The token characters of HTTP, used for the method and for header names.
bool isTokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArray("!#$%&'*+-.^_`|~").contains(c);
}

// Returns -1 for a non-hex character, which percentDecoded turns into a failure.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; none for a '%' not followed by two hex digits.
std::optional<QByteArray> percentDecoded(const QByteArray& raw, bool plusIsSpace) {
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '%') {
            // At least two bytes must follow the '%'. For "%4", size 2 and i 0 give 2 >= 2, so the
            // result is none; "%41" passes.
            if (i + 2 >= raw.size()) return std::nullopt;
            const int hi = hexValue(raw[i + 1]);
            const int lo = hexValue(raw[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // For example "%2F" gives 2*16+15 = 47, a '/', so an encoded slash becomes a real
            // separator before decodePath splits segments.
            out.append(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    return out;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // Stateless, so each call judges its bytes alone; any invalid UTF-8 sets hasError and the text
    // is dropped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<QString> decodePath(const QByteArray& rawPath) {
    if (!rawPath.startsWith('/')) return std::nullopt;
    const auto bytes = percentDecoded(rawPath, false);
    if (!bytes) return std::nullopt;
    for (const char c : *bytes) {
        const auto u = static_cast<unsigned char>(c);
        // A '%' left after one decoding means the target held "%25", which is refused.
        if (u < 0x20 || u == 0x7f || c == '\\' || c == '%') return std::nullopt;
    }
    // The check runs on decoded bytes, so "%2e%2e" is caught as "..". An empty segment from "//"
    // passes.
    for (const QByteArray& segment : bytes->split('/'))
        if (segment == "." || segment == "..") return std::nullopt;
    return strictUtf8(*bytes);
}

// A bad pair is dropped alone, not the whole query. Empty parts from "&&" are skipped, and so is a
// value that decodes to a NUL.
std::vector<std::pair<QString, QString>> decodeQuery(const QByteArray& rawQuery) {
    std::vector<std::pair<QString, QString>> out;
    for (const QByteArray& part : rawQuery.split('&')) {
        if (part.isEmpty()) continue;
        const qsizetype eq = part.indexOf('=');
        const auto key = percentDecoded(eq < 0 ? part : part.left(eq), true);
        const auto value = percentDecoded(eq < 0 ? QByteArray() : part.mid(eq + 1), true);
        if (!key || !value) continue;
        const auto k = strictUtf8(*key);
        const auto v = strictUtf8(*value);
        if (!k || !v || v->contains(QChar(0))) continue;
        out.emplace_back(*k, *v);
    }
    return out;
}

// The bounds are checked before any parsing, so a client that never sends CRLF is refused by size
// and not held as Incomplete forever.
ParseResult parseRequestHead(const QByteArray& buffer, const Limits& limits) {
    ParseResult r;
    const auto bad = [&r](int status) {
        r.state = ParseResult::State::Bad;
        r.status = status;
        return r;
    };
    const qsizetype lineEnd = buffer.indexOf("\r\n");
    if (lineEnd < 0) {
        // With the defaults, 4096 bytes without a CRLF give 414; fewer stay Incomplete.
        if (buffer.size() >= limits.maxRequestLine) return bad(414);
        return r;
    }
    // The line is counted with its CRLF: 4095 bytes plus 2 make 4097 > 4096, so 414.
    if (lineEnd + 2 > limits.maxRequestLine) return bad(414);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() >= limits.maxHead) return bad(431);
        return r;
    }
    // headEnd + 4 is the head length including the blank line.
    if (headEnd + 4 > limits.maxHead) return bad(431);

    // Lines end in CRLF; a bare LF inside the head is malformed.
    QList<QByteArray> lines;
    // Every CRLF found lies at or before headEnd, so end is never -1. The last line read ends at
    // headEnd, which keeps the blank line out. With no headers, lines holds only the request line.
    for (qsizetype at = 0; at <= headEnd;) {
        const qsizetype end = buffer.indexOf("\r\n", at);
        lines.append(buffer.mid(at, end - at));
        at = end + 2;
    }
    const QByteArray& requestLine = lines[0];
    const QList<QByteArray> parts = requestLine.split(' ');
    // Exactly single spaces: a doubled space yields an empty part and more than three parts, so
    // 400.
    if (parts.size() != 3) return bad(400);
    Request& q = r.request;
    q.method = parts[0];
    q.target = parts[1];
    const QByteArray& version = parts[2];
    if (q.method.isEmpty() || !std::all_of(q.method.begin(), q.method.end(), isTokenChar)) return bad(400);
    // "HTTP/2.0" is a version this server does not speak (505); anything not starting "HTTP/" is
    // malformed (400).
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return bad(version.startsWith("HTTP/") ? 505 : 400);
    // The target must be printable ASCII without spaces; non-ASCII bytes must come
    // percent-encoded.
    for (const char c : q.target)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return bad(400);

    // lines.size() - 1 is the number of header lines.
    if (static_cast<int>(lines.size()) - 1 > limits.maxHeaders) return bad(431);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.contains('\n') || line.contains('\r')) return bad(400);
        const qsizetype colon = line.indexOf(':');
        // A colon at 0 means an empty header name.
        if (colon <= 0) return bad(400);
        const QByteArray name = line.left(colon).toLower();
        // The name is not trimmed, so "Host :" keeps a space, fails the token check and gives 400.
        if (!std::all_of(name.begin(), name.end(), isTokenChar)) return bad(400);
        const QByteArray value = line.mid(colon + 1).trimmed();
        for (const char c : value)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return bad(400);
        q.headers.emplace_back(name, value);
    }
    // An empty Host value is refused just like a missing one, since header returns empty for both.
    if (version == "HTTP/1.1" && q.header("host").isEmpty()) return bad(400);
    if (!q.header("transfer-encoding").isEmpty()) return bad(501);
    const QByteArray length = q.header("content-length");
    // Only the exact text "0" is accepted; "00" gives 400.
    if (!length.isEmpty() && length != "0") return bad(400);

    const QByteArray connection = q.header("connection").toLower();
    // HTTP/1.1 stays persistent unless "close" appears; HTTP/1.0 persists only with "keep-alive".
    // Both are substring tests on the lowered value.
    q.keepAlive = version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");

    // An absolute-form target is not one a browser sends to an origin server.
    const qsizetype question = q.target.indexOf('?');
    const QByteArray rawPath = question < 0 ? q.target : q.target.left(question);
    const auto path = decodePath(rawPath);
    if (!path) return bad(400);
    q.path = *path;
    // Without '?' the query stays empty; a lone "?" also gives no pairs.
    if (question >= 0) q.query = decodeQuery(q.target.mid(question + 1));
    r.state = ParseResult::State::Complete;
    // consumed lets the caller drop exactly the head and keep any bytes of a following request.
    r.consumed = static_cast<int>(headEnd + 4);
    return r;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 414:
            return "URI Too Long";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            // A status not listed still gets a well-formed status line.
            return "Status";
    }
}

QByteArray securityHeaders() {
    return "Content-Security-Policy: default-src 'self'; img-src 'self' blob: data:; style-src 'self'; "
           "script-src 'self'; connect-src 'self'; object-src 'none'; frame-ancestors 'none'; "
           "base-uri 'none'; form-action 'self'\r\n"
           "X-Content-Type-Options: nosniff\r\n"
           "X-Frame-Options: DENY\r\n"
           "Referrer-Policy: no-referrer\r\n"
           "Cross-Origin-Opener-Policy: same-origin\r\n"
           "Cross-Origin-Resource-Policy: same-origin\r\n";
}

QByteArray responseHead(int status, const QByteArray& contentType, qint64 contentLength, bool keepAlive,
                        const QByteArray& extra) {
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty()) h += "Content-Type: " + contentType + "\r\n";
    // A caller passing a negative length gets no Content-Length line at all.
    if (contentLength >= 0) h += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    h += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    h += securityHeaders();
    // extra goes after the security headers and before the closing blank line, so each of its
    // lines must already end in CRLF.
    h += extra;
    h += "\r\n";
    return h;
}

}  // namespace web
