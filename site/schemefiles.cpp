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

// One bar: positions from the scheme's low edge, as many as the part not in view takes in steps
// of the small change (rounded up, so that the last one shows the high edge), and a page of the
// part in view.
void axis(int32_t low, int32_t high, int32_t visible, int32_t shift, int32_t& max, int32_t& page,
          int32_t& pos) {
    constexpr int64_t step = ScrollSetup::kSmallChange;
    constexpr int64_t top = std::numeric_limits<int32_t>::max();
    const int64_t hidden = std::max<int64_t>(0, int64_t{high} - low - std::max(visible, 0));
    max = static_cast<int32_t>(std::min((hidden + step - 1) / step, top));
    page = static_cast<int32_t>(std::clamp<int64_t>(int64_t{visible} / step, 1, top));
    // A view at (or past) the far edge has its thumb at the end of the groove.
    const int64_t from = int64_t{shift} - low;
    pos = from >= hidden ? max : static_cast<int32_t>(std::clamp<int64_t>(from / step, 0, max));
}

}  // namespace

ScrollSetup scrollSetup(const platform::Rect& b, int32_t visibleWidth, int32_t visibleHeight, int32_t shiftX,
                        int32_t shiftY) {
    ScrollSetup s;
    axis(b.left, b.right, visibleWidth, shiftX, s.max1, s.page1, s.pos1);
    axis(b.top, b.bottom, visibleHeight, shiftY, s.max2, s.page2, s.pos2);
    return s;
}

int32_t shiftFromScroll(int32_t position, int32_t savedOrigin) {
    return static_cast<int32_t>(int64_t{position} * ScrollSetup::kSmallChange + savedOrigin);
}

int32_t scrollWithin(int32_t low, int32_t high, int32_t visible, int32_t shift, int32_t wanted) {
    const int64_t last = int64_t{high} - std::max(visible, 0);
    if (last <= low) return shift;
    const int64_t from = std::min<int64_t>(low, shift);
    const int64_t to = std::max<int64_t>(last, shift);
    return static_cast<int32_t>(std::clamp<int64_t>(wanted, from, to));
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
