#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <numbers>
#include <regex>

#include "platform/notice.h"
#include "platform/painterdc.h"
#include "support/fixtures.h"
#include "support/recordingdc.h"
#include "view/printlayout.h"

using platform::Point;
using platform::Rect;
using view::PrinterGeometry;
using view::PrintLayout;

namespace {

// A 600-dpi printer on a 96-dpi screen whose page is 400 x 300 scheme units at print zoom 100.
constexpr PrinterGeometry kPrinter{2500, 1875, 600};

// Writes down what the print loop asks of a printer; each page's mapping names the page drawn.
class RecordingSink : public view::PageSink {
public:
    bool beginDocument(const std::string& title) override {
        events.push_back("begin " + title);
        return canBegin;
    }
    void newPage() override { events.push_back("newPage"); }
    platform::Dc& dc() override {
        printingSeen = printingSeen && scheme::DC().Printing;
        return rec;
    }
    void endDocument() override { events.push_back("end"); }
    void abortDocument() override { events.push_back("abort"); }

    // The window origins of the page mappings, in order.
    [[nodiscard]] std::vector<Point> pageOrigins() const {
        std::vector<Point> out;
        static const std::regex kMapping(R"(mapping 100 100 \d+ \d+ (-?\d+) (-?\d+) 0 0)");
        for (const auto& c : rec.calls) {
            std::smatch m;
            if (std::regex_match(c, m, kMapping)) out.push_back({std::stoi(m[1]), std::stoi(m[2])});
        }
        return out;
    }

    platform::RecordingDc rec;
    std::vector<std::string> events;
    bool canBegin = true;
    bool printingSeen = true;
};

class Counter : public view::PrintObserver {
public:
    void pageStarting(int n) override { counts.push_back(n); }
    void pageDone() override {
        if (onDone) onDone();
    }
    std::vector<int> counts;
    std::function<void()> onDone;
};

class Layout : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures::registerClasses(); }

    // A layout over a scheme extent set directly, the grid laid out at the zoom.
    static PrintLayout over(Rect extent, int32_t zoom = 100, PrinterGeometry printer = kPrinter) {
        PrintLayout l(printer, 96);
        l.ShemRect = extent;
        EXPECT_TRUE(l.SetPrintZoom(zoom));
        return l;
    }

    platform::CollectingNoticeSink sink;
    platform::NoticeSinkScope scope{sink};
    scheme::DrawScope drawScope;
};

}  // namespace

TEST_F(Layout, PrinterScaleAndPageGrid) {
    struct Case {
        Rect extent;
        int32_t zoom;
        int32_t scale;
        int32_t pagesX;
        int32_t pagesY;
        Rect grid;
    };
    const Case cases[] = {
        {{0, 0, 1000, 200}, 100, 625, 3, 1, {0, 0, 1200, 300}},
        {{0, 0, 800, 300}, 100, 625, 3, 2, {0, 0, 1200, 600}},  // an exact multiple gets one page more
        {{0, 0, 799, 299}, 100, 625, 2, 1, {0, 0, 800, 300}},
        {{-50, 20, 350, 20}, 100, 625, 2, 1, {-50, 20, 750, 320}},
        {{0, 0, 0, 0}, 100, 625, 1, 1, {0, 0, 400, 300}},
        {{0, 0, 1000, 200}, 200, 1250, 6, 2, {0, 0, 1200, 300}},
        {{0, 0, 1000, 200}, 50, 312, 2, 1, {0, 0, 1602, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.extent.right - c.extent.left << " zoom " << c.zoom);
        const PrintLayout l = over(c.extent, c.zoom);
        EXPECT_EQ(l.PrinterScale, c.scale);
        EXPECT_EQ(l.PagesX, c.pagesX);
        EXPECT_EQ(l.PagesY, c.pagesY);
        EXPECT_EQ(l.GridRect, c.grid);
        EXPECT_EQ(l.CountPages(), c.pagesX * c.pagesY);
    }
    const PrintLayout l = over({0, 0, 1000, 200});
    EXPECT_EQ(l.PageW(), 400);
    EXPECT_EQ(l.PageH(), 300);
    EXPECT_EQ(l.PageRect({2, 0}), (Rect{800, 0, 1200, 300}));
    EXPECT_EQ(l.pageMapping({2, 0}), platform::Mapping::zoomShift(625, 800, 0));
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(Layout, RefusedZoomsChangeNothing) {
    struct Case {
        const char* what;
        Rect extent;
        PrinterGeometry printer;
        int32_t zoom;
        const char* message;
    };
    const Case cases[] = {
        // 400 units a page: 500 columns take up to 199999 units.
        {"501 columns", {0, 0, 200000, 10}, kPrinter, 100,
         "Масштаб печати 100% не допускается: схема не помещается на 500 x 50 страниц. Уменьшите масштаб"},
        {"51 rows", {0, 0, 10, 15000}, kPrinter, 100,
         "Масштаб печати 100% не допускается: схема не помещается на 500 x 50 страниц. Уменьшите масштаб"},
        {"scale 0", {0, 0, 10, 10}, {600, 800, 72}, 1, "Масштаб печати 1% слишком мал для этого принтера. Увеличьте масштаб"},
        {"page under one unit", {0, 0, 10, 10}, {2, 2, 600}, 1000,
         "Масштаб печати 1000% не допускается: схема не помещается на 500 x 50 страниц. Уменьшите масштаб"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink.entries.clear();
        PrintLayout l(c.printer, 96);
        l.ShemRect = {0, 0, 10, 10};
        ASSERT_TRUE(l.SetPrintZoom(c.zoom == 1 ? 100 : 10));
        l.SetPageEnabled({0, 0}, false);
        const Rect grid = l.GridRect;
        const int32_t zoom = l.PrintZoom;
        l.ShemRect = c.extent;
        EXPECT_FALSE(l.SetPrintZoom(c.zoom));
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(l.GridRect, grid);
        EXPECT_EQ(l.PrintZoom, zoom);
        EXPECT_FALSE(l.pageEnabled({0, 0}));  // the pages were not reset either
    }
    // The largest grids still accepted.
    EXPECT_EQ(over({0, 0, 199999, 10}).PagesX, 500);
    EXPECT_EQ(over({0, 0, 10, 14999}).PagesY, 50);
}

TEST_F(Layout, SetListFitsThePreviewAndFallsBackToAZoomThatFits) {
    scheme::TShemList list;
    list.Items.push_back(fixtures::rect({0, 0}, {1000, 500}));
    PrintLayout l(kPrinter, 96);
    l.SetList(&list, 500, 500);
    EXPECT_EQ(l.ShemRect, (Rect{0, 0, 1000, 500}));
    EXPECT_EQ(l.PreviewZoom, 50);
    EXPECT_EQ(l.PrintZoom, 100);
    EXPECT_EQ(l.PagesX, 3);
    EXPECT_EQ(l.previewMapping().toLogical({250, 100}), (Point{500, 200}));

    // Far larger than the preview: the preview zoom stays at least 1.
    // Too tall for 50 rows at 100 %: said once, then laid out at the largest zoom that fits.
    scheme::TShemList tall;
    tall.Items.push_back(fixtures::rect({0, 0}, {10, 30000}));
    l.SetList(&tall, 100, 100);
    EXPECT_EQ(l.PreviewZoom, 1);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(l.PrintZoom, 49);
    EXPECT_LE(l.PagesY, view::kMaxPagesY);
}

TEST_F(Layout, PagesSwitchOffAndOnAndOnlyEnabledOnesBecomeCurrent) {
    PrintLayout l = over({0, 0, 1000, 400});  // 3 x 2
    EXPECT_EQ(l.CountPages(), 6);
    l.SetPageEnabled({1, 1}, false);
    EXPECT_EQ(l.CountPages(), 5);
    EXPECT_FALSE(l.SelectPage({1, 1}));
    EXPECT_EQ(l.CurPage, (Point{0, 0}));
    EXPECT_TRUE(l.SelectPage({2, 1}));
    EXPECT_FALSE(l.SelectPage({3, 0}));
    EXPECT_FALSE(l.SelectPage({-1, 0}));
    EXPECT_EQ(l.CurPage, (Point{2, 1}));
    l.SetPageEnabled({1, 1}, true);
    EXPECT_EQ(l.CountPages(), 6);
    // Pages beyond the grid do not count, whatever their flag.
    l.SetPageEnabled({7, 7}, false);
    EXPECT_EQ(l.CountPages(), 6);

    EXPECT_EQ(l.PageAt({450, 350}), (Point{1, 1}));
    EXPECT_EQ(l.PageAt({1300, 10}), (Point{3, 0}));

    // A new zoom enables every page again; a current page the smaller grid lacks goes back to (0, 0).
    l.SetPageEnabled({0, 0}, false);
    ASSERT_TRUE(l.SetPrintZoom(50));
    EXPECT_EQ(l.PagesX, 2);
    EXPECT_EQ(l.PagesY, 1);
    EXPECT_EQ(l.CountPages(), 2);
    EXPECT_EQ(l.CurPage, (Point{0, 0}));
}

TEST_F(Layout, AutoPlanSwitchesOffPagesWithoutVisibleObjects) {
    scheme::TShemList list;
    list.Items.push_back(fixtures::rect({10, 10}, {300, 500}));  // column 0, rows 0 and 1
    list.Items.push_back(fixtures::rect({900, 10}, {1000, 20}));  // column 2, row 0
    auto hidden = fixtures::rect({450, 350}, {500, 400});  // column 1, row 1, but hidden
    hidden->SetFlag(scheme::sfHidden, true);
    list.Items.push_back(std::move(hidden));
    PrintLayout l(kPrinter, 96);
    l.SetList(&list, 500, 500);
    ASSERT_EQ(l.PagesX, 3);
    ASSERT_EQ(l.PagesY, 2);
    scheme::DC().ViewRect = {1, 2, 3, 4};
    l.AutoPlan();
    const bool expected[3][2] = {{true, true}, {false, false}, {true, false}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) EXPECT_EQ(l.pageEnabled({c, r}), expected[c][r]) << c << "," << r;
    EXPECT_EQ(l.CountPages(), 3);
    EXPECT_EQ(scheme::DC().ViewRect, (Rect{1, 2, 3, 4}));
}

// An arc is printed on every page that holds a part of it, also where it runs through angle 0 or
// lies on the ellipse of a box that is not square, and on no other page.
TEST_F(Layout, ArcsPrintOnThePagesThatHoldThem) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        const char* name;
        Point p1, p2;
        double start, end;
        std::vector<Point> pages;
    };
    // Pages of 400 x 300 units from (0, 0).
    const Case cases[] = {
        // The right half of a circle around (400, 150) lies on the second page of the first row.
        {"right half through 0", {300, 50}, {500, 250}, 3 * pi / 2, pi / 2, {{1, 0}}},
        {"left half", {300, 50}, {500, 250}, pi / 2, 3 * pi / 2, {{0, 0}}},
        // The top of a tall ellipse reaches the first row; the circle of half its width does not.
        {"tall box", {100, 250}, {160, 650}, pi / 4, 3 * pi / 4, {{0, 0}, {0, 1}}},
        // The end ray at 45 degrees meets a flat ellipse near its top, on the second column.
        {"wide box", {0, 100}, {1200, 160}, 0, pi / 4, {{1, 0}, {2, 0}}},
        {"whole ellipse", {350, 250}, {450, 350}, 1, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scheme::TShemList list;
        auto anchor = fixtures::rect({0, 0}, {10, 10});  // the grid starts at (0, 0)
        anchor->SetFlag(scheme::sfHidden, true);
        list.Items.push_back(std::move(anchor));
        auto arc = std::make_unique<scheme::TShemArc>();
        arc->P1 = c.p1;
        arc->P2 = c.p2;
        arc->StartAngle = c.start;
        arc->EndAngle = c.end;
        arc->CalcBounds();
        list.Items.push_back(std::move(arc));
        PrintLayout l(kPrinter, 96);
        l.SetList(&list, 500, 500);
        ASSERT_EQ(l.GridRect.left, 0);
        ASSERT_EQ(l.GridRect.top, 0);
        l.AutoPlan();
        std::vector<Point> enabled;
        for (int col = 0; col < l.PagesX; ++col)
            for (int row = 0; row < l.PagesY; ++row)
                if (l.pageEnabled({col, row})) enabled.push_back({col, row});
        EXPECT_EQ(enabled, c.pages);

        // Each page printed draws the arc.
        RecordingSink out;
        ASSERT_EQ(l.PrintAllPages(out), static_cast<int>(c.pages.size()));
        int arcs = 0;
        for (const auto& call : out.rec.calls) arcs += call.rfind("arc ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(arcs, static_cast<int>(c.pages.size()));
    }
}

TEST_F(Layout, PrintAllPagesGoesColumnByColumnAndSkipsSwitchedOffPages) {
    scheme::TShemList list;
    list.Items.push_back(fixtures::rect({0, 0}, {790, 590}));
    PrintLayout l(kPrinter, 96);
    l.SetList(&list, 500, 500);
    ASSERT_EQ(l.PagesX, 2);
    ASSERT_EQ(l.PagesY, 2);
    l.SetPageEnabled({1, 1}, false);
    RecordingSink out;
    Counter counter;
    EXPECT_EQ(l.PrintAllPages(out, &counter), 3);
    EXPECT_EQ(out.pageOrigins(), (std::vector<Point>{{0, 0}, {0, 300}, {400, 0}}));
    EXPECT_EQ(out.events, (std::vector<std::string>{"begin RTY", "newPage", "newPage", "end"}));
    EXPECT_EQ(counter.counts, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(out.printingSeen);
    EXPECT_FALSE(scheme::DC().Printing);
    EXPECT_EQ(scheme::DC().CurDC, nullptr);  // nothing keeps pointing at the printer

    // The current page alone, without Printing.
    ASSERT_TRUE(l.SelectPage({1, 0}));
    RecordingSink one;
    EXPECT_TRUE(l.PrintPage(one));
    EXPECT_EQ(one.pageOrigins(), (std::vector<Point>{{400, 0}}));
    EXPECT_EQ(one.events, (std::vector<std::string>{"begin RTY", "end"}));
    EXPECT_FALSE(one.printingSeen);
}

TEST_F(Layout, AbortStopsBeforeTheNextPageAndClearsPrinting) {
    scheme::TShemList list;
    list.Items.push_back(fixtures::rect({0, 0}, {790, 590}));
    PrintLayout l(kPrinter, 96);
    l.SetList(&list, 500, 500);
    RecordingSink out;
    Counter counter;
    counter.onDone = [&] { l.PrintContinue = 0; };
    EXPECT_EQ(l.PrintAllPages(out, &counter), 1);
    EXPECT_EQ(out.events, (std::vector<std::string>{"begin RTY", "abort"}));
    EXPECT_FALSE(scheme::DC().Printing);

    // A printer that cannot start, and a grid with every page off, print nothing.
    RecordingSink refusing;
    refusing.canBegin = false;
    EXPECT_EQ(l.PrintAllPages(refusing), -1);
    EXPECT_FALSE(scheme::DC().Printing);
    for (int c = 0; c < l.PagesX; ++c)
        for (int r = 0; r < l.PagesY; ++r) l.SetPageEnabled({c, r}, false);
    RecordingSink none;
    EXPECT_EQ(l.PrintAllPages(none), 0);
    EXPECT_TRUE(none.events.empty());
}

TEST_F(Layout, PrintsEveryEnabledPageIntoAPdf) {
    scheme::TShemList list;
    list.Items.push_back(fixtures::line({0, 0}, {1000, 500}, 0x0000FF, 3));
    fixtures::TempDir dir;
    const QString path = QString::fromStdString(dir.file("pages.pdf"));
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    PrintLayout l({pdf.width(), pdf.height(), pdf.logicalDpiX()}, 96);
    l.SetList(&list, 500, 500);
    ASSERT_EQ(l.PrinterScale, 625);
    ASSERT_EQ(l.PageW(), 793);  // 4960 pixels of A4 at 600 dpi
    ASSERT_EQ(l.PagesX, 2);
    ASSERT_EQ(l.PagesY, 1);
    view::PaintDeviceSink out(&pdf);
    EXPECT_EQ(l.PrintAllPages(out), 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString bytes = QString::fromLatin1(file.readAll());
    EXPECT_EQ(bytes.count(QRegularExpression("/Type\\s*/Page[^s]")), 2);
}

TEST_F(Layout, PreviewHatchesSwitchedOffPagesAndInvertsTheCurrentOne) {
    scheme::TShemList list;
    list.Items.push_back(fixtures::rect({0, 0}, {790, 290}));
    PrintLayout l(kPrinter, 96);
    l.SetList(&list, 200, 200);  // preview zoom 25: a page is 100 x 75 pixels
    ASSERT_EQ(l.PreviewZoom, 25);
    ASSERT_EQ(l.PagesX, 2);
    l.SetPageEnabled({1, 0}, false);
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        platform::PainterDc dc(&painter);
        l.PaintPreview(dc, 200, 200, platform::kWhite);
    }
    const auto count = [&](int x0, int y0, int x1, int y1, QRgb colour) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
        return n;
    };
    // The current page (0, 0) is inverted: white paper shows black.
    EXPECT_GT(count(5, 5, 95, 70, qRgb(0, 0, 0)), 90 * 65 * 9 / 10);
    // The switched-off page is hatched: yellow XOR white is blue, on white paper.
    const int blue = count(105, 5, 195, 70, qRgb(0, 0, 255));
    EXPECT_GT(blue, 200);
    EXPECT_LT(blue, 90 * 65 / 2);
    // The red grid: the line between the columns, and the grid's bottom edge.
    EXPECT_EQ(image.pixel(100, 40) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(image.pixel(150, 75) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    // Below the grid nothing is drawn.
    EXPECT_EQ(count(0, 80, 200, 200, qRgb(255, 255, 255)), 200 * 120);
    EXPECT_EQ(scheme::DC().CurDC, nullptr);
}
