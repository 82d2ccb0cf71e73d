// skorna: the operator's viewer of the district's electrical schemes.

#include <QApplication>
#include <QCommandLineParser>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/frmmain.h"
#include "app/messages.h"
#include "app/program.h"
#include "app/settings.h"
#include "app/singleinstance.h"
#include "app/startup.h"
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
                       "by default SKORNA_DIR, then the one of the last start, then the directory of the "
                       "program, else one is asked for."),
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
    QApplication application(argc, argv);
    view::GuiNoticeSink notices;
    platform::setNoticeSink(&notices);
    QApplication::setOrganizationName(QStringLiteral("Skorna"));
    QApplication::setApplicationName(QStringLiteral("Skorna"));
    QApplication::setApplicationDisplayName(QStringLiteral("Skorna"));
    QApplication::setApplicationVersion(QString::fromStdString(versionText));
    // A failure that stops the start is said on standard error and in a box alike.
    const auto stop = [](const std::string& text, int code) {
        std::fprintf(stderr, "skorna: %s\n", text.c_str());
        platform::ShowError(text);
        platform::setNoticeSink(nullptr);
        return code;
    };

    app::SingleInstanceLock lock("Skorna");
    if (!lock.mayRun()) {
        std::fprintf(stderr, "skorna: %s\n", app::messages::kAlreadyRunning);
        platform::ShowNotice(app::messages::kAlreadyRunning);
        platform::setNoticeSink(nullptr);
        return 0;
    }
    if (!lock.why().empty()) std::fprintf(stderr, "skorna: %s\n", lock.why().c_str());

    // The installation: --dir, SKORNA_DIR, the one of the last start, the program's folder, or
    // the operator's choice.
    app::InstallationCandidates candidates;
    if (parser.isSet(dirOption)) candidates.dirOption = parser.value(dirOption).toStdString();
    if (const char* env = std::getenv("SKORNA_DIR"); env && *env) candidates.environment = env;
    QSettings remembered;
    if (const QString last = remembered.value(QStringLiteral("installation")).toString(); !last.isEmpty())
        candidates.remembered = last.toStdString();
    candidates.programDir = app::ProgramDir();
    app::InstallationChoice choice = app::findInstallation(candidates);
    for (const auto& note : choice.notes) std::fprintf(stderr, "skorna: %s\n", note.c_str());
    if (!choice.error.empty()) return stop(choice.error, 2);
    while (choice.dir.empty()) {
        const QString picked =
            QFileDialog::getExistingDirectory(nullptr, QString::fromStdString(app::chooserCaption()));
        if (picked.isEmpty())
            return stop(
                "Папку встановлення не обрано. Запустіть skorna --dir ПАПКА (з option.ini і session.ini).",
                1);
        if (app::holdsInstallation(picked.toStdString())) {
            choice = app::findInstallation({picked.toStdString(), {}, {}, {}});
        } else {
            platform::ShowError(app::notAnInstallation(picked.toStdString()));
        }
    }
    app::ProgramDir() = choice.dir;
    remembered.setValue(QStringLiteral("installation"), QString::fromStdString(choice.dir));
    blocks::registerAllClasses();

    int status = 0;
    try {
        const std::string sessionConfig = db::Session::defaultConfigPath(app::ProgramDir());
        // Settings that cannot be read stop the start before anything is rebuilt from them.
        app::readSettings(app::settingsPath(app::ProgramDir()));
        {
            const db::Session probe(sessionConfig);
            const std::string outside = app::aliasesOutsideText(probe, app::ProgramDir());
            if (!outside.empty()) {
                std::fprintf(stderr, "skorna: %s\n", outside.c_str());
                platform::ShowNotice(outside);
            }
        }
        app::Program program(sessionConfig, versionText);
        QObject::connect(program.FrmMain.get(), &app::TFrmMain::closed, &application, &QApplication::quit);
        program.FrmMain->showMaximized();
        // Without a window manager the window may never be activated; its start-up runs anyway.
        QTimer::singleShot(0, program.FrmMain.get(), [&program] { program.FrmMain->FormActivate(); });
        status = QApplication::exec();
    } catch (const std::exception& e) {
        return stop(app::startupFailureText(e), 1);
    }
    platform::setNoticeSink(nullptr);
    return status;
}
