// The spatial index only narrows the search: hit tests, the connectivity walk and the repaint of
// a scrolled strip must give exactly what the plain walks over the whole list give, on large
// generated schemes of both layouts.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <optional>
#include <random>
#include <thread>

#include "bench/generator.h"
#include "blocks/block.h"
#include "blocks/fragment.h"
#include "platform/notice.h"
#include "platform/painterdc.h"
#include "scheme/geometry.h"
#include "scheme/spatialindex.h"
#include "support/fixtures.h"
#include "view/shemdocument.h"

using platform::Point;
using platform::Rect;
using scheme::TShemList;
using scheme::TShemObject;

namespace {

// The plain walks, as the list did them before it had an index.
int literalIndexAt(const TShemList& list, Point p) {
    for (int i = list.count() - 1; i >= 0; --i)
        if (list.Items[static_cast<size_t>(i)]->ContainsPoint(p)) return i;
    return -1;
}

void literalHighlightConnected(TShemList& list, TShemObject& start) {
    // Every object of the list is asked about every visited one, in list order.
    const size_t n = list.Items.size();
    std::vector<bool> visited(n, false);
    bool startVisited = false;
    struct Frame {
        TShemObject* object;
        size_t next;
    };
    std::vector<Frame> stack;
    const auto mark = [&](TShemObject* o, size_t i) {
        o->SetFlag(scheme::sfHighlighted, true);
        if (o == &start) startVisited = true;
        if (i < n) visited[i] = true;
        stack.push_back({o, 0});
    };
    size_t startIndex = n;
    for (size_t i = 0; i < n; ++i)
        if (list.Items[i].get() == &start) startIndex = i;
    mark(&start, startIndex);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= n) {
            stack.pop_back();
            continue;
        }
        const size_t i = f.next++;
        TShemObject* p = list.Items[i].get();
        TShemObject* o = f.object;
        if (p->IsConnectedTo(*o) && !visited[i] && !(p == &start && startVisited)) mark(p, i);
    }
}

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
            doc->setClientSize(640, 480);
            doc->SetOpened(true);
            ASSERT_TRUE(doc->Opened());
            ASSERT_EQ(doc->Objects.count(), 4000);
        }
        ASSERT_TRUE(sink.entries.empty());
        ASSERT_NE(indexed.Objects.index(), nullptr);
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
};

TEST_P(Index, HitTestGivesTheLiteralAnswer) {
    std::vector<Point> points;
    // Around every object's bounds, where the answers change, and at random places.
    for (size_t i = 0; i < plain.Objects.Items.size(); i += 3) {
        const Rect r = plain.Objects.Items[i]->rect();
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
        const int expected = literalIndexAt(plain.Objects, p);
        ASSERT_EQ(indexed.Objects.IndexAt(p), expected) << "at " << p.x << "," << p.y;
        hits += expected >= 0;
    }
    EXPECT_GT(hits, static_cast<int>(points.size()) / 4);  // the points do hit things
}

TEST_P(Index, WalkMarksWhatTheLiteralWalkMarks) {
    const std::vector<uint16_t> stored = flagsOf(plain.Objects);
    std::vector<size_t> starts = {gen.largestGroupStart, gen.typicalStart};
    for (size_t i = 1; i < stored.size(); i += 307) starts.push_back(i);
    for (const size_t s : starts) {
        SCOPED_TRACE("start " + std::to_string(s) + " " + plain.Objects.Items[s]->className());
        setFlags(indexed.Objects, stored);
        setFlags(plain.Objects, stored);
        indexed.Objects.HighlightConnected(*indexed.Objects.Items[s]);
        literalHighlightConnected(plain.Objects, *plain.Objects.Items[s]);
        ASSERT_EQ(flagsOf(indexed.Objects), flagsOf(plain.Objects));
    }
    // The line's group reaches across the whole scheme, ends of blocks marked on the way.
    setFlags(indexed.Objects, stored);
    indexed.Objects.HighlightConnected(*indexed.Objects.Items[gen.largestGroupStart]);
    int lit = 0, ends = 0;
    for (const auto& o : indexed.Objects.Items) {
        lit += o->HasFlag(scheme::sfHighlighted);
        ends += o->HasFlag(scheme::sfEnd1) || o->HasFlag(scheme::sfEnd2);
    }
    EXPECT_GT(lit, 400);
    EXPECT_GT(ends, 100);
}

TEST_P(Index, WalkFromAnObjectOutsideTheList) {
    const std::vector<uint16_t> stored = flagsOf(plain.Objects);
    // A copy of a conductor of the line, and a block copied from the list: neither is in it.
    for (const size_t s : {gen.largestGroupStart, size_t{1}}) {
        auto a = stream::CreateCopyAs(*indexed.Objects.Items[s]);
        auto b = stream::CreateCopyAs(*plain.Objects.Items[s]);
        setFlags(indexed.Objects, stored);
        setFlags(plain.Objects, stored);
        indexed.Objects.HighlightConnected(*a);
        literalHighlightConnected(plain.Objects, *b);
        ASSERT_EQ(flagsOf(indexed.Objects), flagsOf(plain.Objects)) << s;
        EXPECT_EQ(a->flags, b->flags);
    }
}

TEST_P(Index, MovedObjectsAreFoundWhereTheyAre) {
    TShemList& list = indexed.Objects;
    const size_t i = gen.typicalStart;
    const Rect before = list.Items[i]->rect();
    const Point inside{(before.left + before.right) / 2, (before.top + before.bottom) / 2};
    const Point far{gen.extent.right + 5000, gen.extent.bottom + 5000};
    ASSERT_EQ(list.IndexAt(far), -1);
    Point old;
    list.Items[i]->MoveCenterTo(far, old);
    EXPECT_EQ(list.IndexAt(far), static_cast<int>(i));
    EXPECT_EQ(list.IndexAt(inside), literalIndexAt(list, inside));
    // Fields written directly need the index thrown away by hand.
    auto& line = static_cast<scheme::TShemLine&>(*list.Items[i]);
    line.P1 = line.P2 = {far.x + 900, far.y};
    list.InvalidateIndex();
    EXPECT_EQ(list.IndexAt({far.x + 900, far.y}), static_cast<int>(i));
    list.Shift(10, 0);
    EXPECT_EQ(list.IndexAt({far.x + 910, far.y}), static_cast<int>(i));
}

TEST_P(Index, StripRepaintDrawsWhatAWholeRepaintDraws) {
    // The strip repaint leaves out only objects that cannot reach the strip: the strip's pixels
    // equal those of painting every visible object with the same clip.
    const schemegen::View fit = schemegen::fitExtent(gen.extent, 640, 480);
    for (const uint16_t zoom : {fit.zoom, static_cast<uint16_t>(fit.zoom * 4), uint16_t{100}}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        indexed.SetZoom(zoom);
        indexed.SetShiftScreenX(fit.shiftX + (zoom == fit.zoom ? 0 : gen.extent.right / 3));
        indexed.SetShiftScreenY(fit.shiftY + (zoom == fit.zoom ? 0 : gen.extent.bottom / 3));
        for (const Rect strip : {Rect{600, 0, 640, 480}, Rect{0, 0, 40, 480}, Rect{0, 440, 640, 480}}) {
            QImage a(640, 480, QImage::Format_ARGB32_Premultiplied);
            QImage b(640, 480, QImage::Format_ARGB32_Premultiplied);
            for (QImage* img : {&a, &b}) {
                img->fill(Qt::black);
                QPainter p(img);
                p.setClipRect(QRect(strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top));
                platform::PainterDc stripDc(&p);
                if (img == &a)
                    indexed.Paint(stripDc, strip);
                else
                    indexed.Paint(stripDc);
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
            indexed.Paint(wholeDc);
        }
        QImage frame;
        for (const QRect strip : {QRect(600, 0, 40, 480), QRect(0, 0, 40, 480), QRect(0, 440, 640, 40),
                                  QRect(333, 5, 37, 471), QRect(3, 301, 611, 77)}) {
            QImage c(640, 480, QImage::Format_ARGB32_Premultiplied);
            c.fill(Qt::white);
            {
                QPainter p(&c);
                indexed.PaintArea(p, strip, Qt::black, frame);
            }
            ASSERT_TRUE(c.copy(strip) == whole.copy(strip)) << strip.x() << "," << strip.y();
            const QPoint outside = strip.x() > 0                   ? QPoint(strip.x() - 1, strip.y())
                                   : strip.right() + 1 < c.width() ? QPoint(strip.right() + 1, strip.y())
                                                                   : QPoint(strip.x(), strip.y() - 1);
            ASSERT_EQ(c.pixelColor(outside), QColor(Qt::white)) << "painted outside the strip";
        }
    }
}

TEST_P(Index, PictureInTwoPartsEqualsOnePainting) {
    // A whole repaint draws the upper and lower part on two threads; hatches, dashes, texts and
    // turned texts must come out exactly where one painting puts them, also at odd sizes.
    const schemegen::View fit = schemegen::fitExtent(gen.extent, 640, 480);
    struct Case {
        uint16_t zoom;
        int w, h;
    };
    const Case cases[] = {{fit.zoom, 640, 480}, {static_cast<uint16_t>(fit.zoom * 4), 641, 475}, {100, 300, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        indexed.setClientSize(c.w, c.h);
        indexed.SetZoom(c.zoom);
        indexed.SetShiftScreenX(fit.shiftX + (c.zoom == fit.zoom ? 0 : gen.extent.right / 3));
        indexed.SetShiftScreenY(fit.shiftY + (c.zoom == fit.zoom ? 0 : gen.extent.bottom / 3));
        QImage one(c.w, c.h, QImage::Format_ARGB32_Premultiplied);
        one.fill(Qt::white);
        {
            QPainter p(&one);
            platform::PainterDc oneDc(&p);
            indexed.Paint(oneDc);
        }
        QImage frame;
        for (int round = 0; round < 2; ++round) {  // the second with warm caches on both threads
            QImage two(c.w, c.h, QImage::Format_ARGB32_Premultiplied);
            two.fill(Qt::black);
            {
                QPainter p(&two);
                indexed.PaintArea(p, two.rect(), Qt::white, frame);
            }
            ASSERT_TRUE(one == two) << "round " << round;
        }
    }
    EXPECT_EQ(scheme::DC().CurDC, &dc) << "the context is left as it was";
}

// Large lists get their bounds worked out and their index built on a second thread while they load.
// What comes of it must be the index a finished list gets and the bounds and messages of a load on
// one thread, and a list that fails to load must fail as it does on one thread.
TEST_P(Index, IndexBuiltWhileLoadingIsTheIndexBuiltAfter) {
    indexed.PrepareDraw(dc);  // its fragments and font, as while it loaded
    dc.selectFont(scheme::DC().SchemeFont);   // block texts measure in it
    platform::Mapping zoomed = dc.mapping();  // and texts through the mapping of the last paint
    zoomed.windowExtX = zoomed.windowExtY = 100;
    zoomed.viewportExtX = zoomed.viewportExtY = 250;
    dc.setMapping(zoomed);
    int runs = 0;
    const scheme::TShemList::RunBeside twoThreads = [&runs](const std::function<void()>& beside,
                                                            const std::function<void()>& own) {
        ++runs;
        std::thread helper(beside);
        own();
        helper.join();
    };
    std::unique_ptr<TShemList> list;
    {
        scheme::TShemFileObjStream s(gen.schemePath, "");
        s.OpenRead();
        const scheme::TShemList::LoadHelperScope helper(twoThreads);
        list = s.ReadObjectAs<TShemList>();
    }
    ASSERT_EQ(runs, 1);
    const scheme::SpatialIndex* loaded = list->currentIndex();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(list->index(), loaded) << "the index from loading is taken as it is";
    scheme::SpatialIndex after(list->Items);
    ASSERT_EQ(loaded->size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const scheme::ObjectExtent& a = loaded->extent(i);
        const scheme::ObjectExtent& b = after.extent(i);
        ASSERT_TRUE(a.known == b.known && a.inkChars == b.inkChars && a.view == b.view && a.hit == b.hit &&
                    a.ink == b.ink && a.link == b.link)
            << "object " << i;
    }
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> x(gen.extent.left - 50, gen.extent.right + 50);
    std::uniform_int_distribution<int32_t> y(gen.extent.top - 50, gen.extent.bottom + 50);
    std::uniform_int_distribution<int32_t> size(0, (gen.extent.right - gen.extent.left) / 4);
    auto* mutableLoaded = list->index();
    std::vector<uint32_t> got, want;
    for (int k = 0; k < 300; ++k) {
        const Point p{x(rng), y(rng)};
        mutableLoaded->hitCandidates(p, got);
        after.hitCandidates(p, want);
        ASSERT_EQ(got, want);
        const Rect view{p.x, p.y, p.x + size(rng), p.y + size(rng)};
        mutableLoaded->visibleIn(view, got);
        after.visibleIn(view, want);
        ASSERT_EQ(got, want);
        mutableLoaded->linkCandidates(loaded->extent(static_cast<size_t>(k) * 13 % after.size()), got);
        after.linkCandidates(after.extent(static_cast<size_t>(k) * 13 % after.size()), want);
        ASSERT_EQ(got, want);
    }

    // The bounds the helper worked out (texts measured on its own context) are those of a load
    // on one thread.
    const auto plainly = [&](const std::vector<uint8_t>* bytes) {
        if (bytes) {
            stream::TacObjStream r;
            r.setBytes(*bytes);
            r.OpenRead();
            return r.ReadObjectAs<TShemList>();
        }
        scheme::TShemFileObjStream r(gen.schemePath, "");
        r.OpenRead();
        return r.ReadObjectAs<TShemList>();
    };
    const auto sameBounds = [](const TShemList& a, const TShemList& b) {
        ASSERT_EQ(a.Items.size(), b.Items.size());
        const scheme::SpatialIndex ea(a.Items);
        const scheme::SpatialIndex eb(b.Items);
        for (size_t i = 0; i < a.Items.size(); ++i) {
            ASSERT_EQ(a.Items[i]->rect(), b.Items[i]->rect()) << "object " << i;
            const scheme::ObjectExtent& p = ea.extent(i);
            const scheme::ObjectExtent& q = eb.extent(i);
            ASSERT_TRUE(p.known == q.known && p.view == q.view && p.hit == q.hit && p.ink == q.ink &&
                        p.link == q.link)
                << "object " << i;
        }
    };
    sameBounds(*list, *plainly(nullptr));

    // A helper that only starts once every object is loaded: this thread, ever further ahead of
    // it, works out the bounds of texts, arcs and curves itself from the third batch on, and the
    // helper the others. The bounds and the index are still those of one thread.
    {
        const scheme::TShemList::RunBeside late = [](const std::function<void()>& beside,
                                                     const std::function<void()>& own) {
            own();
            std::thread helper(beside);
            helper.join();
        };
        scheme::TShemFileObjStream s(gen.schemePath, "");
        s.OpenRead();
        const scheme::TShemList::LoadHelperScope helper(late);
        const auto lateList = s.ReadObjectAs<TShemList>();
        ASSERT_NE(lateList->currentIndex(), nullptr);
        sameBounds(*lateList, *plainly(nullptr));
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_EQ(lateList->currentIndex()->extent(i).ink, after.extent(i).ink) << "object " << i;
    }

    // Blocks whose fragment is missing report it while they load, in list order, helped or not.
    {
        scheme::TShemList missing;
        int changed = 0;
        for (const auto& o : list->Items) {
            auto copy = stream::CreateCopyAs(*o);
            if (auto* b = dynamic_cast<blocks::TBlock*>(copy.get()); b && ++changed % 7 == 0)
                b->FragmentNo = 400 + changed % 50;
            missing.Items.push_back(std::move(copy));
        }
        stream::TacObjStream w;
        w.OpenWrite();
        w.WriteObject(&missing);
        w.Close();
        const std::vector<uint8_t> bytes = w.bytes();
        platform::CollectingNoticeSink plainNotes;
        std::unique_ptr<TShemList> alone;
        {
            const platform::NoticeSinkScope to(plainNotes);
            alone = plainly(&bytes);
        }
        platform::CollectingNoticeSink helpedNotes;
        std::unique_ptr<TShemList> helped;
        {
            const platform::NoticeSinkScope to(helpedNotes);
            stream::TacObjStream r;
            r.setBytes(bytes);
            r.OpenRead();
            const scheme::TShemList::LoadHelperScope helper(twoThreads);
            helped = r.ReadObjectAs<TShemList>();
        }
        EXPECT_GT(plainNotes.entries.size(), 100u);
        EXPECT_EQ(helpedNotes.texts(), plainNotes.texts());
        sameBounds(*helped, *alone);
    }

    // The list broken at its first object, far into it, and at its last: one error, the same as
    // without a helper, and nobody left waiting.
    std::vector<std::vector<uint8_t>> brokenLists;
    for (const size_t at : {size_t{0}, size_t{2000}, size_t{2600}}) {
        scheme::TShemList broken;
        for (size_t i = 0; i < 2600; ++i) {
            if (i == at)
                broken.Items.push_back(std::make_unique<scheme::TShemBern>());  // no points: a format error
            broken.Items.push_back(stream::CreateCopyAs(*list->Items[i]));
        }
        if (at == 2600) broken.Items.push_back(std::make_unique<scheme::TShemBern>());
        stream::TacObjStream w;
        w.OpenWrite();
        w.WriteObject(&broken);
        w.Close();
        brokenLists.push_back(w.bytes());
    }
    for (const auto& bytes : brokenLists) {
        const auto load = [&bytes](bool helped, const scheme::TShemList::RunBeside& run) -> std::string {
            stream::TacObjStream r;
            r.setBytes(bytes);
            r.OpenRead();
            std::optional<scheme::TShemList::LoadHelperScope> helper;
            if (helped) helper.emplace(run);
            try {
                r.ReadObjectAs<TShemList>();
            } catch (const std::exception& e) {
                return e.what();
            }
            return "loaded";
        };
        runs = 0;
        const size_t blocks = scheme::objectheap::blocksInUse();
        const std::string plainError = load(false, twoThreads);
        EXPECT_NE(plainError, "loaded");
        EXPECT_EQ(load(true, twoThreads), plainError);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(scheme::objectheap::blocksInUse(), blocks);  // the objects loaded so far all gone
    }
}

// The grid laid out in two halves on two threads is the grid laid out at once: every query gives
// the same candidates, also for objects too large for the grid in either half.
TEST_P(Index, GridLaidOutInHalvesIsTheGridLaidOutAtOnce) {
    auto& items = indexed.Objects.Items;
    // Lines across the whole scheme: too large for the grid, on both sides of the halves' border.
    for (const size_t at : {size_t{10}, items.size() / 2 - 1, items.size() / 2, items.size() - 1})
        items.insert(
            items.begin() + static_cast<std::ptrdiff_t>(at),
            fixtures::line({gen.extent.left, gen.extent.top}, {gen.extent.right, gen.extent.bottom}));
    indexed.Objects.InvalidateIndex();
    scheme::SpatialIndex once(items);
    scheme::SpatialIndex halves(items.size());
    for (const auto& o : items) halves.add(*o);
    ASSERT_TRUE(halves.beginLayOut(2));
    std::thread other([&] { halves.countPart(0); });
    halves.countPart(1);
    other.join();
    halves.placeParts();
    other = std::thread([&] { halves.placePart(1); });
    halves.placePart(0);
    other.join();
    halves.endLayOut();
    halves.bind(items);

    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> x(gen.extent.left - 50, gen.extent.right + 50);
    std::uniform_int_distribution<int32_t> y(gen.extent.top - 50, gen.extent.bottom + 50);
    std::uniform_int_distribution<int32_t> size(0, (gen.extent.right - gen.extent.left) / 8);
    std::vector<uint32_t> got, want;
    for (int k = 0; k < 500; ++k) {
        const Point p{x(rng), y(rng)};
        halves.hitCandidates(p, got);
        once.hitCandidates(p, want);
        ASSERT_EQ(got, want);
        const Rect view{p.x, p.y, p.x + size(rng), p.y + size(rng)};
        halves.visibleIn(view, got);
        once.visibleIn(view, want);
        ASSERT_EQ(got, want);
        const size_t i = static_cast<size_t>(k) * 17 % items.size();
        halves.linkCandidates(once.extent(i), got);
        once.linkCandidates(once.extent(i), want);
        ASSERT_EQ(got, want);
    }
}

// While a scheme loads, its blocks' bounds are worked out on both threads, each asking the same
// fragments for their turned bounds: every answer is the one a fragment gives with nothing kept.
TEST_P(Index, FragmentsAskedFromTwoThreadsAtOnceAnswerAsAlone) {
    if (GetParam() != schemegen::Layout::Dense) GTEST_SKIP() << "one scheme's fragments are enough";
    indexed.PrepareDraw(dc);
    const blocks::FragmentTable& table = indexed.Fragments;
    std::vector<const blocks::TFragment*> fragments;
    for (int n = 1; n <= blocks::kFragmentSlots; ++n)
        if (const blocks::TFragment* f = table.get(n)) fragments.push_back(f);
    ASSERT_GE(fragments.size(), 10U);
    std::vector<Rect> alone;  // asked outside any scope: nothing is kept
    for (const auto* f : fragments)
        for (int r = 0; r < 12; ++r) alone.push_back(f->TurnedBounds(r));
    // The other thread measures fragment texts on a context of its own, as the paint helper does.
    const std::unique_ptr<platform::Dc> twin = dc.measuringTwin();
    const scheme::DrawContext context = scheme::DC();
    for (int round = 0; round < 20; ++round) {
        const blocks::FragmentBoundsScope keep;  // a fresh scope: every slot is claimed again
        std::vector<Rect> here, beside;
        const auto ask = [&](std::vector<Rect>& got, bool backwards) {
            for (size_t k = 0; k < fragments.size(); ++k) {
                const auto* f = fragments[backwards ? fragments.size() - 1 - k : k];
                for (int r = 0; r < 12; ++r) got.push_back(f->TurnedBounds(r));
            }
            if (backwards) {
                // Back in the order the first thread asked.
                std::vector<Rect> ordered;
                for (size_t k = fragments.size(); k-- > 0;)
                    ordered.insert(ordered.end(), got.begin() + static_cast<std::ptrdiff_t>(12 * k),
                                   got.begin() + static_cast<std::ptrdiff_t>(12 * k + 12));
                got = ordered;
            }
        };
        std::thread other([&] {
            scheme::DC() = context;
            scheme::DC().CurDC = twin.get();
            ask(beside, round % 2 == 1);
        });
        ask(here, false);
        other.join();
        ASSERT_EQ(here, alone) << "round " << round;
        ASSERT_EQ(beside, alone) << "round " << round;
        // Asked again, the kept answers are the same.
        std::vector<Rect> again;
        ask(again, false);
        ASSERT_EQ(again, alone) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Index, ::testing::Values(schemegen::Layout::Dense, schemegen::Layout::Sparse),
                         [](const auto& p) { return p.param == schemegen::Layout::Dense ? "Dense" : "Sparse"; });

}  // namespace
