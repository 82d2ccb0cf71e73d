#pragma once
// Everything a scheme panel does that needs no widget: loading a scheme file with its fragment
// library (and every message and state of a failed load), its view (a Viewport) and the
// changes of zoom and shifts, and painting through any device context. The panel widget, the
// command-line tool and the benchmarks share it.

#include <QColor>
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blocks/equipmentstate.h"
#include "blocks/fragment.h"
#include "scheme/shemfile.h"
#include "view/messages.h"
#include "view/overlay.h"
#include "view/viewport.h"

class QPainter;

namespace view {

using platform::Point;
using platform::Rect;

/// The panel's background: RGB (0, 96, 96).
inline constexpr platform::ColorRef kPanelBackground = 0x606000;

class ShemDocument : public scheme::MappingSource {
public:
    ShemDocument();
    ~ShemDocument() override;
    ShemDocument(const ShemDocument&) = delete;
    ShemDocument& operator=(const ShemDocument&) = delete;

    blocks::FragmentTable Fragments;
    scheme::TShemList Objects;
    scheme::TPartList Sections;
    scheme::TQuickPoint QuickLinks;

    /// Directory of the program, with its trailing separator; prefixes stored library names.
    std::string ProgramDir;
    /// The library loaded last: the scheme's directory plus the file name the header names.
    std::string FragLibPath;
    /// Header of the scheme loaded last, as stored (FragLibName rewritten under ProgramDir).
    scheme::TShemHeader Header;
    std::array<std::string, 5> HeaderStrings;
    /// When set, the library to load instead of the one the scheme names.
    std::string FragLibOverride;
    /// Drawn by paintArea round the objects; never by paint, so never exported or printed.
    ViewOverlay Overlay;

    [[nodiscard]] uint16_t Zoom() const { return m_view.zoom; }
    [[nodiscard]] int32_t ShiftScreenX() const { return m_view.shiftX; }
    [[nodiscard]] int32_t ShiftScreenY() const { return m_view.shiftY; }
    [[nodiscard]] const Viewport& viewport() const { return m_view; }
    [[nodiscard]] const std::string& ShemFileName() const { return m_fileName; }
    [[nodiscard]] bool Opened() const { return m_opened; }

    /// The equipment states every load gives the scheme's blocks, keyed by the kind letter of the
    /// scheme's own file. Null leaves the blocks with what their own Load looked up.
    void setStates(std::shared_ptr<const blocks::StateMap> states) { m_states = std::move(states); }
    [[nodiscard]] const std::shared_ptr<const blocks::StateMap>& states() const { return m_states; }

    /// Client area in pixels, for zooming around the centre.
    void setClientSize(int32_t width, int32_t height) {
        m_view.width = width;
        m_view.height = height;
    }

    /// Ignores 0 and values over 10000; keeps the scheme point under the centre in place.
    virtual void SetZoom(uint32_t value);
    /// SetZoom keeping the scheme point under the pixel `at` of the client area in place.
    void zoomAround(uint32_t value, Point at);
    /// Shifts so that the scheme point is at the centre of the client area.
    void centreOn(Point scheme);
    void SetShiftScreenX(int32_t value);
    void SetShiftScreenY(int32_t value);
    /// Zoom and shifts that show the scheme area whole and centred in the client area.
    void fitTo(const Rect& area);
    /// Refused (with its message) while a scheme is open.
    void SetShemFileName(const std::string& name);
    /// Loads or closes; errors before the objects are read pass to the caller.
    virtual void SetOpened(bool value);
    /// SetOpened(true) for a scheme file's bytes held in memory (ShemFileName names it in
    /// messages and paths); nothing happens while a scheme is open.
    void openBytes(std::vector<uint8_t> bytes);

    bool LoadShem();
    /// LoadShem from the opening of the stream on: header, fragment library, objects, sections and
    /// quick links, with their messages. The stream reads the file `path`, or the bytes given to it
    /// with setBytes; the caller has checked the signature block.
    bool readShem(scheme::TShemFileObjStream& s, const std::string& path);
    void CloseShem();
    /// The 28 bytes after the signature block: format number 401 and "MainShem 06/97".
    static bool CheckShemFile(const std::string& fileName, std::array<uint8_t, 28>& block);
    static bool isShemBlock(const std::array<uint8_t, 28>& block);

    void ShemToScreen(Point* pts, int n) const;
    void ScreenToShem(Point* pts, int n) const;
    void SetMapping(platform::Dc& dc, bool scale, bool origin) const override;
    [[nodiscard]] platform::Mapping mapping() const { return m_view.mapping(); }
    /// Makes this document the target of the drawing context, drawing on dc.
    void PrepareDraw(platform::Dc& dc);
    /// Paints the scheme on dc as the panel does for its client area; with a strip (a pixel
    /// rectangle of the client area that scrolling uncovered, which the caller clips dc to), the
    /// same objects draw as in a whole repaint, except those that cannot reach the strip.
    void paint(platform::Dc& dc, std::optional<Rect> strip = std::nullopt);
    /// paint as seen through another view, leaving this document's own view as it is.
    void paintView(platform::Dc& dc, const Viewport& view);
    /// Paints the pixel rectangle r of the client area onto painter over the background, with
    /// the pixels Paint gives there, from the objects that can reach it: drawn into `frame`, a
    /// picture kept for it by the caller (made client-sized as needed), then shown. What the
    /// panel does for every repaint.
    void paintArea(QPainter& painter, const QRect& r, const QColor& background, QImage& frame);
    /// Pixels of room around a repainted rectangle for the rounding of pens and text cells.
    static constexpr int32_t kRepaintMargin = 4;

    /// The widget hears of these: content to scroll by (dx, dy) pixels, or everything to repaint.
    virtual void scrolled(int32_t dx, int32_t dy) { (void)dx; (void)dy; }
    virtual void invalidated() {}

private:
    /// The scheme area that a repaint of the pixel rectangle must draw into, and how far a text
    /// may reach past its measure per character.
    void repaintArea(const Rect& update, Rect& area, int64_t& charReach) const;

    std::string m_fileName;
    std::shared_ptr<const blocks::StateMap> m_states;
    bool m_opened = false;
    Viewport m_view;
};

}  // namespace view
