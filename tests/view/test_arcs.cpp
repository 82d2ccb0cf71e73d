// Arcs on screen: whatever the platform draws of an arc lies inside its bounds and is hit, and an
// arc is painted when only a part of it is in view.
#include <gtest/gtest.h>

#include <numbers>

#include "platform/canvas.h"
#include "support/fixtures.h"

using platform::Point;
using platform::Rect;
using scheme::TShemArc;

namespace {

constexpr double pi = std::numbers::pi;

struct ArcCase {
    const char* name;
    Point p1, p2;
    double start, end;
    int32_t pen;
    Point part;  ///< a point of the drawn curve, the only part in view in the last check
};

// Boxes inside a 400 x 400 picture at zoom 100: square (100..300), tall (170..230 x 50..350) and
// wide (50..350 x 170..230).
const ArcCase kCases[] = {
    {"right half through 0", {100, 100}, {300, 300}, 3 * pi / 2, pi / 2, 0, {299, 200}},
    {"quarter through 0", {100, 100}, {300, 300}, 7 * pi / 4, pi / 4, 0, {299, 200}},
    {"short arc through 0", {100, 100}, {300, 300}, -0.05, 0.05, 0, {299, 200}},
    {"ends a unit apart", {100, 100}, {300, 300}, 0, 0.012, 0, {299, 199}},
    {"negative angles", {100, 100}, {300, 300}, -3 * pi / 4, -pi / 4, 0, {200, 299}},
    {"angles beyond a turn", {100, 100}, {300, 300}, 4 * pi + pi / 4, 4 * pi + 3 * pi / 4, 0, {200, 100}},
    {"equal angles", {100, 100}, {300, 300}, 2, 2, 0, {100, 200}},
    {"equal modulo a turn", {100, 100}, {300, 300}, pi / 3, pi / 3 + 2 * pi, 0, {200, 299}},
    {"thick pen through 0", {100, 100}, {300, 300}, 3 * pi / 2, pi / 2, 9, {299, 200}},
    {"tall box", {170, 50}, {230, 350}, pi / 4, 3 * pi / 4, 0, {200, 50}},
    {"tall box through 0", {170, 50}, {230, 350}, 7 * pi / 4, pi / 4, 0, {229, 200}},
    {"tall box, whole ellipse", {170, 50}, {230, 350}, 0, 0, 5, {200, 349}},
    {"wide box through 0", {50, 170}, {350, 230}, 3 * pi / 2, pi / 2, 0, {349, 200}},
    {"wide box, corners swapped, thick pen", {350, 230}, {50, 170}, pi / 2, pi, 12, {52, 195}},
};

std::unique_ptr<TShemArc> makeArc(const ArcCase& c, int32_t pen) {
    auto a = std::make_unique<TShemArc>();
    a->P1 = c.p1;
    a->P2 = c.p2;
    a->StartAngle = c.start;
    a->EndAngle = c.end;
    a->PenWidth = pen;
    a->Color = 0x0000FF;
    a->BrushStyle = 1;
    a->CalcBounds();
    return a;
}

// Draws the arc alone at the mapping, the whole picture in view.
QImage drawn(TShemArc& a, const platform::Mapping& m = {}) {
    skorna_test::Canvas canvas(400, 400);
    canvas.dc.setMapping(m);
    scheme::DrawScope scope;
    scheme::DC().CurDC = &canvas.dc;
    a.Draw();
    return canvas.finish().copy();
}

// The point, or one of its eight neighbours, hits the arc.
bool hitNear(const TShemArc& a, Point p) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (a.ContainsPoint({p.x + dx, p.y + dy})) return true;
    return false;
}

class Arcs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures::registerClasses(); }
};

}  // namespace

TEST_F(Arcs, EveryDrawnPixelLiesInTheBoundsAndTheThinCurveIsHit) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto a = makeArc(c, c.pen);
        const Rect b = a->Bounds;
        const QImage img = drawn(*a);
        const skorna_test::Ink ink = skorna_test::inkOf(img, QColor(Qt::white).rgba());
        ASSERT_GT(ink.count, 0);
        // Inside, edges included (the bounds are closed as PointsBounds makes them), up to the
        // unit by which the platform's pixels may lie beyond the box's ellipse...
        EXPECT_LE(b.left - 1, ink.left);
        EXPECT_LE(b.top - 1, ink.top);
        EXPECT_GE(b.right + 1, ink.right);
        EXPECT_GE(b.bottom + 1, ink.bottom);
        // ...and no wider than the pen and a few units of rounding beyond the ink.
        EXPECT_LE(ink.left - b.left, c.pen + 3);
        EXPECT_LE(b.right - ink.right, c.pen + 3);
        EXPECT_LE(ink.top - b.top, c.pen + 3);
        EXPECT_LE(b.bottom - ink.bottom, c.pen + 3);
        // At half the size too: the ends stay where they are, also when they round onto one pixel.
        const skorna_test::Ink half =
            skorna_test::inkOf(drawn(*a, platform::Mapping::zoomShift(50, 0, 0)), QColor(Qt::white).rgba());
        EXPECT_LE(b.left / 2 - 1, half.left);
        EXPECT_LE(b.top / 2 - 1, half.top);
        EXPECT_GE(b.right / 2 + 1, half.right);
        EXPECT_GE(b.bottom / 2 + 1, half.bottom);

        // Every pixel of the thin curve is on the arc's ring, or next to a point that is.
        const auto thin = makeArc(c, 0);
        const QImage line = drawn(*thin);
        int missed = 0;
        for (int y = 0; y < line.height(); ++y)
            for (int x = 0; x < line.width(); ++x)
                if (line.pixel(x, y) != QColor(Qt::white).rgba() && !hitNear(*thin, {x, y})) ++missed;
        EXPECT_EQ(missed, 0);
        EXPECT_TRUE(thin->ContainsPoint(c.part));
    }
}

TEST_F(Arcs, PaintedWhenOnlyAPartIsInViewAtAnyZoom) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const int32_t zoom : {100, 50, 300}) {
            SCOPED_TRACE(zoom);
            // A list big enough to be painted through its index, the arc last.
            scheme::TShemList list;
            for (int i = 0; i < 80; ++i)
                list.Items.push_back(fixtures::line({9000 + 10 * i, 9000}, {9000 + 10 * i, 9005}));
            list.Items.push_back(makeArc(c, c.pen));
            ASSERT_NE(list.index(), nullptr);
            // The view: 10 x 10 units around the part, in the middle of the picture.
            const platform::Mapping m =
                platform::Mapping::zoomShift(zoom, c.part.x - 200 * 100 / zoom, c.part.y - 200 * 100 / zoom);
            skorna_test::Canvas canvas(400, 400);
            canvas.dc.setMapping(m);
            scheme::DrawScope scope;
            scheme::DC().CurDC = &canvas.dc;
            scheme::DC().ViewRect = {c.part.x - 5, c.part.y - 5, c.part.x + 5, c.part.y + 5};
            list.PaintAll();
            const int reach = 6 * zoom / 100;
            int n = 0;
            for (int y = 200 - reach; y <= 200 + reach; ++y)
                for (int x = 200 - reach; x <= 200 + reach; ++x) n += canvas.ink(x, y) ? 1 : 0;
            EXPECT_GT(n, 0);
        }
    }
}
