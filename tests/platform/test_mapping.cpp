#include <gtest/gtest.h>

#include <random>

#include "platform/dc.h"

using platform::Mapping;
using platform::Point;

TEST(Mapping, ZoomShiftRoundTrips) {
    struct Case {
        int zoom, sx, sy;
        Point logical, device;
    };
    const Case cases[] = {
        {100, 0, 0, {10, 20}, {10, 20}},
        {200, 0, 0, {10, 20}, {20, 40}},
        {200, 200, 150, {400, 300}, {400, 300}},
        {50, 0, 0, {3, -3}, {2, -2}},  // halves round away from zero
        {100, -7, 9, {0, 0}, {7, -9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        const auto m = Mapping::zoomShift(c.zoom, c.sx, c.sy);
        EXPECT_EQ(m.toDevice(c.logical), c.device);
    }
    EXPECT_EQ(Mapping::zoomShift(200, 200, 150).toLogical({400, 300}), (Point{400, 300}));
}

TEST(Mapping, AnisotropicWithViewportOrigin) {
    Mapping m;
    m.windowExtX = 300;
    m.windowExtY = 200;
    m.viewportExtX = 100;
    m.viewportExtY = -400;  // y flipped
    m.windowOrgX = 30;
    m.windowOrgY = -10;
    m.viewportOrgX = 5;
    m.viewportOrgY = 700;
    struct Case {
        Point logical, device;
    };
    const Case cases[] = {
        {{30, -10}, {5, 700}},
        {{330, 190}, {105, 300}},
        {{31, -9}, {5, 698}},   // 1/3 rounds down in x
        {{32, -10}, {6, 700}},  // 2/3 rounds up
        {{-270, 40}, {-95, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.logical.x << "," << c.logical.y);
        EXPECT_EQ(m.toDevice(c.logical), c.device);
    }
    // Device points map back onto the logical grid point nearest to them.
    EXPECT_EQ(m.toLogical({105, 300}), (Point{330, 190}));
    EXPECT_EQ(m.toLogical({6, 699}), (Point{33, -9}));
}

// Painting maps points through DeviceMapper, which multiplies where Mapping divides: it must
// give the same pixel for every mapping and point, extents of both signs and far-out points included.
TEST(Mapping, DeviceMapperAgreesWithTheMapping) {
    {
        // Far-out points stop at the edge of the 32-bit range instead of wrapping around.
        Mapping m;
        m.viewportOrgX = 1000;
        m.viewportOrgY = -1000;
        EXPECT_EQ(m.toDevice({INT32_MAX, INT32_MIN}), (Point{INT32_MAX, INT32_MIN}));
        EXPECT_EQ(platform::DeviceMapper(m)({INT32_MAX, INT32_MIN}), (Point{INT32_MAX, INT32_MIN}));
    }
    std::mt19937 rng(3);
    const auto pick = [&rng](std::initializer_list<int32_t> values) {
        std::uniform_int_distribution<size_t> i(0, values.size() - 1);
        return *(values.begin() + i(rng));
    };
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), near(-100000, 100000), ext(-5000, 5000);
    for (int round = 0; round < 2000; ++round) {
        Mapping m;
        m.windowExtX = round % 3 == 0 ? pick({0, 1, -1, 2, 3, 100, 7, INT32_MAX, INT32_MIN}) : ext(rng);
        m.windowExtY = round % 3 == 1 ? pick({0, 1, -1, 100, 1 << 30}) : ext(rng);
        m.viewportExtX = round % 5 == 0 ? pick({0, 1, 100, INT32_MAX, INT32_MIN}) : ext(rng);
        m.viewportExtY = ext(rng);
        m.windowOrgX = near(rng);
        m.windowOrgY = round % 7 == 0 ? any(rng) : near(rng);
        m.viewportOrgX = near(rng);
        m.viewportOrgY = near(rng) / 8;
        const platform::DeviceMapper fast(m);
        for (int i = 0; i < 50; ++i) {
            const Point p = i % 4 == 0 ? Point{any(rng), any(rng)} : Point{near(rng), near(rng)};
            const Point expected = m.toDevice(p);
            ASSERT_EQ(fast(p), expected) << m.windowExtX << "/" << m.viewportExtX << " at " << p.x << "," << p.y;
        }
    }
}
