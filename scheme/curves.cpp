#include "scheme/curves.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>

#include "scheme/geometry.h"

namespace scheme {

using platform::Brush;
using platform::Pen;
using platform::Rop;

// ----- TShemArc ---------------------------------------------------------------------------------

void TShemArc::AssignTo(stream::TacStreamable& dest) const {
    if (!canAssignTo(dest, kClassInfo)) return TShemRect::AssignTo(dest);
    TShemRect::AssignTo(dest);
    auto& d = static_cast<TShemArc&>(dest);
    d.StartAngle = StartAngle;
    d.EndAngle = EndAngle;
    d.CalcBounds();
}

void TShemArc::Store(stream::TacObjStream& s) const {
    TShemRect::Store(s);
    s.writeF64(StartAngle);
    s.writeF64(EndAngle);
}

void TShemArc::Load(stream::TacObjStream& s) {
    TShemRect::Load(s);
    StartAngle = s.readBoundedF64(stream::limits::kMaxAngle, "angle");
    EndAngle = s.readBoundedF64(stream::limits::kMaxAngle, "angle");
    BoundsDue();
}

int32_t TShemArc::radius() const {
    const int64_t w = int64_t{P2.x} - P1.x;
    return static_cast<int32_t>((w < 0 ? -w : w) / 2);
}

Point TShemArc::pointAt(double a, int32_t r) const {
    const Point c = centre();
    return {c.x + RoundToInt(r * std::cos(a)), c.y + RoundToInt(-r * std::sin(a))};
}

void TShemArc::drawArc(ColorRef color, int32_t width, int32_t radial) {
    auto& dc = curDC();
    dc.selectPen(Pen{color, width, PenStyle});
    dc.selectBrush(Brush{color, BrushStyle});
    const Point s = pointAt(StartAngle, radial);
    const Point e = pointAt(EndAngle, radial);
    dc.arc(P1.x, P1.y, P2.x, P2.y, s.x, s.y, e.x, e.y);
    dc.selectBrush(Brush{color, platform::bsNull});
}

void TShemArc::Draw() {
    drawArc(HasFlag(sfHighlighted) ? platform::kGreen : Color, PenWidth + DC().ExtraLineWidth, radius());
}

bool TShemArc::IsVisible() const { return TShemObject::IsVisible() && Bounds.intersects(DC().ViewRect); }

void TShemArc::Print() {
    if (IsVisible()) drawArc(PrintColor(Color), PenWidth, radius());
}

void TShemArc::CalcBounds() {
    touchGeometry();
    const int32_t r = radius();
    const Point c = centre();
    Point pts[6];
    int n = 0;
    pts[n++] = pointAt(StartAngle, r);
    pts[n++] = pointAt(EndAngle, r);
    const auto between = [this](double a) { return StartAngle <= a && EndAngle >= a; };
    if (between(0)) pts[n++] = {c.x + r, c.y};
    if (between(std::numbers::pi / 2)) pts[n++] = {c.x, c.y - r};
    if (between(std::numbers::pi)) pts[n++] = {c.x - r, c.y};
    if (between(3 * std::numbers::pi / 2)) pts[n++] = {c.x, c.y + r};
    PointsBounds(pts, n, Bounds);
}

bool TShemArc::ContainsPoint(Point p) const {
    if (!Bounds.contains(p)) return false;
    const Point c = centre();
    const int64_t dx = int64_t{p.x} - c.x;
    const int64_t dy = int64_t{p.y} - c.y;
    const int64_t d = dx * dx + dy * dy;
    const int64_t r = radius();
    return (r - 2) * (r - 2) <= d && d <= (r + 2) * (r + 2);
}

void TShemArc::ShowOutline() {
    auto& dc = curDC();
    const Rop old = dc.setRop(Rop::Xor);
    drawArc(HasFlag(sfHighlighted) ? platform::kGreen : Color, PenWidth, 1000);
    dc.setRop(old);
}

void TShemArc::Refit() {
    TShemRect::Refit();
    const double full = 2 * std::numbers::pi;
    StartAngle -= (std::ceil(StartAngle / full) - 1) * full;
    EndAngle -= (std::ceil(EndAngle / full) - 1) * full;
    CalcBounds();
}

void TShemArc::MoveCenterTo(Point p, Point& oldCentre) {
    oldCentre = {(Bounds.left + Bounds.right) / 2, (Bounds.top + Bounds.bottom) / 2};
    Shift(p.x - oldCentre.x, p.y - oldCentre.y);
}

void TShemArc::Shift(int32_t dx, int32_t dy) {
    TShemRect::Shift(dx, dy);
    Bounds.offset(dx, dy);
}

void TShemArc::GetExtent(ObjectExtent& e) const {
    e.known = ObjectExtent::kView | ObjectExtent::kHit | ObjectExtent::kInk | ObjectExtent::kNeverLinks;
    e.view = e.hit = Bounds;
    // The arc follows the ellipse of its box, which the circle's bounds need not cover.
    e.ink = BoxUnion(Bounds, GrownBox(P1, P2, PenWidth < 0 ? -int64_t{PenWidth} : int64_t{PenWidth}));
}

// ----- TShemBern --------------------------------------------------------------------------------

void TShemBern::AssignTo(stream::TacStreamable& dest) const {
    if (&dest == this) return;
    if (!canAssignTo(dest, kClassInfo)) return TShemObject::AssignTo(dest);
    TShemObject::AssignTo(dest);
    auto& d = static_cast<TShemBern&>(dest);
    d.Color = Color;
    d.PenWidth = PenWidth;
    d.ControlPoints = ControlPoints;
    d.CalcBounds();
}

void TShemBern::Store(stream::TacObjStream& s) const {
    TShemObject::Store(s);
    s.writeU32(Color);
    s.writeI32(PenWidth);
    s.writeI32(static_cast<int32_t>(ControlPoints.size()));
    for (const auto& p : ControlPoints) {
        s.writeI32(p.X);
        s.writeI32(p.Y);
    }
}

void TShemBern::Load(stream::TacObjStream& s) {
    TShemObject::Load(s);
    Color = s.readU32();
    PenWidth = s.readBounded(stream::limits::kMaxPenWidth, "pen width");
    const int32_t n = s.readI32();
    // The basis table holds ten points, and a curve without points has nothing to draw.
    if (n < 1 || n > kMaxControlPoints)
        throw stream::EacObjStreamInvalid(std::string(stream::msg::kInvalidFormat) + " (curve with " +
                                          std::to_string(n) + " control points)");
    ControlPoints.clear();
    ControlPoints.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        TBPItem p;
        p.X = s.readCoord();
        p.Y = s.readCoord();
        ControlPoints.push_back(p);
    }
    BoundsDue();
}

namespace {

using BasisTable = std::array<std::array<long double, TShemBern::kMaxControlPoints>, TShemBern::kCurvePoints>;

// The Bernstein basis of every degree at the 50 sample points, computed once (on first use, by
// whichever thread comes first): loading a scheme samples thousands of curves, and the powers
// dominate the cost otherwise.
const BasisTable& basisTable(int m) {
    static const auto tables = [] {
        auto t = std::make_unique<std::array<BasisTable, TShemBern::kMaxControlPoints>>();
        for (int d = 0; d < TShemBern::kMaxControlPoints; ++d) {
            auto& table = (*t)[static_cast<size_t>(d)];
            for (int i = 0; i < TShemBern::kCurvePoints; ++i) {
                const long double u = 0.02L * i;
                for (int j = 0; j <= d; ++j)
                    table[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                        std::pow(u, static_cast<long double>(j)) * static_cast<long double>(Factorial(d)) /
                        (static_cast<long double>(Factorial(j)) *
                         static_cast<long double>(Factorial(d - j))) *
                        std::pow(1.0L - u, static_cast<long double>(d - j));
            }
        }
        return t;
    }();
    return (*tables)[static_cast<size_t>(m)];
}

// The same basis rounded to double and turned around (control point, then sample), so that the
// quick pass below sums many samples side by side; the rows run on to a whole number of blocks
// with zeros.
constexpr size_t kBlock = 8;  // samples summed at once: four independent sums in flight
constexpr size_t kPadded = (TShemBern::kCurvePoints + kBlock - 1) / kBlock * kBlock;
using QuickBasis = std::array<std::array<double, kPadded>, TShemBern::kMaxControlPoints>;
const QuickBasis& quickBasis(int m) {
    static const auto tables = [] {
        auto t = std::make_unique<std::array<QuickBasis, TShemBern::kMaxControlPoints>>();
        for (int d = 0; d < TShemBern::kMaxControlPoints; ++d) {
            const BasisTable& exact = basisTable(d);
            auto& table = (*t)[static_cast<size_t>(d)];
            for (auto& row : table) row.fill(0);
            for (size_t i = 0; i < exact.size(); ++i)
                for (size_t j = 0; j < exact[i].size(); ++j) table[j][i] = static_cast<double>(exact[i][j]);
        }
        return t;
    }();
    return (*tables)[static_cast<size_t>(m)];
}

using V4 = double __attribute__((vector_size(32)));
using V4i = int32_t __attribute__((vector_size(16)));
using V8i = int32_t __attribute__((vector_size(32)));
using V4l = int64_t __attribute__((vector_size(32)));

struct Sums {
    alignas(32) double sx[kPadded];  // the double sums
    alignas(32) double sy[kPadded];
    alignas(32) double rx[kPadded];  // and their nearest integers
    alignas(32) double ry[kPadded];
};

// The double sums of the curve's samples and their nearest integers (ties to even); returns the
// samples whose sum in x or y lies within its error of a half, one bit each. Each sum adds the
// control points' terms in their order, as one sample at a time would: the same doubles either way.
// Nearest integers: adding and taking away 1.5 * 2^52 leaves no fraction for anything below 2^51
// in size (and a combination of 32-bit values is far below that).
[[gnu::always_inline]] inline uint64_t quickSums(const QuickBasis& basis, const double* x, const double* y,
                                                 int n, Sums& out) {
    constexpr double kRound = 6755399441055744.0;
    constexpr double kTolerance = 1e-5;
    // Rounds s into sum/to and marks in near the samples within the tolerance of a half. (Vectors
    // pass by reference: the narrow build has no registers for them.)
    const auto round = [&](const V4& s, double* sum, double* to, V4l& near) {
        const V4 r = (s + kRound) - kRound;
        __builtin_memcpy(sum, &s, sizeof s);
        __builtin_memcpy(to, &r, sizeof r);
        V4 off = s - r;
        off = off < 0 ? -off : off;
        off -= 0.5;
        off = off < 0 ? -off : off;
        near |= off < kTolerance;
    };
    const auto bits = [](const V4l& near) {
        const V4l b = near & V4l{1, 2, 4, 8};
        return static_cast<uint64_t>(b[0] | b[1] | b[2] | b[3]);
    };
    uint64_t near = 0;
    for (size_t i = 0; i < kPadded; i += kBlock) {
        V4 sx0{}, sx1{}, sy0{}, sy1{};
        for (int j = 0; j < n; ++j) {
            V4 b0, b1;
            __builtin_memcpy(&b0, &basis[static_cast<size_t>(j)][i], sizeof b0);
            __builtin_memcpy(&b1, &basis[static_cast<size_t>(j)][i + 4], sizeof b1);
            const double xj = x[j];
            const double yj = y[j];
            sx0 += b0 * xj;
            sx1 += b1 * xj;
            sy0 += b0 * yj;
            sy1 += b1 * yj;
        }
        V4l near0{}, near1{};
        round(sx0, out.sx + i, out.rx + i, near0);
        round(sy0, out.sy + i, out.ry + i, near0);
        round(sx1, out.sx + i + 4, out.rx + i + 4, near1);
        round(sy1, out.sy + i + 4, out.ry + i + 4, near1);
        near |= (bits(near0) | bits(near1) << 4) << i;
    }
    return near;
}

// The rounded sums as points (they lie within the 32-bit range already, the limits only keep a
// far-off double from being converted).
[[gnu::always_inline]] inline void toPoints(const Sums& sums, Point* out) {
    static_assert(sizeof(Point) == 2 * sizeof(int32_t));
    static_assert(TShemBern::kCurvePoints % 4 == 2);
    for (size_t i = 0; i < TShemBern::kCurvePoints; i += 4) {
        V4 vx, vy;
        __builtin_memcpy(&vx, sums.rx + i, sizeof vx);
        __builtin_memcpy(&vy, sums.ry + i, sizeof vy);
        vx = vx < -2147483648.0 ? -2147483648.0 : vx;
        vx = vx > 2147483647.0 ? 2147483647.0 : vx;
        vy = vy < -2147483648.0 ? -2147483648.0 : vy;
        vy = vy > 2147483647.0 ? 2147483647.0 : vy;
        const V4i ix = __builtin_convertvector(vx, V4i);
        const V4i iy = __builtin_convertvector(vy, V4i);
        const V8i xy = __builtin_shufflevector(ix, iy, 0, 4, 1, 5, 2, 6, 3, 7);
        if (i + 4 <= TShemBern::kCurvePoints)
            __builtin_memcpy(static_cast<void*>(out + i), &xy, sizeof xy);
        else  // the last two
            __builtin_memcpy(static_cast<void*>(out + i), &xy, sizeof xy / 2);
    }
}

uint64_t quickSumsWide(const QuickBasis& basis, const double* x, const double* y, int n, Sums& out)
    __attribute__((target("avx2")));
uint64_t quickSumsWide(const QuickBasis& basis, const double* x, const double* y, int n, Sums& out) {
    return quickSums(basis, x, y, n, out);
}
uint64_t quickSumsNarrow(const QuickBasis& basis, const double* x, const double* y, int n, Sums& out) {
    return quickSums(basis, x, y, n, out);
}
void toPointsWide(const Sums& sums, Point* out) __attribute__((target("avx2")));
void toPointsWide(const Sums& sums, Point* out) {
    toPoints(sums, out);
}
void toPointsNarrow(const Sums& sums, Point* out) {
    toPoints(sums, out);
}

}  // namespace

void SampleCurve(const TBPItem* cps, int n, Point* out, bool wide) {
    if (n < 1 || n > TShemBern::kMaxControlPoints) return;
    const int m = n - 1;
    // The points are those of the extended-precision sum rounded to the nearest integer. The
    // double sum rounds the same except where it lies within its error of a half: the sum is a
    // convex combination of at most ten 32-bit coordinates, so the double one is within
    // 11 * 2^-53 * 2^31 (under 3e-6) of the extended one. Those few points are summed again in
    // extended precision.
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    wide = wide && hasAvx2;
    double x[TShemBern::kMaxControlPoints];
    double y[TShemBern::kMaxControlPoints];
    for (int j = 0; j < n; ++j) {
        x[j] = cps[j].X;
        y[j] = cps[j].Y;
    }
    Sums sums;
    const QuickBasis& quick = quickBasis(m);
    uint64_t near = wide ? quickSumsWide(quick, x, y, n, sums) : quickSumsNarrow(quick, x, y, n, sums);
    near &= (uint64_t{1} << TShemBern::kCurvePoints) - 1;
    if (near) [[unlikely]] {
        const BasisTable& exact = basisTable(m);
        for (; near; near &= near - 1) {
            const auto i = static_cast<size_t>(std::countr_zero(near));
            long double ex = 0;
            long double ey = 0;
            for (int j = 0; j < n; ++j) {
                ex += exact[i][static_cast<size_t>(j)] * cps[j].X;
                ey += exact[i][static_cast<size_t>(j)] * cps[j].Y;
            }
            // rint rounds as nearbyint does (to nearest, ties to even) without saving the FPU state.
            sums.rx[i] = static_cast<double>(std::rint(ex));
            sums.ry[i] = static_cast<double>(std::rint(ey));
        }
    }
    if (wide)
        toPointsWide(sums, out);
    else
        toPointsNarrow(sums, out);
}

void TShemBern::CalcBounds() {
    touchGeometry();
    SampleCurve(ControlPoints.data(), static_cast<int>(ControlPoints.size()), CurvePoints.data());
}

void TShemBern::drawPolyline(ColorRef color, int32_t width) {
    if (ControlPoints.empty()) return;
    auto& dc = curDC();
    // Curves store no pen style; they draw solid like their outlines.
    dc.selectPen(Pen{color, width, platform::psSolid});
    Point pts[kCurvePoints + 1];
    pts[0] = {ControlPoints.front().X, ControlPoints.front().Y};
    for (int i = 1; i < kCurvePoints; ++i) pts[i] = CurvePoints[static_cast<size_t>(i)];
    pts[kCurvePoints] = {ControlPoints.back().X, ControlPoints.back().Y};
    dc.polyline(pts, kCurvePoints + 1);
}

void TShemBern::Draw() {
    drawPolyline(HasFlag(sfHighlighted) ? platform::kGreen : Color, PenWidth + DC().ExtraLineWidth);
}

bool TShemBern::IsVisible() const { return TShemObject::IsVisible() && rect().intersects(DC().ViewRect); }

void TShemBern::Print() {
    if (IsVisible()) drawPolyline(PrintColor(Color), PenWidth);
}

void TShemBern::GetRect(Rect& r) const {
    PointsBounds(CurvePoints.data(), kCurvePoints, r);
    r = {r.left - PenWidth, r.top - PenWidth, r.right + PenWidth, r.bottom + PenWidth};
}

void TShemBern::GetExtent(ObjectExtent& e) const {
    e.known = ObjectExtent::kView | ObjectExtent::kHit | ObjectExtent::kInk | ObjectExtent::kNeverLinks;
    e.view = rect();
    Rect sampled;
    PointsBounds(CurvePoints.data() + 1, kCurvePoints - 1, sampled);
    e.hit = GrownBox({sampled.left, sampled.top}, {sampled.right, sampled.bottom}, 2);  // InCircle's radius
    e.ink = e.view;
    if (!ControlPoints.empty()) {
        // The polyline runs from the first control point to the last, which is never sampled.
        const int64_t w = PenWidth < 0 ? -int64_t{PenWidth} : int64_t{PenWidth};
        const Point a{ControlPoints.front().X, ControlPoints.front().Y};
        const Point b{ControlPoints.back().X, ControlPoints.back().Y};
        Rect ends = GrownBox(a, a, w + 1);
        Rect r = GrownBox(b, b, w + 1);
        e.ink = BoxUnion(BoxUnion(e.ink, ends), r);
    }
}

void TShemBern::GetOrigin(Point& p) const {
    if (!ControlPoints.empty()) p = {ControlPoints.front().X, ControlPoints.front().Y};
}

ColorRef TShemBern::SetColor(ColorRef) { throw std::logic_error("curves have no settable colour"); }

bool TShemBern::ContainsPoint(Point p) const {
    for (int i = 1; i < kCurvePoints; ++i)
        if (InCircle(p, CurvePoints[static_cast<size_t>(i)], 2)) return true;
    return false;
}

void TShemBern::ShowOutline() {
    if (ControlPoints.empty()) return;
    auto& dc = curDC();
    const Rop old = dc.setRop(Rop::Xor);
    dc.selectPen(Pen{platform::kSilver, PenWidth, platform::psSolid});
    dc.moveTo(ControlPoints.front().X, ControlPoints.front().Y);
    for (size_t i = 1; i < ControlPoints.size(); ++i) dc.lineTo(ControlPoints[i].X, ControlPoints[i].Y);
    dc.setRop(old);
}

void TShemBern::MoveCenterTo(Point p, Point& oldCentre) {
    const Rect r = rect();
    oldCentre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Shift(p.x - oldCentre.x, p.y - oldCentre.y);
}

void TShemBern::Shift(int32_t dx, int32_t dy) {
    touchGeometry();
    for (auto& p : ControlPoints) {
        p.X += dx;
        p.Y += dy;
    }
    for (auto& p : CurvePoints) p = {p.x + dx, p.y + dy};
}

}  // namespace scheme
