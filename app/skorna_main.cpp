// skorna: the operator's viewer of the district's electrical schemes.

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/appsetup.h"
#include "app/filewindows.h"
#include "app/frmmain.h"
#include "app/instancechannel.h"
#include "app/program.h"
#include "app/viewerargs.h"
#include "blocks/kinds.h"
#include "db/paths.h"
#include "db/session.h"
#include "platform/pause.h"
#include "platform/texts.h"
#include "site/messages.h"
#include "site/settings.h"
#include "site/singleinstance.h"
#include "site/startup.h"
#include "view/guinotice.h"

int main(int argc, char** argv) {
    const std::string versionText = SKORNA_VERSION;
    // Lines on the terminal before the windows, the help included, follow the locale, as
    // skorna-cli's do; the windows choose their own language below.
    platform::useTexts(platform::localeTextMode());

    // Options first: --help and --version need no display.
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const app::ViewerArgs options = app::parseViewerArgs(args);
    switch (options.action) {
        case app::ViewerArgs::Action::Error:
            std::fprintf(stderr, "skorna: %s\n%s\n", options.text.c_str(),
                         platform::tx("Try 'skorna --help'.").c_str());
            return 2;
        case app::ViewerArgs::Action::Help:
            std::fputs(options.text.c_str(), stdout);
            return 0;
        case app::ViewerArgs::Action::Version:
            std::printf("skorna %s\n", versionText.c_str());
            return 0;
        case app::ViewerArgs::Action::Run:
            break;
    }
    // The files as this start sees them: a running copy has another working folder.
    QStringList files;
    for (const std::string& f : options.files)
        files << QFileInfo(QString::fromStdString(f)).absoluteFilePath();

    // One running copy per user: a second start hands its files (or nothing) over and ends.
    site::SingleInstanceLock lock("Skorna");
    const QString channel = app::channelPath(QString::fromStdString(lock.path()));
    if (!lock.mayRun()) {
        const QCoreApplication core(argc, argv);
        // The running copy listens a moment after it took the lock: a start just before may wait.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (app::sendRequest(channel, files)) return 0;
            // Waits in the event loop, not asleep: nothing else runs here, but nothing is held up.
            QEventLoop pause;
            QTimer::singleShot(150, &pause, &QEventLoop::quit);
            pause.exec();
        }
        std::fprintf(stderr, "skorna: %s\n", platform::tx(site::messages::kAlreadyRunning).c_str());
        return 1;
    }
    if (!lock.why().empty()) std::fprintf(stderr, "skorna: %s\n", platform::tx(lock.why()).c_str());

    // QApplication aborts without a display; say so in one sentence instead.
    if (const std::string problem =
            app::displayProblem(options.platformGiven, [](const char* name) { return std::getenv(name); });
        !problem.empty()) {
        std::fprintf(stderr, "skorna: %s\n", platform::tx(problem).c_str());
        return 1;
    }
    // The X window class names the desktop entry, as the Wayland application id does.
    if (qEnvironmentVariableIsEmpty("RESOURCE_NAME")) qputenv("RESOURCE_NAME", "org.skorna.Skorna");
    QApplication application(argc, argv);
    platform::markEventLoopThread();
    app::setUpApplication(versionText);
    // The user's own settings (the installation last used) go under ~/.config/Skorna/.
    QApplication::setOrganizationName(QStringLiteral("Skorna"));
    // The windows speak Ukrainian whatever the system's locale, Qt's own dialogs included;
    // SKORNA_TEXTS=original or texts=original in the user's settings keeps the texts as written.
    const platform::TextMode texts = platform::viewerTextMode(
        QSettings().value(QStringLiteral("texts")).toString() == QStringLiteral("original"));
    app::useTexts(texts);
    view::GuiNoticeSink notices;
    platform::setNoticeSink(&notices);
    // A failure that stops the start is said on standard error and in a box alike.
    const auto stop = [](const std::string& text, int code) {
        std::fprintf(stderr, "skorna: %s\n", platform::tx(text).c_str());
        platform::ShowError(text);
        platform::setNoticeSink(nullptr);
        return code;
    };

    // Later starts hand their requests over here.
    app::InstanceServer server;
    if (lock.acquired() && !server.listen(channel))
        std::fprintf(stderr, "skorna: %s: %s%s\n", channel.toLocal8Bit().constData(),
                     server.errorString().toLocal8Bit().constData(),
                     platform::tx("; a second start cannot hand its files over").c_str());

    // Scheme files alone: the installation is the one the first of them lies in; a file in none
    // is shown by itself (the library beside it, no states), without the main window.
    std::optional<std::string> fileInstallation;
    for (const QString& f : files) {
        const std::string dir = site::installationOf(f.toStdString());
        if (!dir.empty()) {
            fileInstallation = dir;
            break;
        }
    }
    if (!files.isEmpty() && !options.dir && !fileInstallation) {
        blocks::registerAllClasses();
        app::FileWindows windows(nullptr);
        QObject::connect(&server, &app::InstanceServer::requested, [&windows](const QStringList& more) {
            windows.open(more);
            windows.raise();
        });
        windows.open(files);
        const int status = QApplication::exec();
        platform::setNoticeSink(nullptr);
        return status;
    }

    // The installation: --dir (or the one the files lie in), SKORNA_DIR, the one of the last
    // start, the program's folder, or the operator's choice.
    site::InstallationCandidates candidates;
    candidates.dirOption = options.dir ? options.dir : fileInstallation;
    if (const char* env = std::getenv("SKORNA_DIR"); env && *env) candidates.environment = env;
    if (std::string last = site::rememberedInstallation(); !last.empty())
        candidates.remembered = std::move(last);
    candidates.programDir = site::ProgramDir();
    site::InstallationChoice choice = site::findInstallation(candidates);
    for (const auto& note : choice.notes) std::fprintf(stderr, "skorna: %s\n", platform::tx(note).c_str());
    if (!choice.error.empty()) return stop(choice.error, 2);
    while (choice.dir.empty()) {
        const QString picked = QFileDialog::getExistingDirectory(
            nullptr, QString::fromStdString(platform::tx(site::chooserCaption())));
        if (picked.isEmpty())
            return stop(
                "Папку встановлення не обрано. Запустіть skorna --dir ПАПКА (з option.ini і session.ini).",
                1);
        if (site::holdsInstallation(picked.toStdString())) {
            choice = site::findInstallation({picked.toStdString(), {}, {}, {}});
        } else {
            platform::ShowError(site::notAnInstallation(picked.toStdString()));
        }
    }
    site::ProgramDir() = choice.dir;
    site::rememberInstallation(choice.dir);
    blocks::registerAllClasses();

    int status = 0;
    try {
        const std::string sessionConfig = db::Session::defaultConfigPath(site::ProgramDir());
        // Settings that cannot be read stop the start before anything is rebuilt from them.
        site::readSettings(site::settingsPath(site::ProgramDir()));
        {
            const db::Session probe(sessionConfig);
            if (const std::string problem = site::tablesProblemText(probe); !problem.empty())
                return stop(problem, 1);
            // Tables outside the installation are changed only when the operator says so, once
            // for the run.
            const std::string outside = site::aliasesOutsideText(probe, site::ProgramDir());
            bool allowOutside = false;
            if (!outside.empty()) {
                std::fprintf(stderr, "skorna: %s\n", platform::tx(outside).c_str());
                allowOutside = platform::notices().confirm(outside + site::messages::kOutsideQuestion);
            }
            db::setWriteBoundary(site::ProgramDir(), allowOutside);
        }
        app::Program program(sessionConfig, versionText);
        QObject::connect(program.FrmMain.get(), &app::TFrmMain::closed, &application, &QApplication::quit);
        program.FrmMain->showMaximized();
        app::FileWindows windows(&program);
        QObject::connect(&server, &app::InstanceServer::requested,
                         [&program, &windows](const QStringList& more) {
                             windows.open(more);
                             if (!more.isEmpty()) return;
                             QWidget* main = program.FrmMain.get();
                             if (main->isMinimized()) main->showMaximized();
                             main->raise();
                             main->activateWindow();
                         });
        // The files open once the main window has begun.
        if (!files.isEmpty())
            QTimer::singleShot(0, program.FrmMain.get(), [&windows, files] { windows.open(files); });
        // Without a window manager the window may never be activated; its start-up runs anyway.
        QTimer::singleShot(0, program.FrmMain.get(), [&program] { program.FrmMain->FormActivate(); });
        status = QApplication::exec();
    } catch (const std::exception& e) {
        return stop(site::startupFailureText(e), 1);
    }
    platform::setNoticeSink(nullptr);
    return status;
}
