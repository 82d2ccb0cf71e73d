#pragma once
// Where a scheme view looks: the zoom, the shifts (the scheme point at the top-left corner) and the
// client size in pixels, the mapping from scheme units to pixels they make, and the view that
// fits a scheme area into the client area.

#include <cstdint>

#include "platform/dc.h"

namespace view {

struct Viewport {
    uint16_t zoom = 100;  ///< percent, 1 to 10000
    int32_t shiftX = 0;
    int32_t shiftY = 0;
    int32_t width = 0;  ///< client area in pixels
    int32_t height = 0;

    [[nodiscard]] platform::Mapping mapping() const {
        return platform::Mapping::zoomShift(zoom, shiftX, shiftY);
    }
    [[nodiscard]] platform::Point toScreen(platform::Point p) const { return mapping().toDevice(p); }
    [[nodiscard]] platform::Point toScheme(platform::Point p) const { return mapping().toLogical(p); }
    /// A rectangle of pixels in scheme units.
    [[nodiscard]] platform::Rect toScheme(const platform::Rect& pixels) const;
    /// The client area in scheme units.
    [[nodiscard]] platform::Rect visible() const { return toScheme(platform::Rect{0, 0, width, height}); }
    /// The view of this client size that shows the scheme area whole and centred, at the largest
    /// zoom (1 to 10000) at which it fits.
    [[nodiscard]] Viewport fitting(const platform::Rect& area) const;
    /// Puts this view's zoom (scale) and shifts (origin) on dc's mapping.
    void applyTo(platform::Dc& dc, bool scale, bool origin) const;
};

/// The zoom `notches` steps of about a quarter in or (negative) out from `zoom`: every step changes
/// it by at least one, within 1 to 10000, so that 10 to 1000 takes some twenty steps.
[[nodiscard]] uint16_t zoomStepped(uint32_t zoom, int notches);

}  // namespace view
