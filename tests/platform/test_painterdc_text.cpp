// Text placement, fonts and measures of PainterDc, with DejaVu Sans loaded by the test program.
#include <gtest/gtest.h>

#include <string>

#include "canvas.h"
#include "platform/codec.h"
#include "platform/painterdc.h"

using namespace platform;
using skorna_test::Canvas;
using skorna_test::Ink;
using skorna_test::inkOf;

namespace {

LogFont dejaVu(int32_t height, int32_t escapement = 0) {
    LogFont f;
    f.height = height;
    f.weight = 400;
    f.escapement = escapement;
    f.setFace("DejaVu Sans");
    return f;
}

Ink drawText(Canvas& canvas, uint32_t align, int x, int y, std::string_view text, const LogFont& font) {
    canvas.dc.setTransparentText(true);
    canvas.dc.selectFont(font);
    canvas.dc.setTextAlign(align);
    canvas.dc.textOut(x, y, text);
    return inkOf(canvas);
}

}  // namespace

TEST(PainterDcText, AlignmentPlacesTheCellAtTheReferencePoint) {
    // "HH" has no descender and its ink nearly fills the advance: exact enough to pin the edges.
    const int x = 100, y = 60;
    Canvas probe(10, 10);
    probe.dc.selectFont(dejaVu(-20));
    const Size extent = probe.dc.textExtent("HH");
    ASSERT_GT(extent.cx, 20);
    ASSERT_GE(extent.cy, 22);

    struct Case {
        const char* name;
        uint32_t align;
        int left, right;    // where the ink must be, with a tolerance of a few pixels
        int top, bottom;
        int slack;
    };
    const int asc = 19;  // DejaVu ascent at 20 px: the cap height is about 15
    const Case cases[] = {
        {"left top", taLeft | taTop, x, x + extent.cx, y + asc - 15, y + asc, 3},
        {"right top", taRight | taTop, x - extent.cx, x, y + asc - 15, y + asc, 3},
        {"centre top", taCenter | taTop, x - extent.cx / 2, x + extent.cx / 2, y + asc - 15, y + asc, 3},
        {"left baseline", taLeft | taBaseline, x, x + extent.cx, y - 15, y, 2},
        {"left bottom", taLeft | taBottom, x, x + extent.cx, y - extent.cy + asc - 15, y - extent.cy + asc, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        const Ink ink = drawText(canvas, c.align, x, y, "HH", dejaVu(-20));
        ASSERT_GT(ink.count, 0);
        EXPECT_NEAR(ink.left, c.left, c.slack);
        EXPECT_NEAR(ink.right + 1, c.right, c.slack);
        EXPECT_NEAR(ink.top, c.top, c.slack);
        EXPECT_NEAR(ink.bottom + 1, c.bottom, c.slack);
        // Never on the wrong side of the reference point.
        if ((c.align & taCenter) == taLeft) {
            EXPECT_GE(ink.left, x);
        }
        if ((c.align & taCenter) == taRight) {
            EXPECT_LT(ink.right, x);
        }
        if ((c.align & taBaseline) == taTop) {
            EXPECT_GE(ink.top, y);
        }
        if ((c.align & taBaseline) != taTop) {
            EXPECT_LT(ink.bottom, y);
        }
    }
}

TEST(PainterDcText, EscapementTurnsTheLineCounterClockwise) {
    struct Case {
        int escapement;
        bool upwards, downwards, leftwards;
    };
    const Case cases[] = {{900, true, false, false}, {2700, false, true, false}, {1800, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escapement);
        Canvas canvas;
        const Ink ink = drawText(canvas, taLeft | taTop, 100, 100, "HHHHHH", dejaVu(-16, c.escapement));
        ASSERT_GT(ink.count, 0);
        if (c.upwards) {
            // Runs up from the reference point; the cell's top is on its left, so the glyphs are right of x.
            EXPECT_GT(ink.height(), 3 * ink.width());
            EXPECT_LE(ink.bottom, 100);
            EXPECT_GE(ink.left, 100);
        }
        if (c.downwards) {
            EXPECT_GT(ink.height(), 3 * ink.width());
            EXPECT_GE(ink.top, 100);
            EXPECT_LE(ink.right, 100);
        }
        if (c.leftwards) {
            EXPECT_GT(ink.width(), 3 * ink.height());
            EXPECT_LE(ink.right, 100);
            EXPECT_LE(ink.bottom, 100);
        }
    }
}

TEST(PainterDcText, HeightsAndExtentsFollowTheMapping) {
    struct Case {
        int32_t height;
        int zoom;
        int cellPixels;  // expected device cell height
    };
    const Case cases[] = {
        {-19, 100, 22}, {-19, 200, 44}, {22, 100, 22}, {22, 300, 66}, {40, 100, 40}, {0, 100, 15}, {0, 200, 30},
    };
    const char* text = "Feeder 10 kV";
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height) + " zoom " + std::to_string(c.zoom));
        Canvas canvas(10, 10);
        canvas.dc.selectFont(dejaVu(c.height));
        const Size atZoom100 = canvas.dc.textExtent(text);
        canvas.dc.setMapping(Mapping::zoomShift(c.zoom, 40, 70));
        const Size extent = canvas.dc.textExtent(text);
        EXPECT_NEAR(extent.cy * c.zoom / 100.0, c.cellPixels, 1.0 * c.zoom / 100);
        // In logical units the measure hardly moves with the zoom.
        EXPECT_NEAR(extent.cx, atZoom100.cx, atZoom100.cx * 0.06);
        EXPECT_NEAR(extent.cy, atZoom100.cy, 1);
        EXPECT_EQ(canvas.dc.textExtent(text), extent) << "measures are repeatable";
        EXPECT_EQ(canvas.dc.textExtent("").cx, 0);
    }
}

TEST(PainterDcText, CyrillicBytesRenderAndMeasure) {
    Canvas canvas;
    canvas.dc.selectFont(dejaVu(-19));
    const std::string pri = "\xCF\xF0\xE8";  // "При" in Windows-1251
    const Size extent = canvas.dc.textExtent(pri);
    EXPECT_GT(extent.cx, 20);
    EXPECT_NE(extent, canvas.dc.textExtent("???"));
    const Ink ink = drawText(canvas, taLeft | taTop, 20, 20, pri, dejaVu(-19));
    EXPECT_GT(ink.count, 40);
    EXPECT_NEAR(ink.width(), extent.cx, 4);
}

TEST(PainterDcText, OpaqueBackgroundColourAndMixMode) {
    const QColor yellow(Qt::yellow);
    struct Case {
        const char* name;
        bool transparent;
        Rop rop;
    };
    const Case cases[] = {
        {"opaque", false, Rop::Copy}, {"transparent", true, Rop::Copy}, {"transparent under XOR", true, Rop::Xor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(200, 60, yellow);
        canvas.dc.selectFont(dejaVu(-20));
        canvas.dc.setTextColor(kRed);
        canvas.dc.setRop(c.rop);
        EXPECT_FALSE(canvas.dc.setTransparentText(c.transparent)) << "opaque by default";
        canvas.dc.textOut(10, 10, "HH");
        const Size extent = canvas.dc.textExtent("HH");
        const QImage& img = canvas.finish();
        // The gap between the two letters, in the middle of the cell.
        const QRgb gap = img.pixel(10 + extent.cx / 2, 10 + extent.cy / 2);
        EXPECT_EQ(gap, c.transparent ? yellow.rgba() : 0xFFFFFFFFu);
        // The text colour wins whatever the mix mode: text ignores XOR.
        int red = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x) red += img.pixel(x, y) == 0xFFFF0000u ? 1 : 0;
        EXPECT_GT(red, 30);
        EXPECT_EQ(img.pixel(10 + extent.cx + 3, 10), yellow.rgba()) << "nothing outside the cell";
    }
}

// Raster targets draw texts from glyph runs laid out once and kept between contexts; what lands
// on the image must be what QPainter::drawText puts there with the same font at the same baseline.
TEST(PainterDcText, LaidOutTextsDrawWhatDrawTextDraws) {
    struct Case {
        const char* name;
        int32_t height;
        int32_t escapement;
        bool underline;
        std::string text;
    };
    const Case cases[] = {
        {"latin", -19, 0, false, "QF-12 kV"},
        {"cyrillic", -14, 0, false, "\xCF\xF0\xE8 \xEF\xEE\xE4\xF1\xF2\xE0\xED\xF6\xE8\xFF"},
        {"cell height", 24, 0, false, "Wij"},
        {"tiny", -2, 0, false, "tiny text of many letters"},
        {"turned 90", -16, 900, false, "ABC 123"},
        {"turned 45", -16, 450, false, "diagonal"},
        {"underlined (drawn as text)", -16, 0, true, "under"},
        {"tab (drawn as text)", -16, 0, false, "a\tb"},
        {"leading spaces", -16, 0, false, "   x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFont font = dejaVu(c.height, c.escapement);
        font.underline = c.underline ? 1 : 0;
        QFont used;
        QImage first;
        for (int pass = 0; pass < 2; ++pass) {  // the second pass takes the layout from the cache
            Canvas canvas(240, 240);
            canvas.dc.setTransparentText(true);
            canvas.dc.selectFont(font);
            canvas.dc.setTextAlign(taLeft | taBaseline);
            canvas.dc.textOut(100, 120, c.text);
            used = canvas.painter.font();
            if (pass == 0) first = canvas.finish().copy();
            else EXPECT_EQ(canvas.finish(), first) << "from the cache";
        }
        QImage expected = skorna_test::blankImage(240, 240, Qt::white);
        QPainter p(&expected);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(used);
        p.setPen(QColor(Qt::black));
        if (c.escapement != 0) {
            p.translate(100, 120);
            p.rotate(-c.escapement / 10.0);
            p.drawText(QPoint(0, 0), platform::fromCp1251(c.text));
        } else {
            p.drawText(QPoint(100, 120), platform::fromCp1251(c.text));
        }
        p.end();
        EXPECT_EQ(first, expected);
        EXPECT_GT(inkOf(first, 0xFFFFFFFFu).count, 0);
    }
}

// Fonts and layouts are shared between contexts and started over when too many pile up; a
// context that holds on to a font of the old cache must not use it afterwards.
TEST(PainterDcText, ContextsSurviveTheFontCacheStartingOver) {
    Canvas keeper;
    keeper.dc.setTransparentText(true);
    keeper.dc.selectFont(dejaVu(-18));
    keeper.dc.textOut(10, 10, "keep");
    {
        Canvas other(60, 60);
        other.dc.setTransparentText(true);
        for (int32_t h = 1; h <= 600; ++h) {  // more sizes than the cache keeps
            other.dc.selectFont(dejaVu(-h));
            other.dc.textOut(0, 0, "x");
        }
    }
    keeper.dc.textOut(10, 100, "keep");
    const QImage& img = keeper.finish();
    EXPECT_EQ(img.copy(0, 90, 200, 90), img.copy(0, 0, 200, 90)) << "the same text in the same font";
    EXPECT_GT(inkOf(img, 0xFFFFFFFFu).count, 0);
}
