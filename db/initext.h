#pragma once
// INI files as Windows editors save them: plain, with a UTF-8 byte-order mark, or in UTF-16
// (Notepad's "Unicode") with its mark. Readers take the text through here first.

#include <string>

namespace db {

/// The text of an INI file's bytes: a UTF-8 mark is dropped, UTF-16 (little or big endian, with
/// its mark) becomes UTF-8; anything else is returned as it is.
std::string iniText(std::string bytes);

}  // namespace db
