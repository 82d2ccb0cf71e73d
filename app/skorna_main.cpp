// skorna: the operator's viewer of the district's electrical schemes.

#include <QApplication>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/appsetup.h"
#include "app/frmmain.h"
#include "app/program.h"
#include "app/viewerargs.h"
#include "blocks/kinds.h"
#include "db/session.h"
#include "platform/texts.h"
#include "site/messages.h"
#include "site/settings.h"
#include "site/singleinstance.h"
#include "site/startup.h"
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
    QApplication application(argc, argv);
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

    site::SingleInstanceLock lock("Skorna");
    if (!lock.mayRun()) {
        std::fprintf(stderr, "skorna: %s\n", platform::tx(site::messages::kAlreadyRunning).c_str());
        platform::ShowNotice(site::messages::kAlreadyRunning);
        platform::setNoticeSink(nullptr);
        return 0;
    }
    if (!lock.why().empty()) std::fprintf(stderr, "skorna: %s\n", platform::tx(lock.why()).c_str());

    // The installation: --dir, SKORNA_DIR, the one of the last start, the program's folder, or
    // the operator's choice.
    site::InstallationCandidates candidates;
    candidates.dirOption = options.dir;
    if (const char* env = std::getenv("SKORNA_DIR"); env && *env) candidates.environment = env;
    QSettings remembered;
    if (const QString last = remembered.value(QStringLiteral("installation")).toString(); !last.isEmpty())
        candidates.remembered = last.toStdString();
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
    remembered.setValue(QStringLiteral("installation"), QString::fromStdString(choice.dir));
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
            const std::string outside = site::aliasesOutsideText(probe, site::ProgramDir());
            if (!outside.empty()) {
                std::fprintf(stderr, "skorna: %s\n", platform::tx(outside).c_str());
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
        return stop(site::startupFailureText(e), 1);
    }
    platform::setNoticeSink(nullptr);
    return status;
}
