// skorna: the operator's viewer of the district's electrical schemes.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "app/appsetup.h"
#include "app/frmmain.h"
#include "app/messages.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/singleinstance.h"
#include "blocks/kinds.h"
#include "db/session.h"
#include "view/guinotice.h"

int main(int argc, char** argv) {
    const std::string versionText = SKORNA_VERSION;

    // Options first: --help and --version need no display.
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Viewer of the electrical schemes of a power-supply district."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Show the version and exit."));
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        QStringLiteral("Installation directory (option.ini, session.ini, vesk<circuit> directories); "
                       "by default the directory of the program."),
        QStringLiteral("DIR"));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    parser.addOption(dirOption);
    if (!parser.parse(args)) {
        std::fprintf(stderr, "skorna: %s\nTry 'skorna --help'.\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(helpOption)) {
        std::printf("Usage: skorna [--dir DIR]\n\n%s\n\nOptions:\n"
                    "  -h, --help     %s\n  -v, --version  %s\n  --dir DIR      %s\n\n"
                    "The database session's aliases are read from SKORNA_SESSION when it is set, otherwise\n"
                    "from session.ini in the installation directory.\n",
                    qPrintable(parser.applicationDescription()), qPrintable(helpOption.description()),
                    qPrintable(versionOption.description()), qPrintable(dirOption.description()));
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("skorna %s\n", versionText.c_str());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "skorna: unexpected argument '%s'\nTry 'skorna --help'.\n",
                     qPrintable(parser.positionalArguments().first()));
        return 2;
    }
    if (parser.isSet(dirOption)) {
        const QDir dir(parser.value(dirOption));
        if (!dir.exists()) {
            std::fprintf(stderr, "skorna: no directory '%s'\n", qPrintable(parser.value(dirOption)));
            return 2;
        }
        std::string path = dir.absolutePath().toStdString();
        if (path.empty() || path.back() != '/') path += '/';
        app::ProgramDir() = path;
    }

    QApplication application(argc, argv);
    app::setUpApplication(versionText);
    app::installQtTranslations();
    view::GuiNoticeSink notices;
    platform::setNoticeSink(&notices);

    app::SingleInstanceLock lock("Skorna");
    if (!lock.acquired()) {
        platform::ShowNotice(app::messages::kAlreadyRunning);
        return 0;
    }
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
