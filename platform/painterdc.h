#pragma once
// The device context over QPainter: screen widgets, images, printers, PDF and SVG files all draw
// through it with the pixel rules the schemes were made with (see PainterDc).

#include <QColor>
#include <array>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <QLineF>
#include <QPen>
#include <QBrush>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTransform>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dc.h"

class QPainter;

namespace platform {

/// Colour reference 0x00BBGGRR to an opaque QColor (the top byte is ignored).
QColor toQColor(ColorRef color);
/// A pixel rectangle as a Rect (right and bottom excluded).
inline Rect fromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

/// The font family used for a face name from a font record: a small table maps the Windows faces
/// the schemes name to the Liberation face of the same widths when it is installed, otherwise to
/// a DejaVu face (both carry Cyrillic); installed faces are used as they are; anything else falls
/// back to "DejaVu Sans".
QString resolveFontFamily(const std::string& face);

/// Device context over a QPainter that is already begun on any paint device.
///
/// Coordinates go through the integer mapping to device pixels here, and the painter draws with the
/// transform it had when the context was made (identity on screens and images). Pixel rules:
///  - Lines with a one-pixel pen cover their first pixel and not their last; a polyline or polygon
///    outline covers every vertex once, so XOR outlines have no doubled corners.
///  - Rectangles and ellipses cover columns l..r-1 and rows t..b-1. With a hollow pen the filled
///    area is one pixel narrower and lower (l..r-2, t..b-2), as the original platform does.
///  - Pens wider than one pixel get round caps and round joins: the original platform's pens from
///    a plain width and style are geometric pens with round ends and joins.
///  - Dash, dot, dash-dot and dash-dot-dot exist only for pens of logical width 0 or 1; they are
///    drawn one device pixel wide with patterns in device pixels, so they do not grow with the zoom.
///    A wider pen with such a style draws solid.
///  - Hatch brushes are 8×8 device-pixel patterns anchored at the device origin; their gaps stay
///    transparent, because the viewer always draws with the transparent background mode.
///  - Shapes are never antialiased. Text is antialiased for legibility; it is also never drawn
///    with XOR, as on the original platform the mix mode only affects pens and brushes.
///  - XOR works only where the paint engine has raster operations (images, widgets on the raster
///    backing store). PDF, SVG and printers draw XOR as a plain copy.
/// Ellipses with a one-pixel pen or none are rasterised here, span by span, on raster targets so
/// that they are symmetric and the fill never leaks past the outline; vector targets get true
/// ellipses.
///
/// The painter is borrowed and must stay active while the context is used. The context owns the
/// painter's pen, brush, font and composition mode in the meantime.
class PainterDc : public Dc {
public:
    /// `dotsPerInch` is the device's resolution: on devices finer than 96 dpi (printers, PDF at
    /// high resolution) one-pixel pens, dash patterns and hatches are scaled up by dpi/96 so they
    /// look as on a screen. Pen widths and fonts are scaled by the mapping only.
    explicit PainterDc(QPainter* painter, int dotsPerInch = 96);
    ~PainterDc() override;
    PainterDc(const PainterDc&) = delete;
    PainterDc& operator=(const PainterDc&) = delete;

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

    /// Whether XOR really mixes on this target (false on PDF, SVG and printers).
    [[nodiscard]] bool xorSupported() const { return m_rasterOps; }

private:
    enum class StrokeKind { None, Thin, Wide };
    struct FontEntry {
        QFont font;
        QFontMetrics metrics;
        int ascent = 0;
        int descent = 0;
        /// Advance of each Windows-1251 byte in device pixels, -1 until first needed.
        std::array<int, 256> advances;
        // Laid-out texts for raster targets, by their Windows-1251 bytes: shaping a text costs
        // far more than drawing its glyphs, and a scheme repaints the same texts over and over.
        struct TextHash {
            using is_transparent = void;
            size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
        };
        std::unordered_map<std::string, QList<QGlyphRun>, TextHash, std::equal_to<>> runs;
    };
    struct FontKey {
        LogFont font;
        int32_t pixelHeight = 0;  ///< device pixels after the mapping, sign kept
        int32_t pixelWidth = 0;
        int32_t deviceDpi = 0;  ///< the paint device's logical resolution, which layouts depend on
        friend bool operator==(const FontKey&, const FontKey&) = default;
    };
    struct FontKeyHash {
        size_t operator()(const FontKey& k) const;
    };

    void updatePen();
    void buildPen();
    void updateBrush();
    FontEntry& currentFont();
    static int textWidth(FontEntry& font, std::string_view cp1251);
    /// The text's glyph runs with the baseline at y 0, laid out once per font; null when the text
    /// must go through drawText (control characters, underlined or struck-out fonts).
    const QList<QGlyphRun>* glyphRuns(FontEntry& font, std::string_view cp1251);
    void applyStroke();
    void applyFill(const QBrush& brush);
    void applyComposition(bool forText);
    [[nodiscard]] Point dev(int32_t x, int32_t y) const { return m_toDevice({x, y}); }
    [[nodiscard]] Rect deviceBox(int32_t l, int32_t t, int32_t r, int32_t b) const;
    void addThinSegment(Point a, Point b);
    void strokeThinPath(const Point* pts, int count, bool closed);
    void computeEllipseSpans(const Rect& box);
    void mapPoints(const Point* pts, int count);
    void strokeWidePath(bool closed);
    void drawRects(const std::vector<QRect>& rects, const QBrush& brush);

    QPainter* m_painter;
    QTransform m_baseTransform;
    bool m_raster = false;
    bool m_rasterOps = false;
    int m_unit = 1;  ///< device pixels per screen pixel (dpi / 96, at least 1)

    Mapping m_mapping;
    DeviceMapper m_toDevice;  ///< m_mapping.toDevice, fast
    Pen m_pen;
    Brush m_brush;
    LogFont m_font;
    Rop m_rop = Rop::Copy;
    ColorRef m_textColor = kBlack;
    uint32_t m_textAlign = taLeft | taTop;
    bool m_transparentText = false;
    Point m_current;  ///< current position, logical

    // Derived drawing state, rebuilt only when the pen, brush or mapping change.
    bool m_penDirty = true;
    bool m_brushDirty = true;
    StrokeKind m_stroke = StrokeKind::Thin;
    bool m_dashed = false;
    bool m_insideFrame = false;
    int m_penPixels = 1;
    QPen m_qpen;
    QBrush m_qbrush;
    QBrush m_penColorBrush;
    struct BuiltPen {
        bool valid = false;
        Pen pen;
        StrokeKind stroke = StrokeKind::Thin;
        bool dashed = false;
        bool insideFrame = false;
        int penPixels = 1;
        QPen qpen;
        QBrush colorBrush;
    };
    std::array<BuiltPen, 8> m_penCache;
    Pen m_derivedPen;  ///< the pen the derived state above was made for, when m_derivedValid
    bool m_derivedValid = false;
    Brush m_derivedBrush;  ///< the brush m_qbrush was made for, when m_derivedBrushValid
    bool m_derivedBrushValid = false;
    size_t m_penCacheNext = 0;
    bool m_hollowBrush = false;

    // What is currently set on the painter, to skip redundant state changes.
    enum class PainterPen { Unknown, None, Stroke, Text };
    enum class PainterBrush { Unknown, None, Other };
    PainterPen m_painterPen = PainterPen::Unknown;
    PainterBrush m_painterBrush = PainterBrush::Unknown;
    const QBrush* m_painterBrushSource = nullptr;
    int m_painterComposition = -1;
    // Made once: a pen or brush made from Qt::NoPen / Qt::NoBrush on every switch between
    // filling and stroking costs an allocation each time.
    QPen m_noPen{Qt::NoPen};
    QBrush m_noBrush{Qt::NoBrush};
    QPen m_textPen;  ///< what texts draw with, set on the painter when m_painterPen is Text
    ColorRef m_textPenColor = 0xFFFFFFFFu;

    // Fonts by record and device size; metrics are needed for every measure and every text.
    // Shared by every context, so that the fonts and laid-out texts of one repaint
    // serve the next; started over when too large (the generation tells contexts that their
    // pointers into it are gone).
    struct FontCache {
        std::unordered_map<FontKey, std::unique_ptr<FontEntry>, FontKeyHash> fonts;
        uint64_t generation = 1;
        size_t texts = 0;  ///< laid-out texts over all fonts
    };
    static FontCache& fontCache();
    uint64_t m_fontGeneration = 0;
    FontEntry* m_currentFont = nullptr;
    // The last fonts this context used, so that selecting a font back and forth (every text
    // does so) finds its entry without hashing the key again. Emptied with the mapping and when
    // the cache starts over.
    struct RecentFont {
        LogFont font;
        const QPaintDevice* device = nullptr;
        FontEntry* entry = nullptr;
    };
    std::array<RecentFont, 8> m_recentFonts{};
    size_t m_recentNext = 0;
    void forgetRecentFonts() {
        for (RecentFont& r : m_recentFonts) r.entry = nullptr;
    }
    const FontEntry* m_painterFont = nullptr;  ///< the font set on the painter

    // Scratch buffers reused between calls.
    std::vector<QLineF> m_lines;
    std::vector<QPointF> m_pointsF;
    std::vector<Point> m_devPoints;
    std::vector<QPoint> m_qpoints;
    std::vector<QRect> m_rects;
    std::vector<QRect> m_rects2;
    std::vector<QRect> m_rects3;
    std::vector<int> m_spanLeft;
};

}  // namespace platform
