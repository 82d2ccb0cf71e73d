#pragma once
// skorna-cli find SCHEME.shm TEXT: the objects the viewer's find bar steps through, as JSON.

#include <string>

namespace scheme {
class TShemList;
}

namespace cli {

/// {"matches": [{"index", "class", "field", "text", "rect"}]} in the find bar's order, for the
/// sought text in UTF-8.
std::string findJson(const scheme::TShemList& objects, const std::string& soughtUtf8);

}  // namespace cli
