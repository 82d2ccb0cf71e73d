// skorna: the operator's viewer of the district's electrical schemes.

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "app/frmmain.h"
#include "app/messages.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/singleinstance.h"
#include "app/viewerargs.h"
#include "blocks/kinds.h"
#include "db/session.h"
#include "view/guinotice.h"

int main(int argc, char** argv) {
    const std::string versionText = SKORNA_VERSION;

    // Options first: --help and --version need no display.
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const app::ViewerArgs options = app::parseViewerArgs(args);
    switch (options.action) {
        case app::ViewerArgs::Action::Error:
            std::fprintf(stderr, "skorna: %s\nTry 'skorna --help'.\n", options.text.c_str());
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
    if (options.dir) {
        const QDir dir(QString::fromStdString(*options.dir));
        if (!dir.exists()) {
            std::fprintf(stderr, "skorna: no directory '%s'\n", options.dir->c_str());
            return 2;
        }
        std::string path = dir.absolutePath().toStdString();
        if (path.empty() || path.back() != '/') path += '/';
        app::ProgramDir() = path;
    }

    QApplication application(argc, argv);
    view::GuiNoticeSink notices;
    platform::setNoticeSink(&notices);

    app::SingleInstanceLock lock("Skorna");
    if (!lock.acquired()) {
        platform::ShowNotice(app::messages::kAlreadyRunning);
        return 0;
    }
    QApplication::setApplicationName(QStringLiteral("Skorna"));
    QApplication::setApplicationDisplayName(QStringLiteral("Skorna"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.skorna.Skorna"));
    QApplication::setApplicationVersion(QString::fromStdString(versionText));
    blocks::registerAllClasses();

    int status = 0;
    try {
        app::Program program(db::Session::defaultConfigPath(app::ProgramDir()), versionText);
        QObject::connect(program.FrmMain.get(), &app::TFrmMain::closed, &application, &QApplication::quit);
        program.FrmMain->showMaximized();
        // Without a window manager the window may never be activated; its start-up runs anyway.
        QTimer::singleShot(0, program.FrmMain.get(), [&program] { program.FrmMain->FormActivate(); });
        status = QApplication::exec();
    } catch (const std::exception& e) {
        platform::ShowError(e.what());
        status = 1;
    }
    platform::setNoticeSink(nullptr);
    return status;
}
