/*
 * Checks the pure helpers that name scheme files and that turn a scheme's bounds and the visible
 * area into scroll-bar settings, key-scrolling limits and a detail window's size. Each test runs
 * table-driven cases through one helper. The scroll test also feeds the setup back through
 * shiftFromScroll to confirm that the first and last positions land on the scheme's edges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "site/schemefiles.h"

using namespace site;

TEST(SchemeFiles, Naming) {
    EXPECT_EQ(circuitSchemePath("/P/", "K1", 's'), "/P/veskK1/ssK1.shm");
    EXPECT_EQ(circuitSchemePath("/P/", "K1", 'a'), "/P/veskK1/saK1.shm");
    // The station code loses its first character, so "A012" adds "012" after the circuit, and an
    // empty code adds nothing.
    EXPECT_EQ(substationSchemePath("/P/", "K1", "A012"), "/P/veskK1/pK1012.shm");
    EXPECT_EQ(substationSchemePath("/P/", "K1", "A1"), "/P/veskK1/pK11.shm");
    EXPECT_EQ(substationSchemePath("/P/", "K1", ""), "/P/veskK1/pK1.shm");
    EXPECT_EQ(detailSchemePath("/P/", "K1", 812), "/P/veskK1/sdK1812.shm");
    // A substation scheme of a three-character circuit is recognised by its "p".
    const std::string p = substationSchemePath("/P/", "123", "A456");
    // The name ends with the three-character circuit, the three kept characters of "A456" and
    // ".shm", ten characters in all, so the "p" sits eleventh from the end.
    EXPECT_EQ(p[p.size() - 11], 'p');
}

TEST(SchemeFiles, ScrollRangeIsThePartOfTheSchemeNotInView) {
    struct Case {
        const char* what;
        platform::Rect bounds;
        int32_t visibleW, visibleH, shiftX, shiftY;
        int32_t max1, pos1, max2, pos2;
    };
    // Around the origin the scheme spans 1000 by 450, of which 200 by 100 are in view, so 800 and
    // 350 lie out of view. The maxima of 400 and 175 and the positions of 60 and 30 (shift 20 is
    // 120 past the left edge, shift 10 is 60 below the top) mean each position covers two units.
    // Odd remainders round up, and shifts outside the scheme clamp to the ends. The widest case
    // spans 2^32−1 units, more than int32_t holds.
    const Case cases[] = {
        {"around the origin", {-100, -50, 900, 400}, 200, 100, 20, 10, 400, 60, 175, 30},
        {"away from the origin", {1000, 2000, 5000, 2600}, 1000, 300, 1000, 2300, 1500, 0, 150, 150},
        {"odd part not in view rounds up", {0, 0, 801, 601}, 100, 100, 701, 0, 351, 351, 251, 0},
        {"shift before the scheme", {1000, 2000, 5000, 2600}, 1000, 300, 1, 1, 1500, 0, 150, 0},
        {"shift past the scheme", {0, 0, 800, 600}, 100, 100, 5000, 9000, 350, 350, 250, 250},
        {"scheme fits", {0, 0, 800, 600}, 1000, 700, -100, -50, 0, 0, 0, 0},
        {"fits exactly", {0, 0, 800, 600}, 800, 600, 0, 0, 0, 0, 0, 0},
        {"empty scheme", {0, 0, 0, 0}, 100, 100, 0, 0, 0, 0, 0, 0},
        {"widest scheme",
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         1000,
         1000,
         0,
         0,
         2147483148,
         1073741824,
         2147483148,
         1073741824},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScrollSetup s = scrollSetup(c.bounds, c.visibleW, c.visibleH, c.shiftX, c.shiftY);
        EXPECT_EQ(s.min1, 0);
        EXPECT_EQ(s.min2, 0);
        EXPECT_EQ(s.max1, c.max1);
        EXPECT_EQ(s.pos1, c.pos1);
        EXPECT_EQ(s.max2, c.max2);
        EXPECT_EQ(s.pos2, c.pos2);
        // The thumb is the part in view.
        EXPECT_EQ(s.page1, std::max(1, c.visibleW / ScrollSetup::kSmallChange));
        EXPECT_EQ(s.page2, std::max(1, c.visibleH / ScrollSetup::kSmallChange));
        // The width is taken in 64 bits because right minus left overflows int32_t in the widest
        // case. Only schemes wider than the view are checked at their ends.
        if (int64_t{c.bounds.right} - c.bounds.left > c.visibleW) {
            // At the first position the view starts at the scheme's edge; at the last its far
            // edge shows the scheme's far edge, with no more than a step of background beyond.
            EXPECT_EQ(shiftFromScroll(s.min1, c.bounds.left), c.bounds.left);
            const int64_t farX = int64_t{shiftFromScroll(s.max1, c.bounds.left)} + c.visibleW;
            EXPECT_GE(farX, c.bounds.right);
            EXPECT_LT(farX - c.bounds.right, ScrollSetup::kSmallChange);
            const int64_t farY = int64_t{shiftFromScroll(s.max2, c.bounds.top)} + c.visibleH;
            EXPECT_GE(farY, c.bounds.bottom);
            EXPECT_LT(farY - c.bounds.bottom, ScrollSetup::kSmallChange);
        }
    }
}

TEST(SchemeFiles, KeysScrollNoFurtherThanTheBars) {
    struct Case {
        const char* what;
        int32_t low, high, visible, shift, wanted, expected;
    };
    // Wanted shifts are clamped to the range from low to high minus visible, which is 0 to 800
    // here. A scheme narrower than the view keeps its shift. A shift already past the edge may
    // move back but never further out.
    const Case cases[] = {
        {"inside", 0, 1000, 200, 100, 300, 300},
        {"stops at the far edge", 0, 1000, 200, 700, 900, 800},
        {"stops at the near edge", 0, 1000, 200, 50, -100, 0},
        {"a fitting scheme stays put", 0, 1000, 1500, -250, -100, -250},
        {"from beyond the edge it may come back", 0, 1000, 200, 1500, 1400, 1400},
        {"but goes no further out", 0, 1000, 200, 1500, 1600, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scrollWithin(c.low, c.high, c.visible, c.shift, c.wanted), c.expected);
    }
}

TEST(SchemeFiles, DetailWindowSize) {
    struct Case {
        platform::Rect bounds;
        int32_t width, height;
    };
    const Case cases[] = {
        {{10, 10, 410, 510}, 400 + 10 + 40 + 8, 500 + 10 + 32 + 8},
        {{10, 10, 1210, 200}, 900, 190 + 10 + 32 + 8},
        {{10, 10, 200, 610}, 190 + 10 + 40 + 8, 700},
    };
    for (const auto& c : cases) {
        // The first case shows the sum: a 400 by 500 scheme plus a 10 margin, the 40 and 32 passed
        // here, and 8 more gives 458 by 550. The other cases expect the fixed sizes 900 and 700 in
        // place of the sum.
        const DetailGeometry g = detailGeometry(c.bounds, 40, 32);
        EXPECT_EQ(g.windowWidth, c.width);
        EXPECT_EQ(g.windowHeight, c.height);
        EXPECT_EQ(g.left, c.bounds.left - 10);
    }
}
