#include "platform/painterdc.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <cassert>
#include <cmath>
#include <numbers>

#include "platform/codec.h"

namespace platform {

namespace {

int64_t absl(int64_t v) { return v < 0 ? -v : v; }

// Character height of a font record with height 0, in logical units.
constexpr int32_t kDefaultCharHeight = 13;
// Fonts kept per context before the cache starts over; a scheme uses a few dozen at most.
constexpr size_t kMaxCachedFonts = 256;
// Laid-out texts kept over all fonts before the text cache starts over (a few hundred bytes each).
constexpr size_t kMaxCachedTexts = 100000;

struct FaceAlias {
    const char* face;
    const char* family;    ///< a face with the same widths, when it is installed
    const char* fallback;  ///< otherwise
};

// Faces that schemes name, matched case-insensitively. The Liberation faces (fonts-liberation2)
// have the widths of Arial, Times New Roman and Courier New, so texts take the room they had where
// the schemes were drawn; the DejaVu faces are wider but carry Cyrillic too. "MS San Serif" is a
// misspelling that old schemes carry; no system has it.
constexpr FaceAlias kFaceAliases[] = {
    {"Arial", "Liberation Sans", "DejaVu Sans"},
    {"Arial Cyr", "Liberation Sans", "DejaVu Sans"},
    {"MS Sans Serif", nullptr, "DejaVu Sans"},
    {"MS San Serif", nullptr, "DejaVu Sans"},
    {"Microsoft Sans Serif", nullptr, "DejaVu Sans"},
    {"Tahoma", nullptr, "DejaVu Sans"},
    {"Verdana", nullptr, "DejaVu Sans"},
    {"System", nullptr, "DejaVu Sans"},
    {"Small Fonts", nullptr, "DejaVu Sans"},
    {"Times New Roman", "Liberation Serif", "DejaVu Serif"},
    {"Times New Roman Cyr", "Liberation Serif", "DejaVu Serif"},
    {"MS Serif", nullptr, "DejaVu Serif"},
    {"Courier New", "Liberation Mono", "DejaVu Sans Mono"},
    {"Courier", nullptr, "DejaVu Sans Mono"},
    {"Lucida Console", nullptr, "DejaVu Sans Mono"},
};

constexpr const char* kFallbackFamily = "DejaVu Sans";

Qt::BrushStyle hatchStyle(int32_t code) {
    switch (code) {
        case bsHorizontal: return Qt::HorPattern;
        case bsVertical: return Qt::VerPattern;
        case bsFDiagonal: return Qt::FDiagPattern;  // "\\": down to the right
        case bsBDiagonal: return Qt::BDiagPattern;  // "/": up to the right
        case bsCross: return Qt::CrossPattern;
        case bsDiagCross: return Qt::DiagCrossPattern;
        default: return Qt::NoBrush;
    }
}

}  // namespace

QColor toQColor(ColorRef c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

QString resolveFontFamily(const std::string& face) {
    const QString name = QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size())).trimmed();
    for (const auto& alias : kFaceAliases) {
        if (name.compare(QLatin1String(alias.face), Qt::CaseInsensitive) != 0) continue;
        if (alias.family && QFontDatabase::hasFamily(QString::fromLatin1(alias.family)))
            return QString::fromLatin1(alias.family);
        return QString::fromLatin1(alias.fallback);
    }
    if (!name.isEmpty() && QFontDatabase::hasFamily(name)) return name;
    return QString::fromLatin1(kFallbackFamily);
}

size_t PainterDc::FontKeyHash::operator()(const FontKey& k) const {
    uint8_t bytes[LogFont::kStoredSize];
    k.font.toBytes(bytes);
    const std::string_view view(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return std::hash<std::string_view>{}(view) ^ (static_cast<size_t>(static_cast<uint32_t>(k.pixelHeight)) * 31u) ^
           (static_cast<size_t>(static_cast<uint32_t>(k.pixelWidth)) << 20);
}

PainterDc::PainterDc(QPainter* painter, int dotsPerInch) : m_painter(painter) {
    assert(painter && painter->isActive());
    m_baseTransform = painter->worldTransform();
    if (QPaintEngine* engine = painter->paintEngine()) {
        m_raster = engine->type() == QPaintEngine::Raster;
        // PDF and SVG engines claim raster operations but cannot mix with what is already drawn.
        m_rasterOps = m_raster;
    }
    m_unit = std::max(1, (dotsPerInch + 48) / 96);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setBrushOrigin(0, 0);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painterComposition = QPainter::CompositionMode_SourceOver;
}

PainterDc::~PainterDc() {
    if (m_painter->isActive()) {
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter->setWorldTransform(m_baseTransform);
    }
}

void PainterDc::setMapping(const Mapping& m) {
    if (m == m_mapping) return;
    m_mapping = m;
    m_toDevice = DeviceMapper(m);
    m_penDirty = true;
    for (BuiltPen& b : m_penCache) b.valid = false;  // widths depend on the mapping
    m_derivedValid = false;
    m_currentFont = nullptr;
    forgetRecentFonts();
}

Pen PainterDc::selectPen(Pen pen) {
    const Pen old = m_pen;
    if (!(pen == m_pen)) {
        m_pen = pen;
        m_penDirty = true;
    }
    return old;
}

Brush PainterDc::selectBrush(Brush brush) {
    const Brush old = m_brush;
    if (!(brush == m_brush)) {
        m_brush = brush;
        m_brushDirty = true;
    }
    return old;
}

LogFont PainterDc::selectFont(const LogFont& font) {
    const LogFont old = m_font;
    if (!(font == m_font)) {
        m_font = font;
        m_currentFont = nullptr;
    }
    return old;
}

Rop PainterDc::setRop(Rop rop) { return std::exchange(m_rop, rop); }
ColorRef PainterDc::setTextColor(ColorRef color) { return std::exchange(m_textColor, color); }
uint32_t PainterDc::setTextAlign(uint32_t align) { return std::exchange(m_textAlign, align); }
bool PainterDc::setTransparentText(bool transparent) { return std::exchange(m_transparentText, transparent); }

void PainterDc::updatePen() {
    m_penDirty = false;
    // Blocks select their element pen and put the old one back around every element: the same
    // pen coming back finds everything still in place.
    if (m_derivedValid && m_pen == m_derivedPen) return;
    m_derivedPen = m_pen;
    m_derivedValid = true;
    m_painterPen = PainterPen::Unknown;
    if (m_painterBrushSource == &m_penColorBrush) m_painterBrush = PainterBrush::Unknown;
    // Objects switch between a handful of pens all the time; a pen built before is taken as it
    // was (and QPainter sees the same pen again, which costs it nothing).
    for (const BuiltPen& b : m_penCache) {
        if (b.valid && b.pen == m_pen) {
            m_stroke = b.stroke;
            m_dashed = b.dashed;
            m_insideFrame = b.insideFrame;
            m_penPixels = b.penPixels;
            m_qpen = b.qpen;
            m_penColorBrush = b.colorBrush;
            return;
        }
    }
    buildPen();
    BuiltPen& slot = m_penCache[m_penCacheNext];
    m_penCacheNext = (m_penCacheNext + 1) % m_penCache.size();
    slot = {true, m_pen, m_stroke, m_dashed, m_insideFrame, m_penPixels, m_qpen, m_penColorBrush};
}

void PainterDc::buildPen() {
    const int32_t style = m_pen.style;
    const int64_t width = absl(m_pen.width);
    const QColor color = toQColor(m_pen.color);
    m_penColorBrush = QBrush(color);
    m_dashed = false;
    m_insideFrame = false;
    if (style == psNull) {
        m_stroke = StrokeKind::None;
        return;
    }
    const bool dashStyle = style >= psDash && style <= psDashDotDot;
    if (dashStyle && width <= 1) {
        m_dashed = true;
        m_penPixels = m_unit;
    } else if (width == 0) {
        m_penPixels = m_unit;
    } else {
        m_penPixels = std::max(1, mulDivRound(width, absl(m_mapping.viewportExtX), absl(m_mapping.windowExtX)));
    }
    m_stroke = m_penPixels == 1 ? StrokeKind::Thin : StrokeKind::Wide;
    m_insideFrame = style == psInsideFrame && m_stroke == StrokeKind::Wide;

    m_qpen = QPen(color);
    m_qpen.setWidth(m_stroke == StrokeKind::Thin ? 0 : m_penPixels);
    if (m_dashed) {
        // Lengths in pen widths, i.e. device pixels for a one-pixel pen.
        switch (style) {
            case psDash: m_qpen.setDashPattern({18, 6}); break;
            case psDot: m_qpen.setDashPattern({3, 3}); break;
            case psDashDot: m_qpen.setDashPattern({9, 6, 3, 6}); break;
            default: m_qpen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
        }
        m_qpen.setCapStyle(Qt::FlatCap);
        m_qpen.setJoinStyle(Qt::MiterJoin);
    } else if (m_stroke == StrokeKind::Thin) {
        // A flat cap on a one-pixel line leaves out the pixel at the far end of the segment.
        m_qpen.setCapStyle(Qt::FlatCap);
        m_qpen.setJoinStyle(Qt::MiterJoin);
    } else {
        m_qpen.setCapStyle(Qt::RoundCap);
        m_qpen.setJoinStyle(Qt::RoundJoin);
    }
}

void PainterDc::updateBrush() {
    m_brushDirty = false;
    if (m_derivedBrushValid && m_brush == m_derivedBrush) return;  // the same brush back again
    m_derivedBrush = m_brush;
    m_derivedBrushValid = true;
    if (m_painterBrushSource == &m_qbrush) m_painterBrush = PainterBrush::Unknown;
    const QColor color = toQColor(m_brush.color);
    m_hollowBrush = false;
    if (m_brush.style == bsSolid) {
        m_qbrush = QBrush(color);
        return;
    }
    const Qt::BrushStyle hatch = hatchStyle(m_brush.style);
    if (hatch == Qt::NoBrush) {
        m_hollowBrush = true;
        m_qbrush = QBrush();
        return;
    }
    m_qbrush = QBrush(color, hatch);
    if (m_unit > 1) m_qbrush.setTransform(QTransform::fromScale(m_unit, m_unit));
}

void PainterDc::applyComposition(bool forText) {
    const int mode = (!forText && m_rop == Rop::Xor && m_rasterOps)
                         ? QPainter::RasterOp_SourceXorDestination
                         : QPainter::CompositionMode_SourceOver;
    // Without raster operations (PDF, SVG, printers) XOR draws as a plain copy.
    if (mode != m_painterComposition) {
        m_painter->setCompositionMode(static_cast<QPainter::CompositionMode>(mode));
        m_painterComposition = mode;
    }
}

void PainterDc::applyStroke() {
    applyComposition(false);
    if (m_painterPen != PainterPen::Stroke) {
        m_painter->setPen(m_qpen);
        m_painterPen = PainterPen::Stroke;
    }
    if (m_painterBrush != PainterBrush::None) {
        m_painter->setBrush(m_noBrush);
        m_painterBrush = PainterBrush::None;
        m_painterBrushSource = nullptr;
    }
}

void PainterDc::applyFill(const QBrush& brush) {
    applyComposition(false);
    if (m_painterPen != PainterPen::None) {
        m_painter->setPen(m_noPen);
        m_painterPen = PainterPen::None;
    }
    if (m_painterBrush != PainterBrush::Other || m_painterBrushSource != &brush) {
        m_painter->setBrush(brush);
        m_painterBrush = PainterBrush::Other;
        m_painterBrushSource = &brush;
    }
}

Rect PainterDc::deviceBox(int32_t l, int32_t t, int32_t r, int32_t b) const {
    const Point a = dev(l, t);
    const Point c = dev(r, b);
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// Qt's aliased one-pixel line between pixel corners covers the pixels from the smaller end up
// to, but not including, the larger one. Our lines start on their first pixel and stop before
// the last one, so along an axis on which the segment runs backwards its ends move onto pixel
// centres, which turns that range into (end, start]. Checked on thousands of random segments.
void PainterDc::addThinSegment(Point a, Point b) {
    const int dx = b.x - a.x;
    const int dy = b.y - a.y;
    if (dx == 0 && dy == 0) return;
    const double ox = dx < 0 ? 0.5 : 0.0;
    const double oy = dy < 0 ? 0.5 : 0.0;
    m_lines.emplace_back(a.x + ox, a.y + oy, b.x + ox, b.y + oy);
}

void PainterDc::strokeThinPath(const Point* pts, int count, bool closed) {
    applyStroke();
    if (m_dashed) {
        // One path keeps the dash pattern running across the corners.
        m_pointsF.clear();
        for (int i = 0; i < count; ++i) m_pointsF.emplace_back(pts[i].x, pts[i].y);
        if (closed) m_pointsF.emplace_back(pts[0].x, pts[0].y);
        m_painter->drawPolyline(m_pointsF.data(), static_cast<int>(m_pointsF.size()));
        return;
    }
    m_lines.clear();
    for (int i = 0; i + 1 < count; ++i) addThinSegment(pts[i], pts[i + 1]);
    if (closed) addThinSegment(pts[count - 1], pts[0]);
    if (!m_lines.empty()) m_painter->drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
}

void PainterDc::drawRects(const std::vector<QRect>& rects, const QBrush& brush) {
    if (rects.empty()) return;
    applyFill(brush);
    m_painter->drawRects(rects.data(), static_cast<int>(rects.size()));
}

void PainterDc::moveTo(int32_t x, int32_t y) { m_current = {x, y}; }

void PainterDc::lineTo(int32_t x, int32_t y) {
    const Point from = m_current;
    m_current = {x, y};
    if (m_penDirty) updatePen();
    if (m_stroke == StrokeKind::None) return;
    const Point a = m_toDevice(from);
    const Point b = dev(x, y);
    if (m_stroke == StrokeKind::Thin) {
        m_lines.clear();
        addThinSegment(a, b);
        if (m_lines.empty()) return;
        applyStroke();
        m_painter->drawLine(m_lines.front());
        return;
    }
    applyStroke();
    m_painter->drawLine(QPointF(a.x + 0.5, a.y + 0.5), QPointF(b.x + 0.5, b.y + 0.5));
}

void PainterDc::mapPoints(const Point* pts, int count) {
    m_devPoints.clear();
    for (int i = 0; i < count; ++i) m_devPoints.push_back(m_toDevice(pts[i]));
}

void PainterDc::strokeWidePath(bool closed) {
    applyStroke();
    m_pointsF.clear();
    for (const Point& d : m_devPoints) m_pointsF.emplace_back(d.x + 0.5, d.y + 0.5);
    const int n = static_cast<int>(m_pointsF.size());
    if (closed)
        m_painter->drawPolygon(m_pointsF.data(), n);
    else
        m_painter->drawPolyline(m_pointsF.data(), n);
}

void PainterDc::polyline(const Point* pts, int count) {
    if (!pts || count < 2) return;
    if (m_penDirty) updatePen();
    if (m_stroke == StrokeKind::None) return;
    mapPoints(pts, count);
    if (m_stroke == StrokeKind::Thin)
        strokeThinPath(m_devPoints.data(), count, false);
    else
        strokeWidePath(false);
}

void PainterDc::polygon(const Point* pts, int count) {
    if (!pts || count < 2) return;
    if (m_penDirty) updatePen();
    if (m_brushDirty) updateBrush();
    mapPoints(pts, count);
    if (!m_hollowBrush) {
        // On pixel corners Qt fills the pixels whose centres are inside, which leaves the right
        // and bottom edges to the outline, as the original platform does.
        m_qpoints.clear();
        for (const Point& d : m_devPoints) m_qpoints.emplace_back(d.x, d.y);
        applyFill(m_qbrush);
        m_painter->drawPolygon(m_qpoints.data(), count, Qt::OddEvenFill);
    }
    if (m_stroke == StrokeKind::Thin)
        strokeThinPath(m_devPoints.data(), count, true);
    else if (m_stroke == StrokeKind::Wide)
        strokeWidePath(true);
}

void PainterDc::rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
    if (m_penDirty) updatePen();
    if (m_brushDirty) updateBrush();
    const Rect box = deviceBox(l, t, r, b);
    if (box.isEmpty()) return;
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    if (!m_hollowBrush) {
        // With a pen the fill stays inside the one-pixel outline (so XOR does not mix twice);
        // without one the filled box loses its last column and row.
        const QRect fill = m_stroke == StrokeKind::None ? QRect(box.left, box.top, w - 1, h - 1)
                                                        : QRect(box.left + 1, box.top + 1, w - 2, h - 2);
        if (!fill.isEmpty()) {
            applyFill(m_qbrush);
            m_painter->drawRect(fill);
        }
    }
    if (m_stroke == StrokeKind::None) return;
    if (m_stroke == StrokeKind::Thin && !m_dashed && m_raster) {
        // Four bands of pixels: exact, and each pixel once for XOR.
        m_rects.clear();
        m_rects.emplace_back(box.left, box.top, w, 1);
        if (h > 1) m_rects.emplace_back(box.left, box.bottom - 1, w, 1);
        if (h > 2) {
            m_rects.emplace_back(box.left, box.top + 1, 1, h - 2);
            if (w > 1) m_rects.emplace_back(box.right - 1, box.top + 1, 1, h - 2);
        }
        drawRects(m_rects, m_penColorBrush);
        return;
    }
    // The pen runs through the centres of the outermost pixels, or, for an inside-frame pen,
    // half its width further in so that it stays in the box.
    const double d = m_insideFrame ? m_penPixels / 2.0 : 0.5;
    const QRectF path(box.left + d, box.top + d, w - 2 * d, h - 2 * d);
    if (path.width() < 0 || path.height() < 0) {
        m_rects.assign(1, QRect(box.left, box.top, w, h));
        drawRects(m_rects, m_penColorBrush);
        return;
    }
    applyStroke();
    m_painter->drawRect(path);
}

// Pixel spans of the ellipse that fills the box: per row, the pixels whose centres lie inside
// the ellipse through the box's edges, at least the one or two middle pixels. Rows mirror each
// other, and so do the two ends of each row, so the figure is exactly symmetric. Fills m_rects
// with the one-pixel outline, m_rects2 with the interior and m_rects3 with whole rows.
void PainterDc::computeEllipseSpans(const Rect& box) {
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    const double a = w / 2.0;
    const double bRadius = h / 2.0;
    const double cxRel = (w - 1) / 2.0;
    const int maxLeft = (w - 1) / 2;
    m_spanLeft.resize(static_cast<size_t>(h));
    for (int y = 0; y <= (h - 1) / 2; ++y) {
        const double dy = y - (h - 1) / 2.0;
        const double q = 1.0 - (dy / bRadius) * (dy / bRadius);
        const double hw = a * std::sqrt(std::max(0.0, q));
        // The middle row or two always reach the sides of the box, however flat the ellipse.
        const bool middle = 2 * y + 2 >= h;
        const int left = middle ? 0 : std::clamp(static_cast<int>(std::ceil(cxRel - hw - 1e-9)), 0, maxLeft);
        m_spanLeft[static_cast<size_t>(y)] = left;
        m_spanLeft[static_cast<size_t>(h - 1 - y)] = left;
    }
    m_rects.clear();
    m_rects2.clear();
    m_rects3.clear();
    for (int y = 0; y < h; ++y) {
        const int left = m_spanLeft[static_cast<size_t>(y)];
        const int right = w - 1 - left;
        const int py = box.top + y;
        m_rects3.emplace_back(box.left + left, py, right - left + 1, 1);
        // The outline reaches in to where the narrower neighbouring row starts, so that it stays
        // connected; the top and bottom rows are outline throughout.
        const int above = y > 0 ? m_spanLeft[static_cast<size_t>(y - 1)] : maxLeft + 1;
        const int below = y + 1 < h ? m_spanLeft[static_cast<size_t>(y + 1)] : maxLeft + 1;
        const int leftEnd = std::max(left, std::max(above, below) - 1);
        const int rightStart = w - 1 - leftEnd;
        if (leftEnd + 1 >= rightStart) {
            m_rects.push_back(m_rects3.back());
            continue;
        }
        m_rects.emplace_back(box.left + left, py, leftEnd - left + 1, 1);
        m_rects.emplace_back(box.left + rightStart, py, right - rightStart + 1, 1);
        m_rects2.emplace_back(box.left + leftEnd + 1, py, rightStart - leftEnd - 1, 1);
    }
}

void PainterDc::ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
    if (m_penDirty) updatePen();
    if (m_brushDirty) updateBrush();
    Rect box = deviceBox(l, t, r, b);
    if (box.isEmpty()) return;
    const bool fill = !m_hollowBrush;
    if (m_stroke == StrokeKind::None) {
        // Like the rectangle, a hollow pen fills one column and one row less.
        --box.right;
        --box.bottom;
        if (!fill || box.isEmpty()) return;
        if (m_raster) {
            computeEllipseSpans(box);
            drawRects(m_rects3, m_qbrush);
        } else {
            applyFill(m_qbrush);
            m_painter->drawEllipse(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top));
        }
        return;
    }
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    if (m_raster) {
        const bool thinSolid = m_stroke == StrokeKind::Thin && !m_dashed;
        if (thinSolid || fill) computeEllipseSpans(box);
        if (fill) drawRects(m_stroke == StrokeKind::Wide ? m_rects3 : m_rects2, m_qbrush);
        if (thinSolid) {
            drawRects(m_rects, m_penColorBrush);
            return;
        }
    }
    const double d = m_stroke == StrokeKind::Wide && m_insideFrame ? m_penPixels / 2.0 : 0.5;
    if (w - 2 * d < 0 || h - 2 * d < 0) {
        // An inside-frame pen wider than the box fills it.
        computeEllipseSpans(box);
        drawRects(m_rects3, m_penColorBrush);
        return;
    }
    applyStroke();
    if (!m_raster && fill) {
        m_painter->setBrush(m_qbrush);
        m_painterBrush = PainterBrush::Other;
        m_painterBrushSource = &m_qbrush;
    }
    if (m_raster && m_stroke == StrokeKind::Thin)
        // Qt's one-pixel ellipse through pixel corners covers exactly columns l..r-1.
        m_painter->drawEllipse(QRectF(box.left, box.top, w - 1, h - 1));
    else
        m_painter->drawEllipse(QRectF(box.left + d, box.top + d, w - 2 * d, h - 2 * d));
}

void PainterDc::arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe,
                    int32_t ye) {
    if (m_penDirty) updatePen();
    if (m_stroke == StrokeKind::None) return;
    const Rect box = deviceBox(l, t, r, b);
    if (box.isEmpty()) return;
    // The rays are measured in logical units where the mapping keeps both axes' directions: the
    // ends then stay where the scheme put them at every zoom, and an arc whose ends are close
    // does not turn into the whole ellipse once they round to one pixel.
    const bool upright = int64_t{m_mapping.windowExtX} * m_mapping.viewportExtX > 0 &&
                         int64_t{m_mapping.windowExtY} * m_mapping.viewportExtY > 0;
    const QtArcAngles angles =
        upright ? arcAnglesForQt({std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}, {xs, ys},
                                 {xe, ye})
                : arcAnglesForQt(box, dev(xs, ys), dev(xe, ye));
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    applyStroke();
    if (m_stroke == StrokeKind::Thin)
        m_painter->drawArc(QRectF(box.left, box.top, w - 1, h - 1), angles.start16, angles.span16);
    else
        m_painter->drawArc(QRectF(box.left + 0.5, box.top + 0.5, w - 1, h - 1), angles.start16, angles.span16);
}

PainterDc::FontCache& PainterDc::fontCache() {
    // Never destroyed: fonts must not outlive the application object.
    static auto* cache = new FontCache;
    return *cache;
}

PainterDc::FontEntry& PainterDc::currentFont() {
    FontCache& cache = fontCache();
    if (m_fontGeneration != cache.generation) {
        m_fontGeneration = cache.generation;
        m_currentFont = nullptr;
        m_painterFont = nullptr;
        forgetRecentFonts();
    }
    if (m_currentFont) return *m_currentFont;
    const QPaintDevice* device = m_painter->device();
    // Turned fonts share the entry of the upright one.
    LogFont upright = m_font;
    upright.escapement = 0;
    upright.orientation = 0;
    for (const RecentFont& r : m_recentFonts)
        if (r.entry && r.device == device && r.font == upright) return *(m_currentFont = r.entry);
    const auto remember = [&](FontEntry* entry) -> FontEntry& {
        m_recentFonts[m_recentNext] = {upright, device, entry};
        m_recentNext = (m_recentNext + 1) % m_recentFonts.size();
        return *(m_currentFont = entry);
    };
    FontKey key;
    key.deviceDpi = device ? device->logicalDpiY() : 0;
    key.font = m_font;
    key.font.escapement = 0;
    key.font.orientation = 0;
    const int64_t vy = absl(m_mapping.viewportExtY);
    const int64_t wy = absl(m_mapping.windowExtY);
    key.pixelHeight = m_font.height == 0 ? -std::max(1, mulDivRound(kDefaultCharHeight, vy, wy))
                                         : mulDivRound(m_font.height, vy, wy);
    if (key.pixelHeight == 0) key.pixelHeight = m_font.height < 0 ? -1 : 1;
    key.pixelWidth = mulDivRound(absl(m_font.width), absl(m_mapping.viewportExtX), absl(m_mapping.windowExtX));
    if (auto it = cache.fonts.find(key); it != cache.fonts.end()) return remember(it->second.get());
    if (cache.fonts.size() >= kMaxCachedFonts) {
        cache.fonts.clear();
        cache.texts = 0;
        m_fontGeneration = ++cache.generation;
        m_painterFont = nullptr;
        forgetRecentFonts();
    }

    QFont font(resolveFontFamily(m_font.face()));
    // Without shaping (no kerning, no ligatures) a line is as wide as its characters' advances
    // added up, which is how texts are measured below.
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::PreferOutline | QFont::PreferNoShaping));
    int pixelSize = std::abs(key.pixelHeight);
    if (key.pixelHeight > 0) {
        // A positive height is the cell (ascent + descent); the pixel size is the character
        // height, a face-dependent part of it.
        font.setPixelSize(256);
        const QFontMetricsF probe(font);
        const double cell = probe.ascent() + probe.descent();
        if (cell > 0) pixelSize = std::max(1, static_cast<int>(std::lround(key.pixelHeight * 256.0 / cell)));
    }
    font.setPixelSize(pixelSize);
    const int weight = m_font.weight <= 0 ? 400 : std::min(m_font.weight, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(m_font.italic != 0);
    font.setUnderline(m_font.underline != 0);
    font.setStrikeOut(m_font.strikeOut != 0);
    font.setKerning(false);
    if (key.pixelWidth > 0) {
        // A width asks for that average character width: stretch the face to it.
        const int average = QFontMetrics(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * key.pixelWidth / average)), 1, 4000));
    }
    auto entry = std::make_unique<FontEntry>(FontEntry{font, QFontMetrics(font), 0, 0, {}, {}});
    entry->advances.fill(-1);
    entry->ascent = entry->metrics.ascent();
    entry->descent = entry->metrics.descent();
    FontEntry* made = entry.get();
    cache.fonts.emplace(key, std::move(entry));
    return remember(made);
}

// The sum of the characters' advances, from a table per font: measuring must be cheap, as
// loading a scheme measures its texts tens of thousands of times.
int PainterDc::textWidth(FontEntry& font, std::string_view cp1251) {
    auto& advances = font.advances;
    int width = 0;
    for (const char c : cp1251) {
        int& advance = advances[static_cast<unsigned char>(c)];
        if (advance < 0) advance = font.metrics.horizontalAdvance(fromCp1251(std::string_view(&c, 1)).at(0));
        width += advance;
    }
    return width;
}

Size PainterDc::textExtent(std::string_view cp1251) {
    FontEntry& f = currentFont();
    const int width = textWidth(f, cp1251);
    const int height = f.ascent + f.descent;
    return {mulDivRound(width, absl(m_mapping.windowExtX), absl(m_mapping.viewportExtX)),
            mulDivRound(height, absl(m_mapping.windowExtY), absl(m_mapping.viewportExtY))};
}

const QList<QGlyphRun>* PainterDc::glyphRuns(FontEntry& font, std::string_view cp1251) {
    if (font.font.underline() || font.font.strikeOut()) return nullptr;
    for (const char c : cp1251)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return nullptr;  // tabs and the like
    if (auto it = font.runs.find(cp1251); it != font.runs.end()) return &it->second;
    FontCache& cache = fontCache();
    if (cache.texts >= kMaxCachedTexts) {
        for (auto& [k, entry] : cache.fonts) entry->runs.clear();
        cache.texts = 0;
    }

    QTextLayout layout(fromCp1251(cp1251), font.font, m_painter->device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return nullptr;
    }
    line.setPosition({0, 0});
    layout.endLayout();
    // Glyphs sit on the line's baseline; move them onto y 0 so that they draw where drawText
    // would put them for a baseline point.
    const qreal baseline = line.ascent();
    QList<QGlyphRun> runs = line.glyphRuns();
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions) p.ry() -= baseline;
        run.setPositions(positions);
    }
    ++cache.texts;
    return &font.runs.emplace(std::string(cp1251), std::move(runs)).first->second;
}

void PainterDc::textOut(int32_t x, int32_t y, std::string_view cp1251) {
    if (cp1251.empty()) return;
    FontEntry& f = currentFont();
    const int width = textWidth(f, cp1251);
    const Point p = dev(x, y);

    int x0 = 0;
    switch (m_textAlign & taCenter) {
        case taCenter: x0 = -(width / 2); break;
        case taRight: x0 = -width; break;
        default: break;
    }
    int baseline = f.ascent;
    switch (m_textAlign & taBaseline) {
        case taBaseline: baseline = 0; break;
        case taBottom: baseline = -f.descent; break;
        default: break;
    }

    // Text ignores the mix mode and always draws over.
    applyComposition(true);
    if (m_painterFont != &f) {
        m_painter->setFont(f.font);
        m_painterFont = &f;
    }
    const int escapement = m_font.escapement % 3600;
    if (escapement != 0) {
        QTransform turn;
        turn.translate(p.x, p.y);
        turn.rotate(-escapement / 10.0);  // counter-clockwise on screen
        m_painter->setWorldTransform(turn * m_baseTransform);
    }
    const int ox = escapement != 0 ? 0 : p.x;
    const int oy = escapement != 0 ? 0 : p.y;
    if (!m_transparentText) {
        m_painter->fillRect(QRect(ox + x0, oy + baseline - f.ascent, width, f.ascent + f.descent), Qt::white);
    }
    // Glyphs take only the colour of the pen: a line pen of the text's colour already on the
    // painter does as well, and saves the painter a pen change each way.
    const bool strokeWillDo = m_painterPen == PainterPen::Stroke && m_derivedValid && m_derivedPen.color == m_textColor;
    if (!strokeWillDo && (m_painterPen != PainterPen::Text || m_textPenColor != m_textColor)) {
        if (m_textPenColor != m_textColor) {
            m_textPen = QPen(toQColor(m_textColor));
            m_textPenColor = m_textColor;
        }
        m_painter->setPen(m_textPen);
        m_painterPen = PainterPen::Text;
    }
    // Files, printers and SVG get real text (searchable, selectable); raster images the glyphs
    // laid out once.
    const QList<QGlyphRun>* runs = m_raster ? glyphRuns(f, cp1251) : nullptr;
    if (runs) {
        const QPointF at(ox + x0, oy + baseline);
        for (const QGlyphRun& run : *runs) m_painter->drawGlyphRun(at, run);
    } else {
        m_painter->drawText(QPoint(ox + x0, oy + baseline), fromCp1251(cp1251));
    }
    if (escapement != 0) m_painter->setWorldTransform(m_baseTransform);
}

}  // namespace platform
