#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "scheme/geometry.h"
#include "support/fixtures.h"
#include "support/recordingdc.h"

using namespace scheme;
using platform::Point;
using platform::Rect;

namespace {

class Objects : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures::registerClasses(); }

    // Stores and loads an object through a stream, as a scheme file would.
    template <class T>
    static std::unique_ptr<T> roundTrip(const T& obj) {
        stream::TacObjStream w;
        w.OpenWrite();
        w.WriteObject(&obj);
        w.Close();
        stream::TacObjStream r;
        r.setBytes(w.bytes());
        r.OpenRead();
        return r.ReadObjectAs<T>();
    }
};

}  // namespace

TEST_F(Objects, LineStoredLayoutAndEndOrder) {
    auto l = fixtures::line({10, 5}, {0, 7}, 0x123456, 3, 42);
    stream::TacObjStream w;
    w.OpenWrite();
    l->Store(w);
    w.Close();
    EXPECT_EQ(w.bytes().size() - 16 - 4, TShemLine::kStoredSize);  // less the signature and an empty class table
    auto back = roundTrip(*l);
    EXPECT_EQ(back->P1, (Point{0, 7}));  // swapped so that P1.x <= P2.x
    EXPECT_EQ(back->P2, (Point{10, 5}));
    EXPECT_EQ(back->Section, 42);
    auto vertical = roundTrip(*fixtures::line({3, 9}, {3, 1}));
    EXPECT_EQ(vertical->P1, (Point{3, 9}));
}

TEST_F(Objects, LineBoundsAndHits) {
    auto l = fixtures::line({0, 0}, {100, 0}, 0xFFFFFF, 0);
    // A zero-width horizontal line has only the square around P1 as its bounds.
    EXPECT_EQ(l->rect(), (Rect{-5, -5, 5, 5}));
    auto thick = fixtures::line({0, 0}, {100, 0}, 0xFFFFFF, 2);
    EXPECT_EQ(thick->rect(), (Rect{-5, -5, 102, 5}));
    EXPECT_TRUE(l->ContainsPoint({50, 2}));
    EXPECT_FALSE(l->ContainsPoint({50, 3}));

    DrawScope scope;
    DC().ViewRect = {50, -10, 200, 10};
    EXPECT_FALSE(l->IsVisible());  // only its far part is in view
    DC().ViewRect = {0, -10, 200, 10};
    EXPECT_TRUE(l->IsVisible());
    l->SetFlag(sfHidden, true);
    EXPECT_FALSE(l->IsVisible());
}

// Where an object draws (what a strip repaint goes by) covers all it draws, also where its
// bounds leave a thin straight shape's length out.
TEST_F(Objects, InkCoversThinStraightShapes) {
    const auto inkOf = [](const TShemObject& o) {
        ObjectExtent e;
        o.GetExtent(e);
        EXPECT_TRUE(e.known & ObjectExtent::kInk) << o.className();
        return e.ink;
    };
    const auto covers = [](const Rect& r, Point p) {
        return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
    };
    for (const auto& [a, b] :
         {std::pair{Point{0, 0}, Point{1000, 0}}, std::pair{Point{0, 0}, Point{0, -1000}}}) {
        auto l = fixtures::line(a, b, 0xFFFFFF, 0);
        EXPECT_TRUE(covers(inkOf(*l), b)) << b.x << "," << b.y;
        TShemBern c;
        c.ControlPoints = {{a.x, a.y}, {(a.x + b.x) / 2, (a.y + b.y) / 2}, {b.x, b.y}};
        c.CalcBounds();
        const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
        EXPECT_TRUE(covers(inkOf(c), middle)) << b.x << "," << b.y;
    }
}

TEST_F(Objects, LineConnectivityNeedsTheSameColour) {
    auto a = fixtures::line({0, 0}, {10, 0}, 0xFF);
    auto b = fixtures::line({5, -5}, {5, 5}, 0xFF);
    auto c = fixtures::line({5, -5}, {5, 5}, 0xFF00);
    auto d = fixtures::line({12, 1}, {20, 1}, 0xFF);  // collinear-ish, ends within 2
    EXPECT_TRUE(a->IsConnectedTo(*b));
    EXPECT_FALSE(a->IsConnectedTo(*c));
    EXPECT_TRUE(a->IsConnectedTo(*d));
}

TEST_F(Objects, RectangleHits) {
    auto hollow = fixtures::rect({0, 0}, {20, 10}, 1);
    auto filled = fixtures::rect({0, 0}, {20, 10}, 0);
    auto reversed = fixtures::rect({20, 10}, {0, 0}, 0);
    EXPECT_TRUE(hollow->ContainsPoint({10, 1}));
    EXPECT_FALSE(hollow->ContainsPoint({10, 5}));
    EXPECT_TRUE(filled->ContainsPoint({10, 5}));
    EXPECT_FALSE(filled->ContainsPoint({20, 5}));  // right edge is outside
    EXPECT_FALSE(filled->ContainsPoint({10, 10}));
    EXPECT_FALSE(reversed->ContainsPoint({10, 5}));
    EXPECT_EQ(reversed->rect(), (Rect{0, 0, 20, 10}));
}

TEST_F(Objects, ArcBoundsHitsAndRefit) {
    TShemArc a;
    a.P1 = {0, 0};
    a.P2 = {100, 100};
    a.StartAngle = std::numbers::pi / 4;
    a.EndAngle = 3 * std::numbers::pi / 4;
    a.CalcBounds();
    // The ends at 45 and 135 degrees and the top of the circle.
    EXPECT_EQ(a.Bounds, (Rect{15, 0, 85, 15}));
    EXPECT_TRUE(a.ContainsPoint({50, 2}));    // 2 inside the circle
    EXPECT_FALSE(a.ContainsPoint({50, 3}));   // 3 inside
    EXPECT_FALSE(a.ContainsPoint({100, 50})); // on the circle, outside the bounds

    a.StartAngle = 0;
    a.EndAngle = -std::numbers::pi / 2;
    a.Refit();
    EXPECT_DOUBLE_EQ(a.StartAngle, 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(a.EndAngle, 3 * std::numbers::pi / 2);

    auto back = roundTrip(a);
    EXPECT_EQ(back->Bounds, a.Bounds);
}

// Bounds hold the whole drawn arc: the ends, the extreme points of the box's ellipse the arc runs
// through counter-clockwise (also through angle 0, from angles of any size), the whole ellipse
// for equal rays, all grown by the pen; the hit test is the ring around the circle of a square
// box and follows the ellipse of any other.
TEST_F(Objects, ArcBoundsHoldTheWholeDrawnArc) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        const char* name;
        Point p1, p2;
        double start, end;
        int32_t pen;
        Rect bounds;
        Point hit, miss;
    };
    const Point square1{0, 0}, square2{100, 100};  // circle of centre (50, 50), radius 50
    const Case cases[] = {
        {"right half through 0",
         square1,
         square2,
         3 * pi / 2,
         pi / 2,
         0,
         {50, 0, 100, 100},
         {99, 50},
         {0, 50}},
        {"quarter through 0", square1, square2, 7 * pi / 4, pi / 4, 0, {85, 15, 100, 85}, {99, 51}, {50, 0}},
        {"left half", square1, square2, pi / 2, 3 * pi / 2, 0, {0, 0, 50, 100}, {0, 50}, {99, 50}},
        {"negative start", square1, square2, -pi / 4, pi / 4, 0, {85, 15, 100, 85}, {98, 50}, {96, 50}},
        // Short and thin: a column of pixels, which still meets a view.
        {"short arc through 0", square1, square2, -0.1, 0.1, 0, {99, 45, 101, 55}, {99, 50}, {99, 56}},
        {"beyond a turn",
         square1,
         square2,
         2 * pi + pi / 4,
         2 * pi + 3 * pi / 4,
         0,
         {15, 0, 85, 15},
         {50, 1},
         {50, 4}},
        {"equal angles: whole circle", square1, square2, 1, 1, 0, {0, 0, 100, 100}, {2, 50}, {50, 50}},
        {"equal modulo a turn", square1, square2, -pi, 3 * pi, 0, {0, 0, 100, 100}, {50, 98}, {50, 95}},
        {"thick pen", square1, square2, pi / 2, pi, 6, {-6, -6, 56, 56}, {1, 48}, {50, 50}},
        // A tall box: the rays through the radial points meet its ellipse near the sides, and the
        // top of the ellipse lies far outside the circle of half the width.
        {"tall box", {0, 0}, {60, 200}, pi / 4, 3 * pi / 4, 0, {1, 0, 59, 71}, {30, 1}, {30, 70}},
        {"tall box through 0",
         {0, 0},
         {60, 200},
         7 * pi / 4,
         pi / 4,
         2,
         {57, 69, 62, 131},
         {59, 100},
         {55, 100}},
        {"wide box through 0",
         {0, 0},
         {200, 60},
         3 * pi / 2,
         pi / 2,
         0,
         {100, 0, 200, 60},
         {180, 48},
         {180, 30}},
        {"wide box, corners swapped, thick pen",
         {200, 60},
         {0, 0},
         pi / 2,
         pi,
         10,
         {-10, -10, 110, 40},
         {30, 10},
         {40, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TShemArc a;
        a.P1 = c.p1;
        a.P2 = c.p2;
        a.StartAngle = c.start;
        a.EndAngle = c.end;
        a.PenWidth = c.pen;
        a.CalcBounds();
        EXPECT_EQ(a.Bounds, c.bounds);
        EXPECT_EQ(a.rect(), c.bounds);
        EXPECT_TRUE(a.ContainsPoint(c.hit));
        EXPECT_FALSE(a.ContainsPoint(c.miss));
        ObjectExtent e;
        a.GetExtent(e);
        EXPECT_EQ(e.view, c.bounds);
        EXPECT_EQ(e.ink, c.bounds);

        // Through the list's index: painted when only a corner of its bounds is in view.
        TShemList list;
        for (int i = 0; i < 80; ++i) list.Items.push_back(fixtures::line({5000 + i, 5000}, {5000 + i, 5010}));
        auto arc = std::make_unique<TShemArc>();
        a.AssignTo(*arc);
        list.Items.push_back(std::move(arc));
        ASSERT_NE(list.index(), nullptr);
        platform::RecordingDc rec;
        DrawScope scope;
        DC().CurDC = &rec;
        DC().ViewRect = {c.hit.x - 1, c.hit.y - 1, c.hit.x + 1, c.hit.y + 1};
        list.PaintAll();
        EXPECT_EQ(std::count_if(rec.calls.begin(), rec.calls.end(),
                                [](const std::string& call) { return call.starts_with("arc "); }),
                  1);
        EXPECT_EQ(list.indexAt(c.hit), 80);
    }
}

TEST_F(Objects, CurvePoints) {
    TShemBern c;
    c.ControlPoints = {{0, 0}, {50, 100}, {100, 0}};
    c.CalcBounds();
    EXPECT_EQ(c.CurvePoints[0], (Point{0, 0}));
    EXPECT_EQ(c.CurvePoints[25], (Point{50, 50}));
    EXPECT_TRUE(c.ContainsPoint({50, 51}));
    EXPECT_FALSE(c.ContainsPoint({50, 53}));

    c.ControlPoints = {{7, 9}};
    c.CalcBounds();
    for (const auto& p : c.CurvePoints) EXPECT_EQ(p, (Point{7, 9}));

    c.ControlPoints = {{0, 0}, {98, 0}};
    c.CalcBounds();
    EXPECT_EQ(c.CurvePoints[49], (Point{96, 0}));  // t = 0.98: the end is reached only by drawing
}

// The points are the Bernstein sums in extended precision, rounded to nearest with ties to even;
// sampling takes a quicker way and must come out the same, also where a sum lands on a half.
TEST_F(Objects, CurvePointsAreTheExtendedSumsRounded) {
    const auto literal = [](const std::vector<TBPItem>& cps, int i) {
        const int m = static_cast<int>(cps.size()) - 1;
        const long double t = 0.02L * i;
        long double x = 0, y = 0;
        for (int j = 0; j <= m; ++j) {
            const long double b =
                std::pow(t, static_cast<long double>(j)) * static_cast<long double>(Factorial(m)) /
                (static_cast<long double>(Factorial(j)) * static_cast<long double>(Factorial(m - j))) *
                std::pow(1.0L - t, static_cast<long double>(m - j));
            x += b * cps[static_cast<size_t>(j)].X;
            y += b * cps[static_cast<size_t>(j)].Y;
        }
        return Point{static_cast<int32_t>(std::nearbyint(x)), static_cast<int32_t>(std::nearbyint(y))};
    };
    std::mt19937 rng(7);
    std::vector<std::vector<TBPItem>> curves = {
        {{0, 0}, {1, 3}},                                        // halves at t = 0.5
        {{-1, 1}, {2, -2}},                                      // and below zero
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}},                        // a straight cubic: sums of thirds
        {{2147483647, -2147483647}, {-2147483647, 2147483647}},  // the widest sums
        {{100000000, 0}, {-100000000, 5}, {3, 100000000}},
    };
    for (int k = 0; k < 300; ++k) {
        const int n = 1 + static_cast<int>(rng() % TShemBern::kMaxControlPoints);
        const int32_t span = k % 3 == 0 ? 4 : k % 3 == 1 ? 1000 : 100000000;
        std::uniform_int_distribution<int32_t> coord(-span, span);
        std::vector<TBPItem> cps;
        for (int j = 0; j < n; ++j) cps.push_back({coord(rng), coord(rng)});
        curves.push_back(cps);
    }
    int halves = 0;
    for (const auto& cps : curves) {
        TShemBern c;
        c.ControlPoints = cps;
        c.CalcBounds();
        for (int i = 0; i < TShemBern::kCurvePoints; ++i) {
            const Point want = literal(cps, i);
            const auto at = static_cast<size_t>(i);
            ASSERT_EQ(c.CurvePoints[at], want) << "curve of " << cps.size() << " points, sample " << i;
            if (cps.size() == 2 && i == 25 && (cps[0].X + cps[1].X) % 2 != 0) ++halves;
        }
    }
    EXPECT_GT(halves, 0);
}

TEST_F(Objects, CurvesWithoutPointsOrTooManyAreFormatErrors) {
    for (int n : {0, 11}) {
        SCOPED_TRACE(n);
        TShemBern c;
        c.ControlPoints.assign(static_cast<size_t>(n), TBPItem{1, 1});
        try {
            roundTrip(c);
            FAIL() << "no error";
        } catch (const stream::EacObjStreamInvalid& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid acStream Format (curve with " + std::to_string(n) + " control points)");
        }
    }
}

TEST_F(Objects, CopiesKeepTheirFieldsAndRefuseUnrelatedClasses) {
    auto l = fixtures::line({1, 2}, {3, 4}, 0xAB, 2, 7);
    l->flags = sfHighlighted;
    auto copy = stream::CreateCopyAs(*l);
    EXPECT_EQ(copy->P2, (Point{3, 4}));
    EXPECT_EQ(copy->Section, 7);
    EXPECT_EQ(copy->flags, sfHighlighted);
    TShemRect r;
    try {
        r.Assign(*l);
        FAIL() << "no error";
    } catch (const stream::EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TShemLine to a TShemRect");
    }
}

TEST_F(Objects, SectionsFindAndUniNum) {
    TPartList list;
    EXPECT_EQ(list.UniNum(), 1);
    int32_t index = -1;
    EXPECT_FALSE(list.Find(3, index));
    EXPECT_EQ(index, 0);
    for (int n : {9, 2, 5}) list.Add(std::make_unique<TPart>(n, 0, 0, "s"));
    EXPECT_TRUE(list.Find(5, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find(7, index));
    EXPECT_EQ(index, 2);
    TPartList gaps;
    for (int n : {1, 2, 4}) gaps.Add(std::make_unique<TPart>(n, 0, 0, ""));
    EXPECT_EQ(gaps.UniNum(), 3);
}

TEST_F(Objects, LinkCompleteCountsMissingAndUnusedSections) {
    TShemList objects;
    objects.Items.push_back(fixtures::line({0, 0}, {1, 0}, 1, 1, 2));
    objects.Items.push_back(fixtures::line({0, 0}, {1, 0}, 1, 1, 3));
    TPartList parts;
    for (int n : {2, 4}) parts.Add(std::make_unique<TPart>(n, 0, 0, ""));
    int32_t inserted = 0, deleted = 0;
    EXPECT_FALSE(parts.LinkComplete(objects, inserted, deleted));
    EXPECT_EQ(inserted, 2);  // a line names its section at both ends
    EXPECT_EQ(deleted, 3);   // section 4 and the two placeholders for 3
    ASSERT_EQ(parts.Items.size(), 1u);
    EXPECT_EQ(parts.Items[0]->Number, 2);
}

TEST_F(Objects, ListQueries) {
    TShemList list;
    list.Items.push_back(fixtures::rect({0, 0}, {50, 50}, 0));
    list.Items.push_back(fixtures::rect({10, 10}, {20, 20}, 0));
    list.Items.push_back(fixtures::line({100, 100}, {200, 100}, 0xFF, 1, 5));
    EXPECT_EQ(list.indexAt({15, 15}), 1);  // the later of two
    EXPECT_EQ(list.indexAt({5, 5}), 0);
    EXPECT_EQ(list.indexAt({500, 500}), -1);
    Rect r;
    TShemList empty;
    empty.GetRect(r);
    EXPECT_EQ(r, (Rect{}));

    list.Items[0]->SetFlag(sfHighlighted | sfMarked, true);
    list.HighlightSection(0);
    EXPECT_EQ(list.Items[0]->flags, sfMarked);
    list.HighlightSection(5);
    EXPECT_EQ(list.Items[2]->flags, sfHighlighted | sfEnd1 | sfEnd2);
    EXPECT_EQ(list.Items[1]->flags, 0);
}

TEST_F(Objects, HighlightConnectedFollowsChains) {
    TShemList list;
    // A long chain of conductors of one colour, one stray line of another colour, one far line.
    for (int i = 0; i < 3000; ++i) list.Items.push_back(fixtures::line({i * 10, 0}, {i * 10 + 10, 0}, 0xFF));
    list.Items.push_back(fixtures::line({5, -5}, {5, 5}, 0xFF00));
    list.Items.push_back(fixtures::line({0, 500}, {10, 500}, 0xFF));
    list.HighlightConnected(*list.Items[1500]);
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(list.Items[static_cast<size_t>(i)]->HasFlag(sfHighlighted)) << i;
    EXPECT_FALSE(list.Items[3000]->HasFlag(sfHighlighted));
    EXPECT_FALSE(list.Items[3001]->HasFlag(sfHighlighted));
}

TEST_F(Objects, FragLibNameRewrite) {
    EXPECT_EQ(TShemFileObjStream::rewriteFragLibName("C:\\SCHEMES\\LIB\\FRAG.FRG", "/opt/sk/"), "/opt/sk/SCHEMES/FRAG.FRG");
    EXPECT_EQ(TShemFileObjStream::rewriteFragLibName("C:\\FRAG.FRG", "/opt/sk/"), "/opt/sk/FRAG.FRG");
    EXPECT_EQ(TShemFileObjStream::rewriteFragLibName("C:FRAG.FRG", "/opt/sk/"), "/opt/sk/RAG.FRG");
    EXPECT_EQ(fileNamePart("/opt/sk/SCHEMES/FRAG.FRG"), "FRAG.FRG");
    EXPECT_EQ(fileNamePart("C:FRAG.FRG"), "FRAG.FRG");
}
