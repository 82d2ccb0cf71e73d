#include "scheme/curves.h"

#include <algorithm>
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
    CalcBounds();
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

namespace {

constexpr int kFullTurn16 = 5760;  // angles of the drawing platform, in 1/16 degree
constexpr int kQuarterTurn16 = 1440;

// Distance from (px, py) to the ellipse x²/a² + y²/b² = 1 (a, b >= 0), both relative to its centre.
// By symmetry the nearest point lies in the quadrant of (px, py). Each step takes the circle of
// curvature at the current point of the curve as the curve near it, goes to the point of that
// circle nearest to (px, py) and back onto the curve; a few steps settle well below a unit.
double distanceToEllipse(double px, double py, double a, double b) {
    px = std::abs(px);
    py = std::abs(py);
    // A flat ellipse is the segment between its ends.
    if (a <= 0) return std::hypot(px, py - std::min(py, b));
    if (b <= 0) return std::hypot(px - std::min(px, a), py);
    double tx = std::numbers::sqrt2 / 2;
    double ty = std::numbers::sqrt2 / 2;
    for (int i = 0; i < 6; ++i) {
        const double x = a * tx;
        const double y = b * ty;
        const double ex = (a * a - b * b) * tx * tx * tx / a;  // the centre of curvature
        const double ey = (b * b - a * a) * ty * ty * ty / b;
        const double r = std::hypot(x - ex, y - ey);
        const double q = std::hypot(px - ex, py - ey);
        if (q <= 0) break;
        tx = std::clamp(((px - ex) * r / q + ex) / a, 0.0, 1.0);
        ty = std::clamp(((py - ey) * r / q + ey) / b, 0.0, 1.0);
        const double t = std::hypot(tx, ty);
        tx /= t;
        ty /= t;
    }
    return std::hypot(px - a * tx, py - b * ty);
}

}  // namespace

Rect TShemArc::box() const {
    return {std::min(P1.x, P2.x), std::min(P1.y, P2.y), std::max(P1.x, P2.x), std::max(P1.y, P2.y)};
}

bool TShemArc::isCircle() const {
    const Rect b = box();
    return int64_t{b.right} - b.left == int64_t{b.bottom} - b.top;
}

platform::QtArcAngles TShemArc::drawnAngles() const {
    const int32_t r = radius();
    return platform::arcAnglesForQt(box(), pointAt(StartAngle, r), pointAt(EndAngle, r));
}

void TShemArc::CalcBounds() {
    // Everything drawn: the platform's arc runs counter-clockwise from the ray through the start
    // radial point to the ray through the end one, on the ellipse of the box, and is the whole
    // ellipse when the rays are equal. The bounds hold its ends and the extreme points of the
    // ellipse it passes, also when it runs through angle 0, grown by the pen as a rectangle's.
    const Rect b = box();
    const platform::QtArcAngles drawn = drawnAngles();
    const double cx = (static_cast<double>(b.left) + b.right) / 2;
    const double cy = (static_cast<double>(b.top) + b.bottom) / 2;
    const double ex = (static_cast<double>(b.right) - b.left) / 2;
    const double ey = (static_cast<double>(b.bottom) - b.top) / 2;
    const auto onEllipse = [&](int a16) {
        const double t = a16 * std::numbers::pi / (kFullTurn16 / 2);
        return Point{RoundToInt(cx + ex * std::cos(t)), RoundToInt(cy - ey * std::sin(t))};
    };
    Point ends[2];
    Point extremes[4];
    if (isCircle()) {
        // A circle keeps its radial points as the ends and its centre and radius as they are.
        const int32_t r = radius();
        const Point c = centre();
        ends[0] = pointAt(StartAngle, r);
        ends[1] = pointAt(EndAngle, r);
        extremes[0] = {c.x + r, c.y};
        extremes[1] = {c.x, c.y - r};
        extremes[2] = {c.x - r, c.y};
        extremes[3] = {c.x, c.y + r};
    } else {
        ends[0] = onEllipse(drawn.start16);
        ends[1] = onEllipse(drawn.start16 + drawn.span16);
        extremes[0] = {b.right, RoundToInt(cy)};
        extremes[1] = {RoundToInt(cx), b.top};
        extremes[2] = {b.left, RoundToInt(cy)};
        extremes[3] = {RoundToInt(cx), b.bottom};
    }
    Point pts[6];
    int n = 0;
    pts[n++] = ends[0];
    pts[n++] = ends[1];
    for (int k = 0; k < 4; ++k) {
        const int from = ((k * kQuarterTurn16 - drawn.start16) % kFullTurn16 + kFullTurn16) % kFullTurn16;
        if (from <= drawn.span16) pts[n++] = extremes[k];
    }
    Rect points;
    PointsBounds(pts, n, points);
    Bounds = GrownBox({points.left, points.top}, {points.right, points.bottom},
                      PenWidth < 0 ? -int64_t{PenWidth} : int64_t{PenWidth});
    // A thin arc too short to be more than a row or a column of pixels still has an area to meet
    // the view with: the unit on either side.
    const auto widen = [](int32_t& low, int32_t& high) {
        if (low != high) return;
        low = static_cast<int32_t>(std::max<int64_t>(int64_t{low} - 1, INT32_MIN));
        high = static_cast<int32_t>(std::min<int64_t>(int64_t{high} + 1, INT32_MAX));
    };
    widen(Bounds.left, Bounds.right);
    widen(Bounds.top, Bounds.bottom);
}

bool TShemArc::ContainsPoint(Point p) const {
    if (!Bounds.contains(p)) return false;
    if (isCircle()) {
        const Point c = centre();
        const int64_t dx = int64_t{p.x} - c.x;
        const int64_t dy = int64_t{p.y} - c.y;
        const int64_t d = dx * dx + dy * dy;
        const int64_t r = radius();
        return (r - 2) * (r - 2) <= d && d <= (r + 2) * (r + 2);
    }
    // Within 2 units of the ellipse the arc is drawn on.
    const Rect b = box();
    const double cx = (static_cast<double>(b.left) + b.right) / 2;
    const double cy = (static_cast<double>(b.top) + b.bottom) / 2;
    return distanceToEllipse(p.x - cx, p.y - cy, (static_cast<double>(b.right) - b.left) / 2,
                             (static_cast<double>(b.bottom) - b.top) / 2) <= 2;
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
    e.view = e.hit = e.ink = Bounds;  // the bounds hold the whole drawn arc and its pen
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
    CalcBounds();
}

namespace {

using BasisTable = std::array<std::array<long double, TShemBern::kMaxControlPoints>, TShemBern::kCurvePoints>;

// The Bernstein basis of every degree at the 50 sample points, computed once, on first use:
// loading a scheme samples thousands of curves, and the powers dominate the cost otherwise.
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

// The same basis rounded to double.
using QuickBasis = std::array<std::array<double, TShemBern::kMaxControlPoints>, TShemBern::kCurvePoints>;
const QuickBasis& quickBasis(int m) {
    static const auto tables = [] {
        auto t = std::make_unique<std::array<QuickBasis, TShemBern::kMaxControlPoints>>();
        for (int d = 0; d < TShemBern::kMaxControlPoints; ++d) {
            const BasisTable& exact = basisTable(d);
            auto& table = (*t)[static_cast<size_t>(d)];
            for (size_t i = 0; i < exact.size(); ++i)
                for (size_t j = 0; j < exact[i].size(); ++j) table[i][j] = static_cast<double>(exact[i][j]);
        }
        return t;
    }();
    return (*tables)[static_cast<size_t>(m)];
}

// A sum of samples as a coordinate; the limits only keep a far-off double from being converted.
int32_t toCoordinate(double v) {
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

void SampleCurve(const TBPItem* cps, int n, Point* out) {
    if (n < 1 || n > TShemBern::kMaxControlPoints) return;
    const int m = n - 1;
    // The points are those of the extended-precision sum rounded to the nearest integer. The
    // double sum rounds the same except where it lies within its error of a half: the sum is a
    // convex combination of at most ten 32-bit coordinates, so the double one is within
    // 11 * 2^-53 * 2^31 (under 3e-6) of the extended one. Those few points are summed again in
    // extended precision.
    constexpr double kTolerance = 1e-5;
    const auto nearHalf = [](double s) { return std::abs(std::abs(s - std::rint(s)) - 0.5) < kTolerance; };
    const QuickBasis& quick = quickBasis(m);
    for (size_t i = 0; i < TShemBern::kCurvePoints; ++i) {
        double sx = 0;
        double sy = 0;
        for (size_t j = 0; j < static_cast<size_t>(n); ++j) {
            sx += quick[i][j] * cps[j].X;
            sy += quick[i][j] * cps[j].Y;
        }
        if (nearHalf(sx) || nearHalf(sy)) [[unlikely]] {
            const auto& exact = basisTable(m)[i];
            long double ex = 0;
            long double ey = 0;
            for (size_t j = 0; j < static_cast<size_t>(n); ++j) {
                ex += exact[j] * cps[j].X;
                ey += exact[j] * cps[j].Y;
            }
            // rint rounds as nearbyint does (to nearest, ties to even) without saving the FPU state.
            out[i] = {toCoordinate(static_cast<double>(std::rint(ex))),
                      toCoordinate(static_cast<double>(std::rint(ey)))};
            continue;
        }
        out[i] = {toCoordinate(std::rint(sx)), toCoordinate(std::rint(sy))};
    }
}

void TShemBern::CalcBounds() {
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
