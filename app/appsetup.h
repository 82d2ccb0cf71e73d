#pragma once
// What the operator's program sets on its application object before the first window: names and
// version, and Qt's own translations (button texts of message boxes, the print dialog) in the
// language of the system.

#include <QLocale>
#include <functional>
#include <string>

#include "platform/texts.h"

class QTranslator;
class QWidget;

namespace app {

/// Why no window can be shown, in one sentence for standard error; empty when one can. Asked
/// before QApplication exists (which would abort without a display): with no platform named (by
/// -platform or QT_QPA_PLATFORM) Qt looks for an X or Wayland display. `env` reads the environment.
std::string displayProblem(bool platformGiven, const std::function<const char*(const char*)>& env);

/// The About box's text: the version, the licence and the installation in use (empty: none,
/// the files are shown by themselves).
QString aboutText(const std::string& versionText, const std::string& installation);
/// Shows the About box over `parent`.
void showAbout(QWidget* parent, const std::string& versionText, const std::string& installation);

/// Application name, version and desktop entry. No display name is set: Qt would append it
/// to every window caption, and the captions are the windows' own texts.
void setUpApplication(const std::string& versionText);

/// Loads Qt's translation for `locale` (qtbase_<language>.qm from Qt's translations directory)
/// and installs it. Returns the installed translator (owned by the application), or null when
/// Qt ships none for that language.
QTranslator* installQtTranslations(const QLocale& locale = QLocale::system());

/// Chooses the language of the operator's texts (platform::useTexts) and Qt's own texts to match:
/// Ukrainian for TextMode::Ukrainian, the system's language for the original texts. While texts
/// are translated, the C library's messages (strerror) stay in the C locale, so that the catalogue
/// knows them. Returns Qt's translator installed, as installQtTranslations does.
QTranslator* useTexts(platform::TextMode mode);

}  // namespace app
