#pragma once
// How a second start of the viewer hands its request to the running copy: over a local socket
// beside the single-instance lock, the scheme files to open (absolute paths), or none; the
// running copy opens them and comes to the front, and the second start ends.
//
// A request is the line "skorna-open 1", one line per file (the path percent-encoded, so that
// any name passes), and an empty line. The running copy answers "ok" when it has taken it.

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <optional>

class QLocalServer;

namespace app {

QByteArray encodeRequest(const QStringList& files);
/// The files of a whole request; nullopt while `data` is not one yet, or when it is not a request.
/// `complete` tells which: false for a request still arriving.
std::optional<QStringList> decodeRequest(const QByteArray& data, bool* complete = nullptr);

/// The largest request taken, and the most files in one.
inline constexpr qsizetype kMaxRequestBytes = 1 << 20;
inline constexpr qsizetype kMaxRequestFiles = 256;

/// The socket beside the lock file `lockPath` ("….lock" → "….socket").
QString channelPath(const QString& lockPath);

/// The running copy's end.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;
    /// Listens on `path`, removing what a copy that ended left there (the caller holds the lock).
    bool listen(const QString& path);
    [[nodiscard]] QString errorString() const;

signals:
    /// A second start asked to open `files` (maybe none) and be brought to the front.
    void requested(const QStringList& files);

private:
    QLocalServer* m_server;
};

/// The second start's end: hands `files` to the copy listening on `path`; true when it took them.
bool sendRequest(const QString& path, const QStringList& files, int timeoutMs = 5000);

}  // namespace app
