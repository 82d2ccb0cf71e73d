#pragma once
// References for the timings: the primitives a paint produces, written down in device pixels and
// drawn again straight through QPainter (what any program drawing the same picture must pay).

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QString>
#include <vector>

#include "platform/dc.h"
#include "scheme/shemfile.h"

class QPainter;

namespace benchref {

/// A picture as QPainter calls with device coordinates and ready-made pens, brushes and fonts.
struct DisplayList {
    enum class Kind : uint8_t { Line, Rect, Ellipse, Arc, Polygon, Polyline, Text };
    struct Op {
        Kind kind;
        int pen = -1;    ///< index into pens, -1: no pen
        int brush = -1;  ///< index into brushes, -1: no brush
        int font = -1;
        int a = 0, b = 0, c = 0, d = 0;  ///< line ends, box, or text position
        int e = 0, f = 0;                ///< arc angles, or text rotation in tenths of a degree
        int first = 0, count = 0;        ///< points of polygons and polylines, or the text index
    };
    std::vector<Op> ops;
    std::vector<QPen> pens;
    std::vector<QBrush> brushes;
    std::vector<QFont> fonts;
    std::vector<QPoint> points;
    std::vector<QString> texts;
};

/// A device context that draws nothing and writes down what it would draw.
class CaptureDc : public platform::Dc {
public:
    explicit CaptureDc(DisplayList& out) : m_out(out) {}

    void setMapping(const platform::Mapping& m) override { m_mapping = m; }
    [[nodiscard]] platform::Mapping mapping() const override { return m_mapping; }
    platform::Pen selectPen(platform::Pen pen) override;
    platform::Brush selectBrush(platform::Brush brush) override;
    platform::LogFont selectFont(const platform::LogFont& font) override;
    [[nodiscard]] platform::Pen pen() const override { return m_pen; }
    [[nodiscard]] platform::Brush brush() const override { return m_brush; }
    [[nodiscard]] platform::LogFont font() const override { return m_font; }
    platform::Rop setRop(platform::Rop rop) override { return std::exchange(m_rop, rop); }
    platform::ColorRef setTextColor(platform::ColorRef c) override { return std::exchange(m_textColor, c); }
    uint32_t setTextAlign(uint32_t a) override { return std::exchange(m_align, a); }
    bool setTransparentText(bool t) override { return std::exchange(m_transparent, t); }
    void moveTo(int32_t x, int32_t y) override { m_pos = {x, y}; }
    void lineTo(int32_t x, int32_t y) override;
    void rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void polygon(const platform::Point* pts, int count) override;
    void polyline(const platform::Point* pts, int count) override;
    void arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye) override;
    void textOut(int32_t x, int32_t y, std::string_view cp1251) override;
    [[nodiscard]] platform::Size textExtent(std::string_view cp1251) override;

private:
    int penIndex();
    int brushIndex();
    int fontIndex();
    QRect box(int32_t l, int32_t t, int32_t r, int32_t b) const;

    DisplayList& m_out;
    platform::Mapping m_mapping;
    platform::Pen m_pen;
    platform::Brush m_brush;
    platform::LogFont m_font;
    platform::Rop m_rop = platform::Rop::Copy;
    platform::ColorRef m_textColor = 0;
    uint32_t m_align = 0;
    bool m_transparent = true;
    platform::Point m_pos;
    int m_penIndex = -2, m_brushIndex = -2, m_fontIndex = -2;
    std::vector<int> m_fontAscent;
};

/// Draws the list with QPainter alone.
void replay(QPainter& painter, const DisplayList& list);

}  // namespace benchref
