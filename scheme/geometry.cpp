/*
 * Implements the integer geometry predicates, print colour mapping, rotation and factorial
 * declared in the header. Cross products, squared distances and line coefficients are formed in
 * 128-bit integers so that 32-bit coordinates cannot overflow, and divRoundEven rounds their
 * quotients to nearest, ties to even. NearLine combines SegmentBox with LineDist2, while
 * SegmentsTouch intersects the two carrier lines before falling back to box and carrier-distance
 * checks. Rotation reads sines and cosines from a table built once on first use. PrintColor reads
 * the shared drawing context, so its result depends on whether colour printing is on.
 */
#include "scheme/geometry.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numbers>

#include "scheme/drawcontext.h"

namespace scheme {

namespace {

// __extension__ keeps pedantic GCC and Clang builds from warning about the non-standard __int128
// type.
__extension__ typedef __int128 i128;

i128 abs128(i128 v) { return v < 0 ? -v : v; }

// num / den rounded to the nearest integer, ties to even; den != 0.
i128 divRoundEven(i128 num, i128 den) {
    // A positive denominator makes the floor correction below valid, e.g. -7 / 2 gives q = -3, r =
    // -1, corrected to q = -4, r = 1; the tie then keeps the even -4.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    i128 q = num / den;
    i128 r = num % den;
    // C++ division truncates toward zero; this turns it into floor division with 0 <= r < den.
    if (r < 0) {  // floor division
        q -= 1;
        r += den;
    }
    const i128 twice = 2 * r;
    // An exact half rounds up only when q is odd, so 5 / 2 stays 2 and 7 / 2 becomes 4.
    if (twice > den || (twice == den && (q % 2 != 0))) q += 1;
    return q;
}

struct RotationTable {
    std::array<double, 12> sin{};
    std::array<double, 12> cos{};
    RotationTable() {
        for (int k = 0; k < 12; ++k) {
            // The angle is negated because screen y grows downward. At step 3, s = -1 and c = 0,
            // so (1, 0) becomes (0, -1), which is upward on screen.
            const double a = -k * std::numbers::pi / 6.0;
            sin[static_cast<size_t>(k)] = std::sin(a);
            cos[static_cast<size_t>(k)] = std::cos(a);
        }
    }
};

const RotationTable& rotationTable() {
    static const RotationTable table;
    return table;
}

}  // namespace

ColorRef PrintColor(ColorRef color) {
    // Without colour printing, every colour prints as 0. Otherwise a fixed set of colours maps to
    // other print colours, and any other colour passes unchanged.
    if (!DC().ColorPrint) return 0x000000;
    switch (color) {
        case 0xFFFFFF: return 0x000000;
        case 0xFFFF00:
        case 0xF8F7DC: return 0x800000;
        case 0xC0C0C0: return 0x808080;
        case 0x00FFFF:
        case 0xB6FBB0: return 0x008000;
        case 0xE0BCFE: return 0x0000FF;
        case 0xCCFAFB: return 0x000080;
        case 0xA4CCF0: return 0x800080;
        default: return color;
    }
}

bool NearSegment(Point p1, Point p2, Point q, int32_t tol) {
    const int64_t t = tol;
    if (q.y > int64_t{std::max(p1.y, p2.y)} + t || q.y < int64_t{std::min(p1.y, p2.y)} - t ||
        q.x > int64_t{std::max(p1.x, p2.x)} + t || q.x < int64_t{std::min(p1.x, p2.x)} - t)
        return false;
    // The cross product equals the distance from Q to the carrier line times the segment's length.
    // For (0,0)-(10,0), q = (5,2) and tol 2, c = 20 = 2 * |dx|, so Q counts as near.
    const i128 c = abs128(i128{int64_t{q.x} - p1.x} * (int64_t{p2.y} - p1.y) +
                          i128{int64_t{q.y} - p1.y} * (int64_t{p1.x} - p2.x));
    return c <= i128{t} * abs128(int64_t{p2.y} - p1.y) || c <= i128{t} * abs128(int64_t{p2.x} - p1.x);
}

bool InCircle(Point p, Point c, int32_t r) {
    const int64_t dx = int64_t{p.x} - c.x;
    const int64_t dy = int64_t{p.y} - c.y;
    // The comparison is strict, so a point at exactly distance r lies outside.
    return i128{dx} * dx + i128{dy} * dy < i128{r} * r;
}

int64_t LineDist2(Point p1, Point p2, Point p) {
    // A segment with equal ends has no line, so the squared distance to that point is returned
    // instead.
    if (p1 == p2) {
        const int64_t dx = int64_t{p1.x} - p.x;
        const int64_t dy = int64_t{p1.y} - p.y;
        return dx * dx + dy * dy;
    }
    const i128 a = int64_t{p1.y} - p2.y;
    const i128 b = int64_t{p2.x} - p1.x;
    const i128 c = i128{p1.x} * p2.y - i128{p2.x} * p1.y;
    const i128 v = i128{p.x} * a + i128{p.y} * b + c;
    const i128 den = a * a + b * b;
    // Below 2^62, v * v fits in 128 bits and is rounded exactly; larger values go through long
    // double and saturate. For example, (0,0)-(3,4) and p = (4,-3) give v = -25 and den = 25,
    // hence 25.
    if (abs128(v) < (i128{1} << 62)) {
        const i128 q = divRoundEven(v * v, den);
        return q > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                        : static_cast<int64_t>(q);
    }
    const long double d = static_cast<long double>(v) * static_cast<long double>(v) / static_cast<long double>(den);
    return d >= 9.2e18L ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(std::nearbyint(d));
}

bool NearLine(Point p1, Point p2, Point p, int32_t tol) {
    const Rect box = SegmentBox(p1, p2, tol);
    if (p.x < box.left || p.x > box.right || p.y < box.top || p.y > box.bottom) return false;
    return int64_t{tol} * tol >= LineDist2(p1, p2, p);
}

bool SegmentsTouch(Point p1, Point p2, int32_t w1, double eps, int32_t w2, Point q1, Point q2) {
    const i128 a1 = int64_t{p2.y} - p1.y;
    const i128 b1 = int64_t{p1.x} - p2.x;
    const i128 c1 = i128{p1.y} * (int64_t{p2.x} - p1.x) - i128{int64_t{p2.y} - p1.y} * p1.x;
    const i128 a2 = int64_t{q1.y} - q2.y;
    const i128 b2 = int64_t{q2.x} - q1.x;
    const i128 c2 = i128{q2.y} * (int64_t{q1.x} - q2.x) - i128{int64_t{q1.y} - q2.y} * q2.x;
    const i128 h = a2 * b1 - a1 * b2;

    // A non-zero h means the carriers cross; Cramer's rule gives their crossing, rounded to
    // integers.
    if (h != 0) {
        const i128 xr = divRoundEven(b2 * c1 - b1 * c2, h);
        const i128 yr = divRoundEven(a1 * c2 - a2 * c1, h);
        constexpr i128 lo = std::numeric_limits<int32_t>::min();
        constexpr i128 hi = std::numeric_limits<int32_t>::max();
        // A crossing outside the 32-bit range cannot lie in either box.
        if (xr < lo || xr > hi || yr < lo || yr > hi) return false;
        const Point x{static_cast<int32_t>(xr), static_cast<int32_t>(yr)};
        const Rect r1 = SegmentBox(p1, p2, std::max(w1, 2));
        const Rect r2 = SegmentBox(q1, q2, std::max(w2, 2));
        if (r1.contains(x) && r2.contains(x)) return true;

        // An end of one segment lying within 4 units of the other's carrier line, inside its box.
        const auto nearCarrier = [](Point s1, Point s2, Point e) {
            const double a = double(int64_t{s1.y} - s2.y);
            const double b = double(int64_t{s2.x} - s1.x);
            const double c = double(i128{s1.x} * s2.y - i128{s2.x} * s1.y);
            const double d = std::fabs(a * e.x + b * e.y + c) / std::sqrt(a * a + b * b);
            return RoundToInt(d) < 4;
        };
        for (Point e : {q2, q1})
            if (nearCarrier(p1, p2, e) && r1.contains(e)) return true;
        for (Point e : {p1, p2})
            if (nearCarrier(q1, q2, e) && r2.contains(e)) return true;
        return false;
    }

    // For parallel carriers, slopes must differ by less than eps and intercepts by less than eps +
    // 2, or both carriers must be vertical. The boxes grown by at least 4 then decide.
    bool mayTouch = false;
    if (b1 != 0 && b2 != 0) {
        const double k = std::fabs(double(a1) / double(b1) - double(a2) / double(b2));
        const double m = std::fabs(double(c1) / double(b1) - double(c2) / double(b2));
        mayTouch = k < eps && m < eps + 2;
    } else if (b1 == 0 && b2 == 0) {
        mayTouch = true;
    }
    if (!mayTouch) return false;
    return SegmentBox(p1, p2, std::max(w1, 4)).intersects(SegmentBox(q1, q2, std::max(w2, 4)));
}

void RotateByStep(int step, Point* pts, int n) {
    // C++ % keeps the sign of its operand, so step -1 becomes 11 here.
    step %= 12;
    if (step < 0) step += 12;
    // A zero step leaves the points exactly as they are, without rounding them.
    if (step == 0) return;
    const auto& t = rotationTable();
    const double s = t.sin[static_cast<size_t>(step)];
    const double c = t.cos[static_cast<size_t>(step)];
    for (int i = 0; i < n; ++i) {
        const double x = pts[i].x;
        const double y = pts[i].y;
        pts[i] = {RoundToInt(c * x - s * y), RoundToInt(s * x + c * y)};
    }
}

Point RotateByStep(int step, Point p) {
    RotateByStep(step, &p, 1);
    return p;
}

double Factorial(int n) {
    double f = 1;
    // Returns 1 for n below 2; the products are exact in double up to 22!.
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

}  // namespace scheme
