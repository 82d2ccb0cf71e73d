#include "site/schemefiles.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace site {

std::string circuitDir(const std::string& programDir, const std::string& code) {
    return programDir + "vesk" + code;
}

std::string circuitSchemePath(const std::string& programDir, const std::string& code, char kindLetter) {
    return circuitDir(programDir, code) + "/s" + kindLetter + code + ".shm";
}

std::string substationSchemePath(const std::string& programDir, const std::string& code,
                                 const std::string& oboznPods) {
    const std::string part = oboznPods.size() > 1 ? oboznPods.substr(1, 3) : std::string();
    return circuitDir(programDir, code) + "/p" + code + part + ".shm";
}

std::string detailSchemePath(const std::string& programDir, const std::string& code, int32_t eqCode) {
    return circuitDir(programDir, code) + "/sd" + code + std::to_string(eqCode) + ".shm";
}

namespace {

// Positions from `low` to `high` in steps of the small change, and where `shift` falls in them.
void steps(int32_t low, int32_t high, int32_t shift, int32_t& max, int32_t& pos) {
    const int64_t last = std::max<int64_t>(0, (int64_t{high} - low) / ScrollSetup::kSmallChange);
    max = static_cast<int32_t>(std::min<int64_t>(last, std::numeric_limits<int32_t>::max()));
    pos =
        static_cast<int32_t>(std::clamp<int64_t>((int64_t{shift} - low) / ScrollSetup::kSmallChange, 0, max));
}

}  // namespace

ScrollSetup scrollSetup(const platform::Rect& b, int32_t shiftX, int32_t shiftY) {
    // The positions stand for shifts of (position x small change) from the scheme's edge. Limits
    // taken straight from the bounds (left to right) would let the bar run twice the width.
    ScrollSetup s;
    steps(b.left, b.right, shiftX, s.max1, s.pos1);
    steps(b.top, b.bottom, shiftY, s.max2, s.pos2);
    return s;
}

int32_t shiftFromScroll(int32_t position, int32_t savedOrigin) {
    return static_cast<int32_t>(int64_t{position} * ScrollSetup::kSmallChange + savedOrigin);
}

DetailGeometry detailGeometry(const platform::Rect& bounds, int32_t panelX, int32_t panelY) {
    DetailGeometry g;
    g.left = bounds.left - 10;
    g.top = bounds.top - 10;
    g.panelWidth = bounds.right - g.left;
    g.panelHeight = bounds.bottom - g.top;
    // The panel sits inside the window; allow for its offset so that none of it is cut off.
    g.windowWidth = g.panelWidth + panelX + 8;
    if (g.windowWidth > 900) g.windowWidth = 900;
    g.windowHeight = g.panelHeight + panelY + 8;
    if (g.windowHeight > 600) g.windowHeight = 700;
    return g;
}

}  // namespace site
