#pragma once
// The device context through which every scheme object, fragment element and block draws.
// It carries the semantics the stored schemes were drawn with: pens and brushes selected into the
// context, a copy or XOR mix, rectangles and ellipses whose right and bottom edges are excluded,
// arcs given by two radial points, texts described by the 60-byte font record, and an anisotropic
// logical-to-device mapping. Implementations: PainterDc (screen, images, printer, PDF, SVG) and
// RecordingDc (tests/support). This header is free of Qt on purpose: the model only sees this interface.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/geom.h"

namespace platform {

/// Colour reference 0x00BBGGRR.
using ColorRef = uint32_t;

inline constexpr ColorRef kBlack = 0x000000;
inline constexpr ColorRef kWhite = 0xFFFFFF;
inline constexpr ColorRef kRed = 0x0000FF;
inline constexpr ColorRef kGreen = 0x00FF00;
inline constexpr ColorRef kSilver = 0xC0C0C0;
inline constexpr ColorRef kAqua = 0xFFFF00;
inline constexpr ColorRef kYellow = 0x00FFFF;

/// Stored pen style codes.
enum PenStyleCode : int32_t {
    psSolid = 0,
    psDash = 1,
    psDot = 2,
    psDashDot = 3,
    psDashDotDot = 4,
    psNull = 5,
    psInsideFrame = 6,
};

/// Stored brush style codes.
enum BrushStyleCode : int32_t {
    bsSolid = 0,
    bsNull = 1,
    bsHorizontal = 2,
    bsVertical = 3,
    bsFDiagonal = 4,  // "\\"
    bsBDiagonal = 5,  // "/"
    bsCross = 6,
    bsDiagCross = 7,
};

struct Pen {
    ColorRef color = kBlack;
    int32_t width = 0;       ///< logical units; 0 draws one device pixel
    int32_t style = psSolid;  ///< PenStyleCode; unknown codes draw solid
    // Always zero: sixteen bytes travel in two registers, and pens are selected and given back
    // around every element that is drawn.
    int32_t padding = 0;
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    ColorRef color = kWhite;
    int32_t style = bsSolid;  ///< BrushStyleCode; unknown codes draw hollow
    friend bool operator==(const Brush&, const Brush&) = default;
};

enum class Rop { Copy, Xor };

/// The 60-byte font record as stored in scheme files (little-endian).
struct LogFont {
    int32_t height = 0;  ///< > 0 cell height, < 0 character height, 0 default; logical units
    int32_t width = 0;
    int32_t escapement = 0;  ///< tenths of a degree, counter-clockwise
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::array<char, 32> faceName{};  ///< zero-terminated within the 32 bytes (not always)

    static constexpr size_t kStoredSize = 60;
    static LogFont fromBytes(const uint8_t* bytes);  ///< reads exactly kStoredSize bytes
    void toBytes(uint8_t* bytes) const;              ///< writes exactly kStoredSize bytes
    /// The face name up to its first zero byte (at most 32 bytes).
    [[nodiscard]] std::string face() const;
    constexpr void setFace(std::string_view name) {
        faceName.fill(0);
        for (size_t i = 0; i < name.size() && i + 1 < faceName.size(); ++i) faceName[i] = name[i];
    }
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

/// Text alignment word: left/top 0, right 2, centre 6; top 0, bottom 8, baseline 24.
enum TextAlign : uint32_t {
    taLeft = 0,
    taRight = 2,
    taCenter = 6,
    taTop = 0,
    taBottom = 8,
    taBaseline = 24,
};

/// Anisotropic mapping: device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg,
/// separately in x and y, rounded to the nearest integer. The identity by default.
struct Mapping {
    int32_t windowExtX = 1;
    int32_t windowExtY = 1;
    int32_t viewportExtX = 1;
    int32_t viewportExtY = 1;
    int32_t windowOrgX = 0;
    int32_t windowOrgY = 0;
    int32_t viewportOrgX = 0;
    int32_t viewportOrgY = 0;
    friend bool operator==(const Mapping&, const Mapping&) = default;

    /// The mapping a scheme view uses: window extent 100, viewport extent zoom, window origin shift.
    static Mapping zoomShift(int32_t zoomPercent, int32_t shiftX, int32_t shiftY) {
        Mapping m;
        m.windowExtX = m.windowExtY = 100;
        m.viewportExtX = m.viewportExtY = zoomPercent;
        m.windowOrgX = shiftX;
        m.windowOrgY = shiftY;
        return m;
    }
    [[nodiscard]] Point toDevice(Point logical) const;
    [[nodiscard]] Point toLogical(Point device) const;
};

/// Start angle and span of QPainter::drawArc, in 1/16 degree, counter-clockwise positive on screen.
struct QtArcAngles {
    int start16 = 0;
    int span16 = 0;
    friend bool operator==(const QtArcAngles&, const QtArcAngles&) = default;
};

/// An arc on the ellipse inscribed in `box` (y down, normalised) running counter-clockwise on
/// screen from the ray centre→start to the ray centre→end. The rays are measured in the ellipse's
/// normalised space (x divided by the x radius, y by the y radius), which gives the ellipse
/// parameter where each ray meets the curve, exactly what drawArc expects; so the angles are the
/// same in logical units and in device pixels of any mapping that scales both axes positively.
/// Equal rays give the whole ellipse (span 5760). The span is always in (0, 5760].
QtArcAngles arcAnglesForQt(const Rect& box, Point start, Point end);

/// A wide value held to the 32-bit range.
inline int32_t saturate32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

/// a + b, held to the 32-bit range.
inline int32_t saturatedAdd(int32_t a, int32_t b) { return saturate32(int64_t{a} + b); }

/// a * b / c rounded to the nearest integer, halves away from zero (the platform's MulDiv), held
/// to the 32-bit range; 0 when c is 0. `divide(x)` gives x / |c| for the rounded magnitude x, so
/// that callers dividing by one c many times can multiply by its reciprocal instead.
template <class Divide>
int32_t mulDivRoundBy(int64_t a, int64_t b, int64_t c, Divide divide) {
    if (c == 0) return 0;
    const int64_t n = a * b;
    const bool negative = (n < 0) != (c < 0);
    const uint64_t absC = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
    const uint64_t q = divide((n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n)) + absC / 2);
    return saturate32(negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q));
}

inline int32_t mulDivRound(int64_t a, int64_t b, int64_t c) {
    const uint64_t absC = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
    return mulDivRoundBy(a, b, c, [absC](uint64_t x) { return x / absC; });
}

/// Mapping::toDevice for contexts that map many points with one mapping: the divisions by the
/// window extents become multiplications by reciprocals made once. Exactly the same results.
class DeviceMapper {
public:
    DeviceMapper() : DeviceMapper(Mapping{}) {}
    explicit DeviceMapper(const Mapping& m);
    [[nodiscard]] Point operator()(Point p) const { return {m_x.map(p.x), m_y.map(p.y)}; }

private:
    __extension__ typedef unsigned __int128 U128;
    struct Axis {
        int64_t org = 0;
        int32_t viewportOrg = 0;
        int64_t num = 1;
        int64_t den = 1;
        uint64_t absDen = 1;
        uint64_t reciprocal = 0;  ///< floor(2^64 / absDen) when absDen > 1
        [[nodiscard]] int32_t map(int32_t v) const;
    };
    static Axis axis(int32_t windowOrg, int32_t windowExt, int32_t viewportOrg, int32_t viewportExt);
    Axis m_x, m_y;
};

inline int32_t DeviceMapper::Axis::map(int32_t v) const {
    const int32_t q = mulDivRoundBy(int64_t{v} - org, num, den, [this](uint64_t x) {
        if (absDen <= 1) return x;
        // At most one short of the quotient.
        uint64_t r = static_cast<uint64_t>((static_cast<U128>(x) * reciprocal) >> 64);
        if (x - r * absDen >= absDen) ++r;
        return r;
    });
    return saturatedAdd(q, viewportOrg);
}

/// A drawing target with selected pen, brush, font, mix mode, text colour and alignment.
/// Every "select"/"set" returns what it replaced, so callers restore the previous state.
class Dc {
public:
    virtual ~Dc() = default;

    virtual void setMapping(const Mapping& m) = 0;
    [[nodiscard]] virtual Mapping mapping() const = 0;
    [[nodiscard]] Point toDevice(Point p) const { return mapping().toDevice(p); }
    [[nodiscard]] Point toLogical(Point p) const { return mapping().toLogical(p); }

    virtual Pen selectPen(Pen pen) = 0;
    virtual Brush selectBrush(Brush brush) = 0;
    virtual LogFont selectFont(const LogFont& font) = 0;
    [[nodiscard]] virtual Pen pen() const = 0;
    [[nodiscard]] virtual Brush brush() const = 0;
    [[nodiscard]] virtual LogFont font() const = 0;
    virtual Rop setRop(Rop rop) = 0;
    virtual ColorRef setTextColor(ColorRef color) = 0;
    virtual uint32_t setTextAlign(uint32_t align) = 0;
    /// Transparent text background on or off; returns the previous setting.
    virtual bool setTransparentText(bool transparent) = 0;

    virtual void moveTo(int32_t x, int32_t y) = 0;
    virtual void lineTo(int32_t x, int32_t y) = 0;
    /// Outlined with the pen and filled with the brush; right and bottom edges excluded.
    virtual void rectangle(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    virtual void ellipse(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    /// Closed and filled with the brush (alternate fill).
    virtual void polygon(const Point* pts, int count) = 0;
    /// Open polyline with the pen; the current position is not used or changed.
    virtual void polyline(const Point* pts, int count) = 0;
    /// Elliptic arc on the box's ellipse, counter-clockwise on screen from the ray through
    /// (xs, ys) to the ray through (xe, ye), both from the box centre; equal rays: whole ellipse.
    virtual void arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe,
                     int32_t ye) = 0;
    /// Text in Windows-1251 at the reference point, by the text alignment, in the selected font.
    virtual void textOut(int32_t x, int32_t y, std::string_view cp1251) = 0;
    /// Width and cell height of the text in the selected font, in logical units.
    [[nodiscard]] virtual Size textExtent(std::string_view cp1251) = 0;
};

}  // namespace platform
