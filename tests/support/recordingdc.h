#pragma once
// A device context that draws nothing and writes down every drawing and state call, for tests of
// the model's drawing code: cheap, exact and independent of fonts.

#include <string>
#include <vector>

#include "platform/dc.h"

namespace platform {

/// Records each call as one line in `calls`:
///   mapping <windowExtX> <windowExtY> <viewportExtX> <viewportExtY> <windowOrgX> <windowOrgY>
///           <viewportOrgX> <viewportOrgY>
///   pen <rrggbb-as-stored bbggrr hex> <width> <style>     e.g. "pen 0000ff 1 0" (red)
///   brush <bbggrr hex> <style>
///   font <height> <weight> <italic> <face>[; esc <n>][ underline][ strikeout][ width <n>]
///   rop copy|xor, textColor <bbggrr hex>, textAlign <n>, transparentText 0|1
///   moveTo x y, lineTo x y, rectangle l t r b, ellipse l t r b, polygon x y x y ...,
///   polyline x y ..., arc l t r b xs ys xe ye, text x y <the text in UTF-8>
/// Colours are printed as the stored number, six hex digits. Queries (pen(), textExtent(), ...)
/// are not recorded. The selected state is kept, so every select/set returns what it replaced.
/// Text measures: each byte is a character of width ceil(h / 2) and the cell is h high, where
/// h is |font height| or 16 for height 0; logical units, whatever the mapping.
class RecordingDc : public Dc {
public:
    std::vector<std::string> calls;

    void setMapping(const Mapping& m) override;
    [[nodiscard]] Mapping mapping() const override { return m_mapping; }

    Pen selectPen(Pen pen) override;
    Brush selectBrush(Brush brush) override;
    LogFont selectFont(const LogFont& font) override;
    [[nodiscard]] Pen pen() const override { return m_pen; }
    [[nodiscard]] Brush brush() const override { return m_brush; }
    [[nodiscard]] LogFont font() const override { return m_font; }
    Rop setRop(Rop rop) override;
    ColorRef setTextColor(ColorRef color) override;
    uint32_t setTextAlign(uint32_t align) override;
    bool setTransparentText(bool transparent) override;

    void moveTo(int32_t x, int32_t y) override;
    void lineTo(int32_t x, int32_t y) override;
    void rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void polygon(const Point* pts, int count) override;
    void polyline(const Point* pts, int count) override;
    void arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe,
             int32_t ye) override;
    void textOut(int32_t x, int32_t y, std::string_view cp1251) override;
    [[nodiscard]] Size textExtent(std::string_view cp1251) override;

    /// The current position that moveTo and lineTo leave, in logical units.
    [[nodiscard]] Point currentPosition() const { return m_current; }
    [[nodiscard]] Rop rop() const { return m_rop; }
    [[nodiscard]] ColorRef textColor() const { return m_textColor; }
    [[nodiscard]] uint32_t textAlign() const { return m_textAlign; }
    [[nodiscard]] bool transparentText() const { return m_transparentText; }

private:
    Mapping m_mapping;
    Pen m_pen;
    Brush m_brush;
    LogFont m_font;
    Rop m_rop = Rop::Copy;
    ColorRef m_textColor = kBlack;
    uint32_t m_textAlign = taLeft | taTop;
    bool m_transparentText = false;
    Point m_current;
};

}  // namespace platform
