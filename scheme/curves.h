#pragma once
// Arcs of the ellipse inscribed in a rectangle, and Bezier curves of up to ten control points
// sampled once into 50 points.

#include <array>
#include <vector>

#include "scheme/shapes.h"

namespace scheme {

class TShemArc final : public TShemRect {
    SKORNA_STREAMABLE(TShemArc, TShemRect)
public:
    double StartAngle = 0;  ///< radians, counter-clockwise on screen
    double EndAngle = 0;
    Rect Bounds{};

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void Draw() override;
    [[nodiscard]] bool IsVisible() const override;
    void Print() override;
    void CalcBounds() override;
    void GetRect(Rect& r) const override { r = Bounds; }
    void GetOrigin(Point& p) const override { p = centre(); }
    bool ContainsPoint(Point p) const override;
    void ShowOutline() override;
    void Refit() override;
    void MoveCenterTo(Point p, Point& oldCentre) override;
    void Shift(int32_t dx, int32_t dy) override;
    void GetExtent(ObjectExtent& e) const override;

    [[nodiscard]] Point centre() const { return {(P1.x + P2.x) / 2, (P1.y + P2.y) / 2}; }
    [[nodiscard]] int32_t radius() const;
    /// The point of the circle at angle a and distance r from the centre.
    [[nodiscard]] Point pointAt(double a, int32_t r) const;

    /// The box of P1 and P2 with its corners ordered.
    [[nodiscard]] Rect box() const;
    /// The box is square: bounds and hit test go by the circle of centre() and radius().
    [[nodiscard]] bool isCircle() const;
    /// Where the platform draws the arc on the ellipse of the box (its ends as Draw gives them).
    [[nodiscard]] platform::QtArcAngles drawnAngles() const;

private:
    void drawArc(ColorRef color, int32_t width, int32_t radial);
};

/// One control point of a curve.
struct TBPItem {
    int32_t X = 0;
    int32_t Y = 0;
};

class TShemBern final : public TShemObject {
    SKORNA_STREAMABLE(TShemBern, TShemObject)
public:
    static constexpr int kMaxControlPoints = 10;
    static constexpr int kCurvePoints = 50;

    std::vector<TBPItem> ControlPoints;
    std::array<Point, kCurvePoints> CurvePoints{};
    ColorRef Color = 0;
    int32_t PenWidth = 0;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void Draw() override;
    [[nodiscard]] bool IsVisible() const override;
    void Print() override;
    void CalcBounds() override;
    void GetRect(Rect& r) const override;
    void GetOrigin(Point& p) const override;
    ColorRef SetColor(ColorRef color) override;
    bool ContainsPoint(Point p) const override;
    void ShowOutline() override;
    void HideOutline() override { ShowOutline(); }
    void MoveCenterTo(Point p, Point& oldCentre) override;
    void Shift(int32_t dx, int32_t dy) override;
    void SetSections(int32_t, int32_t) override {}
    void GetExtent(ObjectExtent& e) const override;
    void ClearPoints() { ControlPoints.clear(); }

private:
    void drawPolyline(ColorRef color, int32_t width);
};

/// The 50 points of the curve through cps[0..n) (1 <= n <= 10), as CalcBounds samples them.
void SampleCurve(const TBPItem* cps, int n, Point* out);

}  // namespace scheme
