// The spatial index only narrows the search: hit tests, the connectivity walk and the repaint of
// a scrolled strip must give exactly what the plain walks over the whole list give, on large
// generated schemes of both layouts.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>

#include "bench/generator.h"
#include "bench/literal.h"
#include "blocks/block.h"
#include "blocks/fragment.h"
#include "platform/notice.h"
#include "platform/painterdc.h"
#include "scheme/geometry.h"
#include "scheme/spatialindex.h"
#include "support/fixtures.h"
#include "view/shemdocument.h"
#include "view/shemview.h"

using platform::Point;
using platform::Rect;
using scheme::TShemList;
using scheme::TShemObject;

namespace {

using benchref::literalHighlightConnected;
using benchref::literalIndexAt;

std::vector<uint16_t> flagsOf(const TShemList& list) {
    std::vector<uint16_t> f;
    for (const auto& o : list.Items) f.push_back(o->flags);
    return f;
}

void setFlags(TShemList& list, const std::vector<uint16_t>& f) {
    for (size_t i = 0; i < f.size(); ++i) list.Items[i]->flags = f[i];
}

// One generated scheme opened twice: `indexed` answers through its index, `plain` is only ever
// walked by the literal functions above.
class Index : public ::testing::TestWithParam<schemegen::Layout> {
protected:
    static void SetUpTestSuite() { fixtures::registerClasses(); }

    void SetUp() override {
        scheme::DC().CurDC = &dc;
        gen = schemegen::writeScheme(dir.path().string(), "big", {4000, GetParam()});
        for (view::ShemDocument* doc : {&indexed, &plain}) {
            doc->SetShemFileName(gen.schemePath);
            doc->SetOpened(true);
            ASSERT_TRUE(doc->Opened());
            ASSERT_EQ(doc->objects().count(), 4000);
        }
        ASSERT_TRUE(sink.entries.empty());
        ASSERT_NE(indexed.objects().index(), nullptr);
        // The view of a 640 x 480 panel that opened it.
        shown.setClientSize(640, 480);
        shown.applyHeaderZoom(indexed.header().zoom());
    }

    fixtures::TempDir dir;
    platform::CollectingNoticeSink sink;
    platform::NoticeSinkScope scope{sink};
    scheme::DrawScope drawScope;
    QImage image{640, 480, QImage::Format_ARGB32_Premultiplied};
    QPainter painter{&image};
    platform::PainterDc dc{&painter};
    schemegen::Generated gen;
    view::ShemDocument indexed;
    view::ShemDocument plain;
    view::ShemView shown;
};

TEST_P(Index, HitTestGivesTheLiteralAnswer) {
    std::vector<Point> points;
    // Around every object's bounds, where the answers change, and at random places.
    for (size_t i = 0; i < plain.objects().Items.size(); i += 3) {
        const Rect r = plain.objects().Items[i]->rect();
        const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        for (Point p : {Point{r.left, r.top}, Point{r.right, r.bottom}, Point{r.right - 1, r.bottom - 1},
                        Point{cx, cy}, Point{cx + 2, cy}, Point{cx, cy - 3}, Point{r.left - 2, cy}})
            points.push_back(p);
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> x(gen.extent.left - 50, gen.extent.right + 50);
    std::uniform_int_distribution<int32_t> y(gen.extent.top - 50, gen.extent.bottom + 50);
    for (int k = 0; k < 2000; ++k) points.push_back({x(rng), y(rng)});
    int hits = 0;
    for (const Point p : points) {
        const int expected = literalIndexAt(plain.objects(), p);
        ASSERT_EQ(indexed.objects().indexAt(p), expected) << "at " << p.x << "," << p.y;
        hits += expected >= 0;
    }
    EXPECT_GT(hits, static_cast<int>(points.size()) / 4);  // the points do hit things
}

TEST_P(Index, WalkMarksWhatTheLiteralWalkMarks) {
    const std::vector<uint16_t> stored = flagsOf(plain.objects());
    std::vector<size_t> starts = {gen.largestGroupStart, gen.typicalStart};
    for (size_t i = 1; i < stored.size(); i += 307) starts.push_back(i);
    for (const size_t s : starts) {
        SCOPED_TRACE("start " + std::to_string(s) + " " + plain.objects().Items[s]->className());
        setFlags(indexed.objects(), stored);
        setFlags(plain.objects(), stored);
        indexed.objects().HighlightConnected(*indexed.objects().Items[s]);
        literalHighlightConnected(plain.objects(), *plain.objects().Items[s]);
        ASSERT_EQ(flagsOf(indexed.objects()), flagsOf(plain.objects()));
    }
    // The line's group reaches across the whole scheme, ends of blocks marked on the way.
    setFlags(indexed.objects(), stored);
    indexed.objects().HighlightConnected(*indexed.objects().Items[gen.largestGroupStart]);
    int lit = 0, ends = 0;
    for (const auto& o : indexed.objects().Items) {
        lit += o->HasFlag(scheme::sfHighlighted);
        ends += o->HasFlag(scheme::sfEnd1) || o->HasFlag(scheme::sfEnd2);
    }
    EXPECT_GT(lit, 400);
    EXPECT_GT(ends, 100);
}

TEST_P(Index, WalkFromAnObjectOutsideTheList) {
    const std::vector<uint16_t> stored = flagsOf(plain.objects());
    // A copy of a conductor of the line, and a block copied from the list: neither is in it.
    for (const size_t s : {gen.largestGroupStart, size_t{1}}) {
        auto a = stream::CreateCopyAs(*indexed.objects().Items[s]);
        auto b = stream::CreateCopyAs(*plain.objects().Items[s]);
        setFlags(indexed.objects(), stored);
        setFlags(plain.objects(), stored);
        indexed.objects().HighlightConnected(*a);
        literalHighlightConnected(plain.objects(), *b);
        ASSERT_EQ(flagsOf(indexed.objects()), flagsOf(plain.objects())) << s;
        EXPECT_EQ(a->flags, b->flags);
    }
}

TEST_P(Index, MovedObjectsAreFoundWhereTheyAre) {
    TShemList& list = indexed.objects();
    const size_t i = gen.typicalStart;
    const Rect before = list.Items[i]->rect();
    const Point inside{(before.left + before.right) / 2, (before.top + before.bottom) / 2};
    const Point far{gen.extent.right + 5000, gen.extent.bottom + 5000};
    ASSERT_EQ(list.indexAt(far), -1);
    Point old;
    list.Items[i]->MoveCenterTo(far, old);
    EXPECT_EQ(list.indexAt(far), static_cast<int>(i));
    EXPECT_EQ(list.indexAt(inside), literalIndexAt(list, inside));
    // Fields written directly need the index thrown away by hand.
    auto& line = static_cast<scheme::TShemLine&>(*list.Items[i]);
    line.P1 = line.P2 = {far.x + 900, far.y};
    list.invalidateIndex();
    EXPECT_EQ(list.indexAt({far.x + 900, far.y}), static_cast<int>(i));
    list.Shift(10, 0);
    EXPECT_EQ(list.indexAt({far.x + 910, far.y}), static_cast<int>(i));
}

TEST_P(Index, StripRepaintDrawsWhatAWholeRepaintDraws) {
    // The strip repaint leaves out only objects that cannot reach the strip: the strip's pixels
    // equal those of painting every visible object with the same clip.
    const schemegen::View fit = schemegen::fitExtent(gen.extent, 640, 480);
    for (const uint16_t zoom : {fit.zoom, static_cast<uint16_t>(fit.zoom * 4), uint16_t{100}}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        shown.SetZoom(zoom);
        shown.SetShiftScreenX(fit.shiftX + (zoom == fit.zoom ? 0 : gen.extent.right / 3));
        shown.SetShiftScreenY(fit.shiftY + (zoom == fit.zoom ? 0 : gen.extent.bottom / 3));
        for (const Rect strip : {Rect{600, 0, 640, 480}, Rect{0, 0, 40, 480}, Rect{0, 440, 640, 480}}) {
            QImage a(640, 480, QImage::Format_ARGB32_Premultiplied);
            QImage b(640, 480, QImage::Format_ARGB32_Premultiplied);
            for (QImage* img : {&a, &b}) {
                img->fill(Qt::black);
                QPainter p(img);
                p.setClipRect(QRect(strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top));
                platform::PainterDc stripDc(&p);
                if (img == &a)
                    indexed.paint(stripDc, shown.viewport(), strip);
                else
                    indexed.paint(stripDc, shown.viewport());
            }
            ASSERT_TRUE(a == b) << strip.left << "," << strip.top;
        }
        // The panel paints a strip through a picture of its own, in two parts at once where the
        // strip is tall enough: the same pixels, for strips at odd places too.
        QImage whole(640, 480, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::black);
        {
            QPainter p(&whole);
            platform::PainterDc wholeDc(&p);
            indexed.paint(wholeDc, shown.viewport());
        }
        QImage frame;
        for (const QRect strip : {QRect(600, 0, 40, 480), QRect(0, 0, 40, 480), QRect(0, 440, 640, 40),
                                  QRect(333, 5, 37, 471), QRect(3, 301, 611, 77)}) {
            QImage c(640, 480, QImage::Format_ARGB32_Premultiplied);
            c.fill(Qt::white);
            {
                QPainter p(&c);
                shown.paintArea(indexed, p, strip, Qt::black, frame);
            }
            ASSERT_TRUE(c.copy(strip) == whole.copy(strip)) << strip.x() << "," << strip.y();
            const QPoint outside = strip.x() > 0                   ? QPoint(strip.x() - 1, strip.y())
                                   : strip.right() + 1 < c.width() ? QPoint(strip.right() + 1, strip.y())
                                                                   : QPoint(strip.x(), strip.y() - 1);
            ASSERT_EQ(c.pixelColor(outside), QColor(Qt::white)) << "painted outside the strip";
        }
    }
}

TEST_P(Index, PanelRepaintEqualsOnePainting) {
    // What the panel does for a repaint (a picture kept between repaints, then shown) puts
    // hatches, dashes, texts and turned texts exactly where one painting puts them, also at odd
    // sizes.
    const schemegen::View fit = schemegen::fitExtent(gen.extent, 640, 480);
    struct Case {
        uint16_t zoom;
        int w, h;
    };
    const Case cases[] = {{fit.zoom, 640, 480}, {static_cast<uint16_t>(fit.zoom * 4), 641, 475}, {100, 300, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        shown.setClientSize(c.w, c.h);
        shown.SetZoom(c.zoom);
        shown.SetShiftScreenX(fit.shiftX + (c.zoom == fit.zoom ? 0 : gen.extent.right / 3));
        shown.SetShiftScreenY(fit.shiftY + (c.zoom == fit.zoom ? 0 : gen.extent.bottom / 3));
        QImage one(c.w, c.h, QImage::Format_ARGB32_Premultiplied);
        one.fill(Qt::white);
        {
            QPainter p(&one);
            platform::PainterDc oneDc(&p);
            indexed.paint(oneDc, shown.viewport());
        }
        QImage frame;
        for (int round = 0; round < 2; ++round) {  // the second with warm caches
            QImage two(c.w, c.h, QImage::Format_ARGB32_Premultiplied);
            two.fill(Qt::black);
            {
                QPainter p(&two);
                shown.paintArea(indexed, p, two.rect(), Qt::white, frame);
            }
            ASSERT_TRUE(one == two) << "round " << round;
        }
    }
    EXPECT_EQ(scheme::DC().CurDC, &dc) << "the context is left as it was";
}

TEST_P(Index, LoadingAnotherListLeavesThisIndexValid) {
    // Objects made by loading are in no other list: the index built for this one stays in use
    // (a rebuild on the next click would cost as much as a whole load).
    indexed.PrepareDraw(dc);
    const scheme::SpatialIndex* built = indexed.objects().index();
    ASSERT_NE(built, nullptr);
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "a whole scheme" : "a list");
        if (whole) {
            plain.SetOpened(false);
            plain.SetOpened(true);
            ASSERT_EQ(plain.objects().count(), 4000);
        } else {
            scheme::TShemFileObjStream s(gen.schemePath, "");
            s.OpenRead();
            const auto other = s.ReadObjectAs<TShemList>();
            ASSERT_EQ(other->count(), 4000);
        }
        indexed.PrepareDraw(dc);
        EXPECT_EQ(indexed.objects().index(), built);
    }
    // Moving one of its objects through the object's own operation still retires it.
    Point old;
    indexed.objects().Items[gen.typicalStart]->MoveCenterTo({gen.extent.right + 900, gen.extent.bottom + 900},
                                                            old);
    EXPECT_EQ(indexed.objects().indexAt({gen.extent.right + 900, gen.extent.bottom + 900}),
              static_cast<int>(gen.typicalStart));
}

// While a scheme loads, its blocks ask their fragments for their turned bounds many times; within
// one bounds scope the answers are kept, and every kept answer is the one a fragment gives with
// nothing kept, also when the rotations are asked in another order.
TEST_P(Index, FragmentBoundsKeptInAScopeAnswerAsAlone) {
    if (GetParam() != schemegen::Layout::Dense) GTEST_SKIP() << "one scheme's fragments are enough";
    indexed.PrepareDraw(dc);
    const blocks::FragmentTable& table = indexed.fragments();
    std::vector<const blocks::TFragment*> fragments;
    for (int n = 1; n <= blocks::kFragmentSlots; ++n)
        if (const blocks::TFragment* f = table.get(n)) fragments.push_back(f);
    ASSERT_GE(fragments.size(), 10U);
    std::vector<Rect> alone;  // asked outside any scope: nothing is kept
    for (const auto* f : fragments)
        for (int r = 0; r < 12; ++r) alone.push_back(f->TurnedBounds(r));
    for (const bool backwards : {false, true}) {
        const blocks::FragmentBoundsScope keep;  // a fresh scope: every box is worked out again
        for (int round = 0; round < 2; ++round) {
            std::vector<Rect> got(alone.size());
            for (size_t k = 0; k < fragments.size(); ++k)
                for (int r = 0; r < 12; ++r) {
                    const int rr = backwards ? 11 - r : r;
                    got[12 * k + static_cast<size_t>(rr)] = fragments[k]->TurnedBounds(rr);
                }
            ASSERT_EQ(got, alone) << "round " << round << (backwards ? " backwards" : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Index, ::testing::Values(schemegen::Layout::Dense, schemegen::Layout::Sparse),
                         [](const auto& p) { return p.param == schemegen::Layout::Dense ? "Dense" : "Sparse"; });

}  // namespace
