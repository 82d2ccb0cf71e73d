#pragma once
// Finding objects of a scheme by what an operator reads on it: a device's label, number or code,
// a text, the tags, numbers and title lines of the other blocks. Letters match without regard to
// case, Cyrillic ones included; a label or text matches when it contains the sought text, a
// number or code when it is the sought number. Matches come in reading order: by the top of the
// object's rectangle, then its left, then list order.

#include <QString>
#include <string>
#include <vector>

#include "platform/geom.h"

namespace scheme {
class TShemList;
class TShemObject;
}  // namespace scheme

namespace view {

struct FindMatch {
    int index = -1;       ///< in the object list
    std::string field;    ///< which of the object's texts matched: "Label", "EqNum", "Text", "Line2"...
    QString text;         ///< that text as shown
    platform::Rect rect;  ///< the object's rectangle, scheme units
};

/// Every object of the list that the sought text finds, one match an object (its first matching
/// field), in reading order. Hidden objects and a blank sought text find nothing.
std::vector<FindMatch> findInScheme(const scheme::TShemList& objects, const QString& sought);

/// Steps through matches: forward and back, wrapping around; `current` is -1 before the first step.
class FindCursor {
public:
    void reset(std::vector<FindMatch> matches);
    /// The match after (forward) or before the current one; null when there are none.
    const FindMatch* step(bool forward);
    [[nodiscard]] const FindMatch* current() const;
    [[nodiscard]] int position() const { return m_current; }
    [[nodiscard]] int count() const { return static_cast<int>(m_matches.size()); }
    [[nodiscard]] const std::vector<FindMatch>& matches() const { return m_matches; }
    /// "N з M": the current match counted from 1 (0 before the first step) of all.
    [[nodiscard]] QString countText() const;

private:
    std::vector<FindMatch> m_matches;
    int m_current = -1;
};

}  // namespace view
