/*
 * Sets up the application object before any window exists: names, version, desktop entry and icon;
 * checks whether a display is there before QApplication is built; formats the About box; and loads
 * Qt's own translations. useTexts picks the operator's text mode first and then installs the
 * matching Qt translation, so both speak one language. displayProblem takes the environment
 * through a callback, so it can run before Qt starts and be fed any set of variables.
 */
#include "app/appsetup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <clocale>

#include "platform/texts.h"

namespace app {

void setUpApplication(const std::string& versionText) {
    QCoreApplication::setApplicationName(QStringLiteral("Skorna"));
    QCoreApplication::setApplicationVersion(QString::fromStdString(versionText));
    // Lets the desktop match the windows to the installed desktop entry (name and icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.skorna.Skorna"));
    // The installed icon of the theme, else the program's own copy.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.skorna.Skorna"),
                                                    QIcon(QStringLiteral(":/icons/org.skorna.Skorna.svg"))));
}

// The lambda counts a variable as set only when it exists and is not empty, so DISPLAY="" counts
// as missing.
std::string displayProblem(bool platformGiven, const std::function<const char*(const char*)>& env) {
    const auto set = [&](const char* name) {
        const char* v = env(name);
        return v && *v;
    };
    // A platform given on the command line overrides the environment, so nothing is checked.
    if (platformGiven) return {};
    const bool x = set("DISPLAY");
    const bool wayland = set("WAYLAND_DISPLAY");
    // QT_QPA_PLATFORM is read a second time only after the lambda has seen it non-null, so
    // building the std::string from it cannot take a null pointer.
    if (set("QT_QPA_PLATFORM")) {
        // The two that need a display; every other platform finds its own way.
        const std::string platform = env("QT_QPA_PLATFORM");
        // rfind(prefix, 0) == 0 is a prefix test: "xcb" and "wayland-egl" both match their family,
        // while "offscreen" or "minimal" fall through to the empty result.
        if (platform.rfind("xcb", 0) == 0 && !x)
            return "no display: QT_QPA_PLATFORM is xcb but DISPLAY is not set, so the windows cannot be "
                   "shown.";
        if (platform.rfind("wayland", 0) == 0 && !wayland)
            return "no display: QT_QPA_PLATFORM is wayland but WAYLAND_DISPLAY is not set, so the windows "
                   "cannot be shown.";
        return {};
    }
    // With no platform named, either display is enough, e.g. only WAYLAND_DISPLAY set gives no
    // problem.
    if (x || wayland) return {};
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the windows cannot be shown "
           "(run skorna in a desktop session, or use skorna-cli).";
}

QString aboutText(const std::string& versionText, const std::string& installation) {
    // The installation path is HTML-escaped because it goes into rich text; so is the version
    // below. An empty path shows the "none, schemes opened as files" note instead.
    const QString where = installation.empty() ? platform::ui("немає (схеми відкрито як файли)")
                                               : QString::fromStdString(installation).toHtmlEscaped();
    return platform::
        tx(QStringLiteral(
               "<h3>Skorna %1</h3>"
               "<p>Перегляд електричних схем дистанції електропостачання.</p>"
               "<p>Ліцензія: GNU General Public License, версія 3 або будь-яка пізніша (GPL-3.0-or-later). "
               "Програма постачається без жодних гарантій.</p>"
               "<p>Папка встановлення: %2</p>"))
            .arg(QString::fromStdString(versionText).toHtmlEscaped(), where);
}

void showAbout(QWidget* parent, const std::string& versionText, const std::string& installation) {
    QMessageBox::about(parent, platform::ui("Про програму"), aboutText(versionText, installation));
}

QTranslator* installQtTranslations(const QLocale& locale) {
    // The translator is parented to the application, so when it is installed the application owns
    // and later deletes it.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return translator;
    // Reached when Qt ships no qtbase file for the language or installing fails; the unused
    // translator is freed and null returned.
    delete translator;
    return nullptr;
}

QTranslator* useTexts(platform::TextMode mode) {
    platform::useTexts(mode);
    if (mode == platform::TextMode::Original) return installQtTranslations();
    // Set only in the translated modes; the original mode keeps the system locale for the C
    // library.
    std::setlocale(LC_MESSAGES, "C");
    return installQtTranslations(mode == platform::TextMode::Ukrainian
                                     ? QLocale(QLocale::Ukrainian, QLocale::Ukraine)
                                     : QLocale(QLocale::English, QLocale::UnitedKingdom));
}

}  // namespace app
