// skorna-web: the district's schemes with their live states, read-only, in any browser.

#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "blocks/kinds.h"
#include "platform/pause.h"
#include "platform/texts.h"
#include "site/startup.h"
#include "web/auth.h"
#include "web/server.h"
#include "web/webapp.h"

namespace {

// The help in the locale's language: each sentence is in the catalogue as written here; the
// options, their values and the program's name stay as they are.
std::string usageText() {
    using platform::tx;
    // indent counts UTF-8 code points, not bytes: every byte that is not a continuation byte
    // (10xxxxxx) counts as one. The wrapped "[--insecure]" then lines up under the text after a
    // translated prefix; the English "Usage: skorna-web " gives 18.
    const std::string usage = tx("Usage: ") + "skorna-web ";
    size_t indent = 0;
    for (const char c : usage) indent += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    std::string out =
        usage + "--dir INSTALLATION [--listen ADDR:PORT] [--users FILE --cert CERT --key KEY]\n" +
        std::string(indent, ' ') + "[--insecure]\n" +
        tx("Serves the district's schemes with live equipment states to browsers, read-only.") + "\n";
    const struct {
        const char* option;
        const char* help;
    } options[] = {
        {"--dir DIR", "the installation (with option.ini and session.ini); nothing is written to it"},
        {"--listen ADDR:PORT", "where to listen (default 127.0.0.1:8080)"},
        {"--users FILE", "users allowed in: a file written by htpasswd -B (bcrypt)"},
        {"--cert FILE", "TLS certificate (PEM), with --key"},
        {"--key FILE", "TLS private key (PEM)"},
        {"--insecure", "allow a non-loopback address without TLS and users (closed networks only)"},
    };
    for (const auto& o : options) {
        std::string line = std::string("  ") + o.option;
        // Pads the option column to at least 20 characters plus one space. "  --dir DIR" (11)
        // grows to 21, and "  --listen ADDR:PORT" (20) also becomes 21, so every help text starts
        // at least one space after its option.
        line.resize(std::max<size_t>(line.size() + 1, 21), ' ');
        out += line + tx(o.help) + "\n";
    }
    return out + "  --help, --version\n";
}

// Only fatal and critical Qt messages reach stderr; warnings and debug output are dropped.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::fprintf(stderr, "skorna-web: %s\n", text.toLocal8Bit().constData());
}

// Why the server cannot listen, in the locale's language where the cause is a common one.
std::string listenFailure(const web::Server& server) {
    switch (server.serverError()) {
        case QAbstractSocket::AddressInUseError:
            return platform::tx("the address is already in use (is skorna-web running already?)");
        case QAbstractSocket::SocketAccessError:
            return platform::tx("permission denied (ports below 1024 need privileges)");
        case QAbstractSocket::SocketAddressNotAvailableError:
            return platform::tx("this machine has no such address");
        default:
            return server.errorString().toStdString();
    }
}

// Usage errors exit with 2, after the translated reason and the whole help.
int usage(const std::string& why) {
    std::fprintf(stderr, "skorna-web: %s\n%s", platform::tx(why).c_str(), usageText().c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The terminal's lines follow the locale, as skorna-cli's do.
    platform::useTexts(platform::localeTextMode());
    // listen defaults to loopback, which needs neither TLS nor users.
    std::string dir, listen = "127.0.0.1:8080", usersFile, certFile, keyFile;
    bool insecure = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument and advances i past it. It returns false when the option is
        // the last argument.
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        // --help and --version answer at once, wherever they stand, before --dir or any other
        // check is required.
        if (a == "--help") {
            std::fputs(usageText().c_str(), stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("skorna-web %s\n", SKORNA_VERSION);
            return 0;
        }
        if (a == "--insecure") {
            insecure = true;
        } else if (a == "--dir" || a == "--listen" || a == "--users" || a == "--cert" || a == "--key") {
            std::string v;
            if (!value(v)) return usage(a + " needs a value");
            (a == "--dir"      ? dir
             : a == "--listen" ? listen
             : a == "--users"  ? usersFile
             : a == "--cert"   ? certFile
                               : keyFile) = v;
        } else {
            return usage("unknown argument " + a);
        }
    }
    if (dir.empty()) return usage("--dir is required");
    // rfind keeps an IPv6 address whole: "[::1]:8080" gives host "[::1]", which loses its
    // brackets, and port "8080".
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos) return usage("--listen takes ADDR:PORT");
    std::string host = listen.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    bool portOk = false;
    // toUInt fails on an empty or non-numeric port; values above 65535 are refused just below.
    const uint port = QString::fromStdString(listen.substr(colon + 1)).toUInt(&portOk);
    QHostAddress address;
    // setAddress accepts only a numeric address, so host names are refused.
    if (!portOk || port > 65535 || !address.setAddress(QString::fromStdString(host)))
        return usage("--listen takes ADDR:PORT with a numeric address, such as 127.0.0.1:8080 or [::1]:8080");
    // Both or neither; tls below depends on certFile alone.
    if (certFile.empty() != keyFile.empty()) return usage("--cert and --key go together");

    // Qt's offscreen platform unless the user chose one, so the server needs no display while it
    // paints schemes.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQt);
    // Qt sees only the program name, so none of our options is taken as a Qt option.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    platform::markEventLoopThread();

    const bool loopback = address.isLoopback();
    const bool tls = !certFile.empty();
    // On loopback anything goes. Off loopback, TLS and users are both required unless --insecure
    // is given, in which case the warning below names what is missing.
    if (!loopback && !insecure && (!tls || usersFile.empty()))
        return usage("listening on " + listen +
                     " (not loopback) needs --users and --cert/--key, or --insecure on a closed network");
    if (!loopback && insecure && (!tls || usersFile.empty()))
        std::fprintf(
            stderr, "skorna-web: %s%s%s\n", platform::tx("WARNING: --insecure: ").c_str(), listen.c_str(),
            platform::tx(!tls && usersFile.empty() ? " is served to the network without TLS and without users"
                         : !tls                    ? " is served to the network without TLS"
                                                   : " is served to the network without users")
                .c_str());

    // An installation that cannot be found ends the program with 1 before anything is loaded.
    const site::InstallationChoice choice = site::findInstallation({dir, {}, {}, {}});
    if (!choice.error.empty()) {
        std::fprintf(stderr, "skorna-web: %s\n", platform::tx(choice.error).c_str());
        return 1;
    }
    // Registered once here, before the server starts and before any scheme request.
    blocks::registerAllClasses();

    web::ServerOptions options;
    std::shared_ptr<web::Users> users;
    if (!usersFile.empty()) {
        try {
            // The users file is read once at start; an unreadable or malformed file ends the
            // program with 1.
            users = std::make_shared<web::Users>(web::Users::read(usersFile));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "skorna-web: %s\n", platform::tx(e.what()).c_str());
            return 1;
        }
        // The shared_ptr captured by the lambda keeps the users alive as long as options holds the
        // check. Without --users, checkCredentials keeps the default of ServerOptions.
        options.checkCredentials = [users](const QByteArray& u, const QByteArray& p) {
            return users->check(u, p);
        };
    }

    std::unique_ptr<QTcpServer> tcp;
    if (tls) {
        QFile cf(QString::fromStdString(certFile)), kf(QString::fromStdString(keyFile));
        if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "skorna-web: %s%s, %s\n",
                         platform::tx("cannot read the certificate or the key: ").c_str(), certFile.c_str(),
                         keyFile.c_str());
            return 1;
        }
        // Takes every certificate in the file, so a chain with intermediates is served whole.
        const auto certs = QSslCertificate::fromData(cf.readAll(), QSsl::Pem);
        // Tries RSA first. readAll left the file at its end, so the seek rewinds it before trying
        // EC. A key of neither kind stays null and is refused below.
        QSslKey key(kf.readAll(), QSsl::Rsa, QSsl::Pem);
        if (key.isNull()) {
            kf.seek(0);
            key = QSslKey(kf.readAll(), QSsl::Ec, QSsl::Pem);
        }
        if (certs.isEmpty() || key.isNull()) {
            std::fprintf(stderr, "skorna-web: %s%s, %s\n",
                         platform::tx("these are not a PEM certificate and its key: ").c_str(),
                         certFile.c_str(), keyFile.c_str());
            return 1;
        }
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificateChain(certs);
        config.setPrivateKey(key);
        // TLS 1.2 or newer only; a client that has not finished its handshake within 10000 ms is
        // dropped.
        config.setProtocol(QSsl::TlsV1_2OrLater);
        auto ssl = std::make_unique<QSslServer>();
        ssl->setSslConfiguration(config);
        ssl->setHandshakeTimeout(10000);
        tcp = std::move(ssl);
    } else {
        tcp = std::make_unique<QTcpServer>();
    }

    // Covers building WebApp, where reading the directory tables may throw, and also anything
    // thrown while the event loop runs.
    try {
        web::WebApp webApp(choice.dir);
        // webApp is declared first, so it outlives server, whose handler holds a reference to it.
        web::Server server(std::move(tcp), options,
                           [&webApp](const web::Request& r) { return webApp.handle(r); });
        webApp.schemes().onStates = [&server](const QString& group, const QByteArray& json) {
            // A Server-Sent Events frame: an event line, one data line and a blank line. One data
            // line is enough because statesJson writes compact JSON without newlines.
            server.broadcast(group, "event: states\ndata: " + json + "\n\n");
        };
        // Failing to listen ends the program with 1 and names the cause through listenFailure.
        if (!server.listen(address, static_cast<quint16>(port))) {
            std::fprintf(stderr, "skorna-web: %s%s: %s\n", platform::tx("cannot listen on ").c_str(),
                         listen.c_str(), listenFailure(server).c_str());
            return 1;
        }
        // Tests and scripts find the port in this line: "http(s)://ADDRESS:PORT (".
        std::fprintf(stderr, "skorna-web %s: %s://%s:%u (%s%zu, %s%s)\n", SKORNA_VERSION,
                     tls ? "https" : "http", address.toString().toLocal8Bit().constData(), server.port(),
                     platform::tx("circuits served: ").c_str(), webApp.district().circuits.size(),
                     platform::tx("installation folder ").c_str(), choice.dir.c_str());
        // Runs until the application quits; its result is the exit code.
        return QGuiApplication::exec();
    } catch (const std::exception& e) {
        // Every exception that escapes here becomes one translated line and exit code 1.
        std::fprintf(stderr, "skorna-web: %s\n", platform::tx(site::startupFailureText(e)).c_str());
        return 1;
    }
}
