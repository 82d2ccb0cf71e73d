/*
 * Runs the life of each client connection for the server declared in server.h. accept admits a
 * socket, or evicts an idle one to make room, and gives it a Conn entry in m_conns with one
 * single-shot timer. readFrom buffers bytes and parses pipelined request heads one after another.
 * answer writes each response, or turns the connection into an event stream, and fail and drop end
 * it. The one timer is re-armed for each phase: head timeout from a head's first byte, idle
 * timeout between requests, a 2 s grace while closing, and stopped while streaming. Every slot
 * looks its socket up in m_conns first, because drop may already have removed it.
 */
#include "web/server.h"

#include <QHash>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace web {

QByteArray logLine(const QByteArray& method, const QByteArray& target, int status, qint64 bytes, qint64 ms) {
    QByteArray t = target.left(200);
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    QByteArray m = method.left(16);
    for (char& c : m)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return m + " " + t + " " + QByteArray::number(status) + " " + QByteArray::number(bytes) + " " +
           QByteArray::number(ms) + "ms";
}

std::vector<QByteArray> loopbackHosts(quint16 port) {
    const QByteArray p = ":" + QByteArray::number(port);
    return {"127.0.0.1" + p, "localhost" + p, "[::1]" + p};
}

// The ping timer is a child of the server and runs for its whole life, every streamPingMs.
Server::Server(std::unique_ptr<QTcpServer> tcp, ServerOptions options, Handler handler)
    : m_tcp(std::move(tcp)), m_options(std::move(options)), m_handler(std::move(handler)) {
    m_tcp->setMaxPendingConnections(64);
    connect(m_tcp.get(), &QTcpServer::pendingConnectionAvailable, this, &Server::accept);
    m_ping = new QTimer(this);
    connect(m_ping, &QTimer::timeout, this, &Server::ping);
    m_ping->start(m_options.streamPingMs);
}

// Disconnecting first keeps the sockets' disconnected and error slots from calling drop on a
// server that is being destroyed.
Server::~Server() {
    for (auto& [socket, conn] : m_conns) {
        socket->disconnect(this);
        socket->deleteLater();
    }
}

bool Server::listen(const QHostAddress& address, quint16 port) {
    if (!m_tcp->listen(address, port)) return false;
    // serverPort is the port actually bound, so listening on port 0 still yields the right Host
    // values. Only loopback addresses replace the hosts given in the options.
    if (address.isLoopback()) m_options.hosts = loopbackHosts(m_tcp->serverPort());
    return true;
}
quint16 Server::port() const {
    return m_tcp->serverPort();
}
QString Server::errorString() const {
    return m_tcp->errorString();
}

// Counts streaming connections of the group, including ones already marked closing that have not
// been dropped yet.
int Server::streams(const QString& group) const {
    int n = 0;
    for (const auto& [socket, conn] : m_conns)
        if (conn.streaming && conn.group == group) ++n;
    return n;
}

// A zero or negative time stops the timer; answer uses 0 so that an event stream never times out.
void Server::arm(Conn& conn, int ms) {
    if (ms <= 0)
        conn.timer->stop();
    else
        conn.timer->start(ms);
}

// Only a connection with no partial head, no stream and no pending close may be evicted by
// makeRoom.
bool Server::idle(const Conn& conn) const {
    return conn.buffer.isEmpty() && !conn.streaming && !conn.closing;
}

bool Server::makeRoom(const QHostAddress& peer) {
    int own = 0;
    for (const auto& [socket, conn] : m_conns)
        if (conn.peer == peer) ++own;
    const bool peerFull = own >= m_options.maxPerPeer;
    const bool full = static_cast<int>(m_conns.size()) >= m_options.maxConnections;
    if (!peerFull && !full) return true;
    // The oldest idle connection of the newcomer's own peer goes first; when only the server is
    // full, the oldest idle one of whoever holds the most.
    QHash<QHostAddress, int> held;
    // held counts every connection of each peer, idle or not. It is filled only when the server as
    // a whole is full, because a full peer only ever loses one of its own.
    if (!peerFull)
        for (const auto& [socket, conn] : m_conns) ++held[conn.peer];
    QTcpSocket* victim = nullptr;
    const Conn* chosen = nullptr;
    for (const auto& [socket, conn] : m_conns) {
        // When the newcomer's peer is full, only that peer's idle connections are candidates, even
        // if the server is full too.
        if (!idle(conn) || (peerFull && conn.peer != peer)) continue;
        // && binds tighter than ?:, so when the peer is full only serial decides and held is not
        // read. Otherwise the peer holding more wins and equal holdings fall back to the older
        // serial: if A holds 3 and B holds 5, B's oldest idle connection goes.
        const bool better = !chosen || (!peerFull && held[conn.peer] != held[chosen->peer]
                                            ? held[conn.peer] > held[chosen->peer]
                                            : conn.serial < chosen->serial);
        if (better) {
            victim = socket;
            chosen = &conn;
        }
    }
    // No idle candidate: accept answers the newcomer with 503 instead.
    if (!victim) return false;
    drop(victim);
    return true;
}

void Server::accept() {
    while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        if (!makeRoom(peer)) {
            // Full: the newcomer hears so at once and the others are not disturbed.
            socket->write(responseHead(503, "text/plain; charset=utf-8", 5, false, "Retry-After: 5\r\n") +
                          "busy\n");
            // disconnectFromHost lets the 503 go out before closing. The socket never enters
            // m_conns, so it is deleted on disconnect, or after 2 s if the peer never closes.
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(2000, socket, &QObject::deleteLater);
            std::fprintf(stderr, "skorna-web: connection refused: %d open\n",
                         static_cast<int>(m_conns.size()));
            continue;
        }
        // operator[] creates the entry with default flags; the serial increases with each
        // acceptance, so smaller means older.
        Conn& conn = m_conns[socket];
        conn.peer = peer;
        conn.serial = ++m_serial;
        // The timer is a child of the socket and is deleted with it.
        conn.timer = new QTimer(socket);
        conn.timer->setSingleShot(true);
        // The one timeout means different things by state. Too many unread answers means a client
        // that reads nothing and is dropped. A partial head means it came too slowly, so 408.
        // Anything else is an idle connection or an expired closing grace, and it is dropped.
        connect(conn.timer, &QTimer::timeout, this, [this, socket] {
            auto it = m_conns.find(socket);
            if (it == m_conns.end()) return;
            if (socket->bytesToWrite() > m_options.maxQueuedBytes) {
                std::fprintf(
                    stderr, "skorna-web: %s\n",
                    logLine("-", "(a client that reads nothing of its answers)", 0, 0, 0).constData());
                drop(socket);
            } else if (!it->second.buffer.isEmpty())
                fail(socket, 408, "the request head did not come in time");
            else
                drop(socket);
        });
        arm(conn, m_options.idleTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A client that has read its queued answers gets its next pipelined request answered.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            auto it = m_conns.find(socket);
            // Half of maxQueuedBytes keeps pipelined requests from resuming at every small drain:
            // with the default 8 MiB limit, parsing resumes once 4 MiB or less is queued.
            if (it != m_conns.end() && !it->second.buffer.isEmpty() &&
                socket->bytesToWrite() <= m_options.maxQueuedBytes / 2)
                readFrom(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError e) {
            // A remote close is ignored here; the disconnected slot above drops the connection.
            if (e != QAbstractSocket::RemoteHostClosedError) drop(socket);
        });
        // Bytes that came in with the connection are parsed now rather than on a later readyRead.
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

void Server::drop(QTcpSocket* socket) {
    auto it = m_conns.find(socket);
    if (it == m_conns.end()) return;
    // The entry is erased before abort, and the server's slots are disconnected first, so a signal
    // raised by abort reaches no slot of this server.
    m_conns.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void Server::fail(QTcpSocket* socket, int status, const QByteArray& what) {
    auto it = m_conns.find(socket);
    if (it == m_conns.end()) return;
    const QByteArray body = reasonPhrase(status) + "\n";
    socket->write(responseHead(status, "text/plain; charset=utf-8", body.size(), false) + body);
    std::fprintf(stderr, "skorna-web: %s\n",
                 logLine("-", "(" + what + ")", status, body.size(), 0).constData());
    // closing stops any further parsing and a cleared buffer stops more heads; when the 2 s grace
    // ends, the timer finds an empty buffer and drops the socket.
    it->second.closing = true;
    it->second.buffer.clear();
    socket->disconnectFromHost();
    arm(it->second, 2000);
}

void Server::readFrom(QTcpSocket* socket) {
    auto it = m_conns.find(socket);
    if (it == m_conns.end()) return;
    Conn& conn = it->second;
    // Never more than a head's worth in memory: the limits are checked on what is held.
    const qint64 room = m_options.limits.maxHead + 4 - conn.buffer.size();
    if (conn.closing || conn.streaming || room <= 0) {
        socket->readAll();  // a stream or a closing connection sends nothing we read
        // A full buffer on an open, non-streaming connection is answered with 431; a stream or a
        // closing connection just has its input discarded.
        if (!conn.closing && !conn.streaming) fail(socket, 431, "head over the limit");
        return;
    }
    const bool wasEmpty = conn.buffer.isEmpty();
    conn.buffer += socket->read(room);
    // The head timeout starts with the first byte of a new head and is not extended by later
    // reads.
    if (wasEmpty && !conn.buffer.isEmpty()) arm(conn, m_options.headTimeoutMs);
    while (!conn.buffer.isEmpty() && !conn.closing && !conn.streaming) {
        if (socket->bytesToWrite() > m_options.maxQueuedBytes) {
            // Until the client reads, what it sends stays with the kernel, which slows it down;
            // one that reads nothing at all is let go.
            socket->setReadBufferSize(m_options.limits.maxHead + 4);
            arm(conn, m_options.idleTimeoutMs);
            return;
        }
        socket->setReadBufferSize(0);
        ParseResult r = parseRequestHead(conn.buffer, m_options.limits);
        if (r.state == ParseResult::State::Incomplete) {
            // An incomplete head is topped up from what the socket already holds; otherwise the
            // code waits for readyRead, or answers 431 once the buffer is full.
            if (socket->bytesAvailable() > 0 && conn.buffer.size() < m_options.limits.maxHead + 4) {
                conn.buffer += socket->read(m_options.limits.maxHead + 4 - conn.buffer.size());
                continue;
            }
            if (conn.buffer.size() >= m_options.limits.maxHead + 4) fail(socket, 431, "head over the limit");
            return;
        }
        if (r.state == ParseResult::State::Bad) {
            fail(socket, r.status, "malformed request");
            return;
        }
        // Only the parsed head is removed; any following bytes are taken as the next pipelined
        // request.
        conn.buffer.remove(0, r.consumed);
        answer(socket, conn, r.request);
        // conn refers into m_conns, so if answer's work removed the entry the loop must stop
        // before touching it.
        if (m_conns.find(socket) == m_conns.end()) return;
    }
    // With every request answered, the idle timeout replaces the head timeout.
    if (conn.buffer.isEmpty() && !conn.closing && !conn.streaming) arm(conn, m_options.idleTimeoutMs);
}

void Server::answer(QTcpSocket* socket, Conn& conn, const Request& request) {
    QElapsedTimer clock;
    clock.start();
    const bool head = request.method == "HEAD";
    Response response;
    // Checks run in order: method (405), Host against the list (421), credentials (401); only a
    // request passing all three reaches the handler.
    if (request.method != "GET" && !head) {
        response.status = 405;
        response.contentType = "text/plain; charset=utf-8";
        response.body = "Method Not Allowed\n";
        response.extraHeaders = "Allow: GET, HEAD\r\n";
    } else if (!m_options.hosts.empty() &&
               std::find(m_options.hosts.begin(), m_options.hosts.end(), request.header("host").toLower()) ==
                   m_options.hosts.end()) {
        response.status = 421;
        response.contentType = "text/plain; charset=utf-8";
        response.body = "Misdirected Request\n";
    } else if (m_options.checkCredentials && [&] {
                   const QByteArray auth = request.header("authorization");
                   if (!auth.startsWith("Basic ")) return true;
                   const auto result = QByteArray::fromBase64Encoding(
                       auth.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
                   if (!result) return true;
                   const QByteArray& decoded = result.decoded;
                   const qsizetype colon = decoded.indexOf(':');
                   if (colon <= 0) return true;
                   return !m_options.checkCredentials(decoded.left(colon), decoded.mid(colon + 1));
               }()) {
        response.status = 401;
        response.contentType = "text/plain; charset=utf-8";
        response.body = "Unauthorized\n";
        response.extraHeaders =
            "WWW-Authenticate: Basic realm=\"" + m_options.realm + "\", charset=\"UTF-8\"\r\n";
    } else {
        try {
            response = m_handler(request);
        } catch (const std::exception& e) {
            // The response is reset, so fields the handler set before throwing are not sent with
            // the 500.
            response = Response{};
            response.status = 500;
            response.contentType = "text/plain; charset=utf-8";
            response.body = "Internal Server Error\n";
            std::fprintf(stderr, "skorna-web: %s\n", e.what());
        }
    }
    // A stream is never kept alive. A HEAD to a stream endpoint takes the else branch with
    // keepAlive false, so it gets a head without a body and the connection then closes.
    const bool keepAlive = request.keepAlive && !response.stream;
    if (response.stream && !head) {
        socket->write(responseHead(response.status, "text/event-stream; charset=utf-8", -1, true,
                                   "Cache-Control: no-store\r\nX-Accel-Buffering: no\r\n") +
                      response.body);
        conn.streaming = true;
        conn.group = response.group;
        // The timer is stopped, so an open stream never times out; ping writes to it instead.
        arm(conn, 0);
    } else {
        socket->write(responseHead(response.status, response.contentType, response.body.size(), keepAlive,
                                   response.extraHeaders));
        if (!head) socket->write(response.body);
        // Without keep-alive, disconnectFromHost flushes the answer first, and the 2 s timer drops
        // a peer that does not close.
        if (!keepAlive) {
            conn.closing = true;
            socket->disconnectFromHost();
            arm(conn, 2000);
        }
    }
    std::fprintf(stderr, "skorna-web: %s\n",
                 logLine(request.method, request.target, response.status, head ? 0 : response.body.size(),
                         clock.elapsed())
                     .constData());
}

int Server::broadcast(const QString& group, const QByteArray& event) {
    int n = 0;
    for (auto& [socket, conn] : m_conns) {
        if (!conn.streaming || conn.group != group) continue;
        // A reader that does not keep up is let go rather than buffered without end.
        if (socket->bytesToWrite() > 4 * 1024 * 1024) {
            conn.closing = true;
            socket->disconnectFromHost();
            continue;
        }
        socket->write(event);
        ++n;
    }
    return n;
}

void Server::ping() {
    for (auto& [socket, conn] : m_conns)
        if (conn.streaming && !conn.closing) socket->write(": ping\n\n");
}

}  // namespace web
