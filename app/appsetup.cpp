#include "app/appsetup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

void setUpApplication(const std::string& versionText) {
    QCoreApplication::setApplicationName(QStringLiteral("Skorna"));
    QCoreApplication::setApplicationVersion(QString::fromStdString(versionText));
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

}  // namespace app
