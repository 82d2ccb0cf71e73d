#pragma once
// Integer geometry predicates used for hit tests and electrical connectivity, the colour mapping
// for print, and rotation in steps of 30 degrees. Products are formed in wide integers, so large
// coordinates never overflow.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/dc.h"

namespace scheme {

using platform::ColorRef;
using platform::Point;
using platform::Rect;

/// Colour to draw with for print (black for everything unless colour printing is on).
ColorRef PrintColor(ColorRef color);

/// Q lies within tol of the segment P1-P2, measured along the axis in which the segment is shorter.
bool NearSegment(Point p1, Point p2, Point q, int32_t tol);
/// Bounding rectangle of the points; leaves r unchanged for n <= 0.
inline void PointsBounds(const Point* pts, int n, Rect& r) {
    if (n <= 0) return;
    r = {pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < n; ++i) {
        r.left = std::min(r.left, pts[i].x);
        r.top = std::min(r.top, pts[i].y);
        r.right = std::max(r.right, pts[i].x);
        r.bottom = std::max(r.bottom, pts[i].y);
    }
}
inline Rect SegmentBox(Point p1, Point p2, int32_t m) {
    return {std::min(p1.x, p2.x) - m, std::min(p1.y, p2.y) - m, std::max(p1.x, p2.x) + m,
            std::max(p1.y, p2.y) + m};
}
/// The box of P1-P2 grown by m on every side, computed wide and saturated to the 32-bit range.
inline Rect GrownBox(Point p1, Point p2, int64_t m) {
    const auto sat = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {sat(int64_t{std::min(p1.x, p2.x)} - m), sat(int64_t{std::min(p1.y, p2.y)} - m),
            sat(int64_t{std::max(p1.x, p2.x)} + m), sat(int64_t{std::max(p1.y, p2.y)} + m)};
}
/// The box over both closed boxes (edges included). Unlike platform::unite, a box without area
/// (a horizontal or vertical line's) still counts; only an inverted one (right < left or
/// bottom < top) adds nothing.
inline Rect BoxUnion(const Rect& a, const Rect& b) {
    if (b.right < b.left || b.bottom < b.top) return a;
    if (a.right < a.left || a.bottom < a.top) return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}
bool InCircle(Point p, Point c, int32_t r);
/// Squared distance from P to the carrier line of P1-P2, rounded to the nearest integer.
int64_t LineDist2(Point p1, Point p2, Point p);
bool NearLine(Point p1, Point p2, Point p, int32_t tol);
/// Two thick segments P1-P2 (width w1) and Q1-Q2 (width w2) touch.
bool SegmentsTouch(Point p1, Point p2, int32_t w1, double eps, int32_t w2, Point q1, Point q2);
/// Rotation about the origin by step x 30 degrees, counter-clockwise on screen. Steps outside
/// 0..11 are taken modulo 12.
void RotateByStep(int step, Point* pts, int n);
Point RotateByStep(int step, Point p);
double Factorial(int n);

/// Nearest integer, ties to even, saturated to the 32-bit range. Inline and without a library
/// call: curves and rotations round every point they compute.
inline int32_t RoundToInt(double v) {
    if (v != v) return 0;  // NaN
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    // Below 2^52 in size, adding and taking away 2^52 rounds to an integer in the current
    // rounding mode (to nearest, ties to even), as nearbyint does.
    constexpr double kShift = 4503599627370496.0;
    const double r = v >= 0 ? (v + kShift) - kShift : (v - kShift) + kShift;
    return static_cast<int32_t>(r);
}
}  // namespace scheme
