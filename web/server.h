#pragma once
// A small HTTP/1.1 server on Qt's event loop: bounded request heads, a bounded number of
// connections, time limits for heads and idle connections, so that a slow or idle client never
// stalls the others; GET and HEAD only; optional basic authentication; event streams that stay
// open and receive what the owner broadcasts to their group.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "web/http.h"

class QTcpSocket;
class QTimer;

namespace web {

struct Response {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QByteArray extraHeaders;  ///< lines ending in CRLF
    /// An event stream: the head goes out, the connection stays open in `group`, and `body` is
    /// its first event.
    bool stream = false;
    QString group;
};

struct ServerOptions {
    Limits limits;
    int maxConnections = 512;
    /// Connections one peer address may hold. A newcomer over this (or over maxConnections) takes
    /// the place of an idle kept-alive connection, its own peer's first; with none idle it hears 503.
    int maxPerPeer = 64;
    /// Answers queued for a client that does not read: past this many bytes no further pipelined
    /// request of that connection is answered until the client has read them.
    qint64 maxQueuedBytes = 8 * 1024 * 1024;
    int headTimeoutMs = 10000;  ///< a head must be whole this long after its first byte
    int idleTimeoutMs = 30000;  ///< a kept-alive connection with no request is closed then
    int streamPingMs = 15000;   ///< an event stream hears a comment this often
    /// When set, every request must carry basic credentials this accepts.
    std::function<bool(const QByteArray& user, const QByteArray& password)> checkCredentials;
    QByteArray realm = "skorna";
    /// When not empty, the Host header must be one of these (lower case): a server on loopback
    /// answers no page that a foreign site's name was pointed at (DNS rebinding).
    std::vector<QByteArray> hosts;
};

/// The Host values under which a server on a loopback address is reached at `port`.
std::vector<QByteArray> loopbackHosts(quint16 port);

class Server : public QObject {
public:
    using Handler = std::function<Response(const Request&)>;

    /// `tcp` is the listening server (a QTcpServer or a QSslServer), owned from now on.
    Server(std::unique_ptr<QTcpServer> tcp, ServerOptions options, Handler handler);
    ~Server() override;

    bool listen(const QHostAddress& address, quint16 port);
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString errorString() const;
    [[nodiscard]] QAbstractSocket::SocketError serverError() const { return m_tcp->serverError(); }

    /// Sends one event to every stream of `group`; returns how many got it.
    int broadcast(const QString& group, const QByteArray& event);
    [[nodiscard]] int connections() const { return static_cast<int>(m_conns.size()); }
    [[nodiscard]] int streams(const QString& group) const;

private:
    struct Conn {
        QByteArray buffer;
        QHostAddress peer;
        quint64 serial = 0;  ///< order of acceptance, oldest first
        QTimer* timer = nullptr;
        bool streaming = false;
        QString group;
        bool closing = false;
    };
    void accept();
    /// Makes room for a newcomer from `peer`: false when every connection in the way is busy.
    bool makeRoom(const QHostAddress& peer);
    [[nodiscard]] bool idle(const Conn& conn) const;
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, Conn& conn, const Request& request);
    void fail(QTcpSocket* socket, int status, const QByteArray& what);
    void drop(QTcpSocket* socket);
    void arm(Conn& conn, int ms);
    void ping();

    std::unique_ptr<QTcpServer> m_tcp;
    ServerOptions m_options;
    Handler m_handler;
    std::map<QTcpSocket*, Conn> m_conns;
    QTimer* m_ping = nullptr;
    quint64 m_serial = 0;
};

/// One log line for a request: "METHOD TARGET STATUS BYTES MS" (the target cut to 200 bytes).
QByteArray logLine(const QByteArray& method, const QByteArray& target, int status, qint64 bytes, qint64 ms);

}  // namespace web
