#pragma once
// The language of the operator's texts. The program's own texts stay as they are written in the
// code (the original's Russian texts, the Ukrainian ones added here, English causes of errors); a
// catalogue (translations/skorna_uk.ts, skorna_en.ts, built to .qm and embedded) turns every piece
// of a message into one language when the text reaches the operator. Messages are built from pieces
// (a prefix, a file name, a cause), so a text is translated piece by piece: every catalogue entry
// found in it at a word boundary is replaced, the longest first, and what is not in the catalogue
// (file names, numbers, codes) stays as it is.

#include <QString>
#include <string>

namespace platform {

enum class TextMode {
    Original,   ///< the texts as written, unchanged (SKORNA_TEXTS=original)
    Ukrainian,  ///< every text in Ukrainian
    English,    ///< every text in English (the command line outside uk_* locales)
};

/// The viewer's texts: Ukrainian whatever the system locale, unless SKORNA_TEXTS=original or
/// `wantOriginal` (the viewer's setting) asks for the texts unchanged.
TextMode viewerTextMode(bool wantOriginal = false);

/// The command line's texts, chosen as Linux tools choose: SKORNA_TEXTS=original keeps the texts
/// unchanged; otherwise the first set of LC_ALL, LC_MESSAGES, LANG decides: uk* is Ukrainian, any
/// other (or none) English.
TextMode localeTextMode();

/// Chooses the catalogue every later tx() uses. Returns false when the catalogue cannot be loaded
/// (the texts then stay unchanged).
bool useTexts(TextMode mode);
TextMode textMode();

/// A text for the operator in the chosen language (UTF-8 in and out).
std::string tx(const std::string& text);
std::string tx(const char* text);
/// The same for a widget's text.
QString tx(const QString& text);
QString ui(const char* text);

/// Every entry of the catalogue, as written in the code.
const char* const* catalogueSources(int* count);

}  // namespace platform
