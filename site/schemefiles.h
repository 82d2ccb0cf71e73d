#pragma once
// How the scheme windows name scheme files, place the view and size the detail window; all of it
// free of widgets so that it is tested directly.

#include <cstdint>
#include <string>

#include "platform/geom.h"

namespace site {

/// Zoom and shift the main window asks of a scheme window.
struct SchemeRequest {
    uint16_t zoom = 100;
    int32_t shiftX = 0;
    int32_t shiftY = 0;
};

/// The circuit's scheme directory: programDir + "vesk" + code (programDir ends in a separator).
std::string circuitDir(const std::string& programDir, const std::string& code);
/// Sectioning ('s'), line ('a') or external-supply ('v') scheme of a circuit.
std::string circuitSchemePath(const std::string& programDir, const std::string& code, char kindLetter);
/// Substation scheme: "p" + code + characters 2 to 4 of the designation (fewer when it is shorter).
std::string substationSchemePath(const std::string& programDir, const std::string& code,
                                 const std::string& oboznPods);
/// Detail scheme of a clicked device: "sd" + code + the device's equipment code.
std::string detailSchemePath(const std::string& programDir, const std::string& code, int32_t eqCode);

/// Scroll-bar settings of a scheme window for the scheme's bounds, the size of the view in scheme
/// units and the view's shift. A position counts steps of kSmallChange scheme units from the
/// scheme's left (top) edge. The range is the part of the scheme not in view and the page step
/// the part in view, so the thumb shows the visible fraction; at the last position the view's
/// right (bottom) edge reaches the scheme's, never further. A scheme that fits has nothing to scroll.
struct ScrollSetup {
    int32_t min1 = 0, max1 = 0, page1 = 1, pos1 = 0;  ///< horizontal bar
    int32_t min2 = 0, max2 = 0, page2 = 1, pos2 = 0;  ///< vertical bar
    static constexpr int32_t kSmallChange = 2;
};
/// A shift outside the range puts the thumb at the nearer end.
ScrollSetup scrollSetup(const platform::Rect& bounds, int32_t visibleWidth, int32_t visibleHeight,
                        int32_t shiftX, int32_t shiftY);
/// The shift a scroll-bar position stands for.
int32_t shiftFromScroll(int32_t position, int32_t savedOrigin);
/// Where a scroll by keys from `shift` to `wanted` along one axis may go: a scheme that fits in
/// `visible` stays; otherwise the view goes no further beyond the scheme's edges (`low`, `high`)
/// than it already is.
int32_t scrollWithin(int32_t low, int32_t high, int32_t visible, int32_t shift, int32_t wanted);

/// Size of the detail window for a scheme whose objects span `bounds`.
struct DetailGeometry {
    int32_t left = 0, top = 0;  ///< the shift the panel gets
    int32_t panelWidth = 0, panelHeight = 0;
    int32_t windowWidth = 0, windowHeight = 0;
};
/// The panel sits at (panelX, panelY) in the window; the window keeps the whole panel visible,
/// within 900 units of width and (as the operators know it) 600 of height, else 700.
DetailGeometry detailGeometry(const platform::Rect& bounds, int32_t panelX, int32_t panelY);

}  // namespace site
