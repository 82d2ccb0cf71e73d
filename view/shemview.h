#pragma once
// What a front end keeps of how it shows a scheme: the viewport (zoom, shifts, client size), what
// it draws over the scheme for the operator, and the zoom and scroll arithmetic. A document is
// loaded without one; whoever shows it applies the header's zoom afterwards (applyHeaderZoom).
// The owner hears of content to scroll and of whole repaints through two callbacks.

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>

#include "scheme/drawcontext.h"
#include "view/overlay.h"
#include "view/viewport.h"

class QPainter;

namespace scheme {
struct TShemHeader;
}

namespace view {

class ShemDocument;

class ShemView : public scheme::MappingSource {
public:
    ShemView() = default;
    ~ShemView() override;
    ShemView(const ShemView&) = delete;
    ShemView& operator=(const ShemView&) = delete;

    /// Drawn by paintArea round the objects; never by the document's paint, so never exported
    /// or printed.
    ViewOverlay Overlay;
    /// Content to scroll by (dx, dy) pixels; everything to repaint. Either may be empty.
    std::function<void(int32_t dx, int32_t dy)> onScrolled;
    std::function<void()> onInvalidated;

    [[nodiscard]] uint16_t Zoom() const { return m_view.zoom; }
    [[nodiscard]] int32_t ShiftScreenX() const { return m_view.shiftX; }
    [[nodiscard]] int32_t ShiftScreenY() const { return m_view.shiftY; }
    [[nodiscard]] const Viewport& viewport() const { return m_view; }
    [[nodiscard]] platform::Mapping mapping() const { return m_view.mapping(); }

    /// Client area in pixels, for zooming around the centre.
    void setClientSize(int32_t width, int32_t height) {
        m_view.width = width;
        m_view.height = height;
    }
    /// Ignores 0 and values over 10000; keeps the scheme point under the centre in place.
    void SetZoom(uint32_t value);
    /// SetZoom keeping the scheme point under the pixel `at` of the client area in place.
    void zoomAround(uint32_t value, platform::Point at);
    /// Shifts so that the scheme point is at the centre of the client area.
    void centreOn(platform::Point scheme);
    void SetShiftScreenX(int32_t value);
    void SetShiftScreenY(int32_t value);
    /// Zoom and shifts that show the scheme area whole and centred in the client area.
    void fitTo(const platform::Rect& area);
    /// The zoom a scheme's header stores, as a loaded scheme is first shown: a value of 0 or
    /// less, or of 65535 or more, shows it at 100; others go to SetZoom by their low 16 bits (so
    /// that 10001 to 65534 keep the zoom as it was).
    void applyHeaderZoom(int32_t stored);

    void ShemToScreen(platform::Point* pts, int n) const;
    void ScreenToShem(platform::Point* pts, int n) const;
    void SetMapping(platform::Dc& dc, bool scale, bool origin) const override;

    /// Paints the pixel rectangle r of the client area onto painter over the background, with
    /// the overlay and the pixels the document's paint gives there, from the objects that can
    /// reach it: drawn into `frame`, a picture kept for it by the caller (made client-sized as
    /// needed), then shown. What the panel does for every repaint.
    void paintArea(const ShemDocument& doc, QPainter& painter, const QRect& r, const QColor& background,
                   QImage& frame) const;

private:
    void scrolled(int32_t dx, int32_t dy) const {
        if (onScrolled) onScrolled(dx, dy);
    }
    void invalidated() const {
        if (onInvalidated) onInvalidated();
    }

    Viewport m_view;
};

}  // namespace view
