#include <gtest/gtest.h>

#include <cstdint>

#include "site/schemefiles.h"

using namespace site;

TEST(SchemeFiles, Naming) {
    EXPECT_EQ(circuitSchemePath("/P/", "K1", 's'), "/P/veskK1/ssK1.shm");
    EXPECT_EQ(circuitSchemePath("/P/", "K1", 'a'), "/P/veskK1/saK1.shm");
    EXPECT_EQ(substationSchemePath("/P/", "K1", "A012"), "/P/veskK1/pK1012.shm");
    EXPECT_EQ(substationSchemePath("/P/", "K1", "A1"), "/P/veskK1/pK11.shm");
    EXPECT_EQ(substationSchemePath("/P/", "K1", ""), "/P/veskK1/pK1.shm");
    EXPECT_EQ(detailSchemePath("/P/", "K1", 812), "/P/veskK1/sdK1812.shm");
    // A substation scheme of a three-character circuit is recognised by its "p".
    const std::string p = substationSchemePath("/P/", "123", "A456");
    EXPECT_EQ(p[p.size() - 11], 'p');
}

TEST(SchemeFiles, ScrollBarsSpanTheSchemeOnce) {
    struct Case {
        const char* what;
        platform::Rect bounds;
        int32_t shiftX, shiftY;
        int32_t max1, pos1, max2, pos2;
    };
    const Case cases[] = {
        {"around the origin", {-100, -50, 900, 400}, 20, 10, 500, 60, 225, 30},
        {"away from the origin", {1000, 2000, 5000, 2600}, 1000, 2300, 2000, 0, 300, 150},
        {"shift before the scheme", {1000, 2000, 5000, 2600}, 1, 1, 2000, 0, 300, 0},
        {"shift past the scheme", {0, 0, 800, 600}, 5000, 9000, 400, 400, 300, 300},
        {"empty scheme", {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
        {"widest scheme",
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         0,
         0,
         INT32_MAX,
         1073741824,
         INT32_MAX,
         1073741824},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScrollSetup s = scrollSetup(c.bounds, c.shiftX, c.shiftY);
        EXPECT_EQ(s.min1, 0);
        EXPECT_EQ(s.min2, 0);
        EXPECT_EQ(s.max1, c.max1);
        EXPECT_EQ(s.pos1, c.pos1);
        EXPECT_EQ(s.max2, c.max2);
        EXPECT_EQ(s.pos2, c.pos2);
        // From end to end the view's edge travels the scheme, within one small change.
        EXPECT_EQ(shiftFromScroll(s.min1, c.bounds.left), c.bounds.left);
        EXPECT_LE(int64_t{c.bounds.right} - shiftFromScroll(s.max1, c.bounds.left), 1);
        EXPECT_GE(int64_t{c.bounds.right} - shiftFromScroll(s.max1, c.bounds.left), 0);
        EXPECT_LE(int64_t{c.bounds.bottom} - shiftFromScroll(s.max2, c.bounds.top), 1);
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
        const DetailGeometry g = detailGeometry(c.bounds, 40, 32);
        EXPECT_EQ(g.windowWidth, c.width);
        EXPECT_EQ(g.windowHeight, c.height);
        EXPECT_EQ(g.left, c.bounds.left - 10);
    }
}
