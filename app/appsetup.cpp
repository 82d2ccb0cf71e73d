#include "app/appsetup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>

namespace app {

void setUpApplication(const std::string& versionText) {
    QCoreApplication::setApplicationName(QStringLiteral("Skorna"));
    QCoreApplication::setApplicationVersion(QString::fromStdString(versionText));
    // Lets the desktop match the windows to the installed desktop entry (name and icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.skorna.Skorna"));
}

QTranslator* installQtTranslations(const QLocale& locale) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    return nullptr;
}

QTranslator* useTexts(platform::TextMode mode) {
    platform::useTexts(mode);
    if (mode == platform::TextMode::Original) return installQtTranslations();
    std::setlocale(LC_MESSAGES, "C");
    return installQtTranslations(mode == platform::TextMode::Ukrainian
                                     ? QLocale(QLocale::Ukrainian, QLocale::Ukraine)
                                     : QLocale(QLocale::English, QLocale::UnitedKingdom));
}

}  // namespace app
