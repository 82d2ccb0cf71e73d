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

/// Scroll-bar settings of a scheme window for the scheme's bounds and the view's shift. A position
/// counts steps of kSmallChange scheme units from the scheme's left (top) edge, so the range runs
/// from 0 to half the scheme's width (height): from end to end the bar moves the view's left
/// (top) edge over the scheme and no further.
struct ScrollSetup {
    int32_t min1 = 0, max1 = 0, pos1 = 0;  ///< horizontal bar
    int32_t min2 = 0, max2 = 0, pos2 = 0;  ///< vertical bar
    static constexpr int32_t kSmallChange = 2;
    static constexpr int32_t kLargeChange = 100;
};
/// A shift outside the scheme puts the thumb at the nearer end.
ScrollSetup scrollSetup(const platform::Rect& bounds, int32_t shiftX, int32_t shiftY);
/// The shift a scroll-bar position stands for.
int32_t shiftFromScroll(int32_t position, int32_t savedOrigin);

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
