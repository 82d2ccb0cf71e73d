// The operator's tools that need no window: find, the traced network, zoom steps and pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>

#include "blocks/kinds.h"
#include "platform/codec.h"
#include "platform/notice.h"
#include "platform/painterdc.h"
#include "platform/safefile.h"
#include "scheme/shapes.h"
#include "support/fixtures.h"
#include "view/export.h"
#include "view/find.h"
#include "view/shemdocument.h"
#include "view/shemview.h"

using platform::Point;
using platform::Rect;

namespace {

// Converts the UTF-8 literal to code page 1251 for the stored Text, so find has to match a QString
// query against the converted bytes, Cyrillic case included.
std::unique_ptr<scheme::TShemText> text(const char* utf8, Rect bounds) {
    auto t = std::make_unique<scheme::TShemText>();
    t->Text = platform::utf8ToCp1251(utf8);
    t->Bounds = bounds;
    return t;
}

// Sets the three fields find looks at on a block besides a text's Text: label, equipment code and
// number; the cases below reach each one and check the field name the first match reports.
std::unique_ptr<blocks::TBlockManual> device(const char* labelUtf8, int32_t code, int32_t number,
                                             Rect bounds) {
    auto b = std::make_unique<blocks::TBlockManual>();
    b->Label = platform::utf8ToCp1251(labelUtf8);
    b->EqCode = code;
    b->EqNum = number;
    b->Bounds = bounds;
    return b;
}

// Keeps only the list indexes, in the order find returns them, so a whole result compares in one
// EXPECT_EQ.
std::vector<int> indexes(const std::vector<view::FindMatch>& matches) {
    std::vector<int> out;
    for (const auto& m : matches) out.push_back(m.index);
    return out;
}

}  // namespace

TEST(Find, MatchesLabelsTextsNumbersAndCodesWithoutRegardToCase) {
    scheme::TShemList list;
    // Object 4 also contains the sought word, so a case that finds only 0 shows hidden objects are
    // skipped; the line at 2 has no text and is never found.
    list.Items.push_back(text("Живлення Т1", {0, 0, 100, 20}));                   // 0
    list.Items.push_back(device("Роз'єднувач QS12", 801, 7, {0, 100, 40, 140}));  // 1
    list.Items.push_back(fixtures::line({0, 0}, {500, 0}));                       // 2
    list.Items.push_back(device("ЯКІР", 12, 3, {0, 200, 40, 240}));               // 3
    auto hidden = text("живлення прихований", {0, 300, 100, 320});
    hidden->SetFlag(scheme::sfHidden, true);
    list.Items.push_back(std::move(hidden));  // 4
    struct Case {
        const char* sought;
        std::vector<int> found;
        const char* field;  ///< of the first
    };
    const Case cases[] = {
        {"живлення", {0}, "Text"},        // Cyrillic, lower case against mixed; the hidden text stays out
        {"ЖИВЛЕННЯ", {0}, "Text"},        // upper case
        {"  ЖиВлЕнНя т1 ", {0}, "Text"},  // spaces round it do not count
        {"qs12", {1}, "Label"},           // Latin inside a Cyrillic label
        {"якір", {3}, "Label"},
        {"12", {1, 3}, "Label"},  // in a label, and a code equal to it
        {"7", {1}, "EqNum"},      // a number matches whole ...
        {"80", {}, ""},           // ... and so does a code: 801 is not 80
        {"801", {1}, "EqCode"},
        {"", {}, ""},
        {"   ", {}, ""},
        {"нічого", {}, ""},
    };
    // The index list must equal `found` in order; the field is checked only on a non-empty result,
    // since m[0] would not exist otherwise.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sought);
        const auto m = view::findInScheme(list, QString::fromUtf8(c.sought));
        EXPECT_EQ(indexes(m), c.found);
        if (!m.empty()) {
            EXPECT_EQ(m[0].field, c.field);
        }
    }
    // "12" hits object 1 through its label and object 3 through its code, so the second match's
    // text is the code written as digits, while the first carries the label and the block's
    // bounds.
    const auto m = view::findInScheme(list, QStringLiteral("12"));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, QString::fromUtf8("Роз'єднувач QS12"));
    EXPECT_EQ(m[0].rect, (Rect{0, 100, 40, 140}));
    EXPECT_EQ(m[1].text, "12");
}

// Objects 2 and 4 share one rectangle, and 2 before 4 in the result shows that ties keep the list
// order; 3 leads because its top 0 is above the others' 10.
TEST(Find, MatchesComeTopToBottomThenLeftToRightWhateverTheListOrder) {
    scheme::TShemList list;
    list.Items.push_back(text("A right", {300, 10, 400, 30}));  // 0: first row, right
    list.Items.push_back(text("a below", {0, 50, 100, 70}));    // 1: second row
    list.Items.push_back(text("A left", {10, 10, 100, 30}));    // 2: first row, left
    list.Items.push_back(text("a top", {500, 0, 600, 20}));     // 3: highest, far right
    list.Items.push_back(text("a twin", {10, 10, 100, 30}));    // 4: same place as 2, later in the list
    EXPECT_EQ(indexes(view::findInScheme(list, QStringLiteral("a"))), (std::vector<int>{3, 2, 4, 0, 1}));
}

TEST(Find, CursorStepsBothWaysAndWraps) {
    view::FindCursor c;
    // An empty cursor gives null on a step and counts "0 з 0".
    EXPECT_EQ(c.step(true), nullptr);
    EXPECT_EQ(c.countText(), QString::fromUtf8("0 з 0"));
    std::vector<view::FindMatch> three(3);
    for (int i = 0; i < 3; ++i) three[static_cast<size_t>(i)].index = 10 + i;
    struct Step {
        bool forward;
        int index;
        const char* count;
    };
    // Three forward steps give 10, 11, 12; the fourth wraps to 10; a backward step from there
    // wraps to 12, then 11; the count follows the position, counted from one.
    const Step fromStart[] = {{true, 10, "1 з 3"}, {true, 11, "2 з 3"},  {true, 12, "3 з 3"},
                              {true, 10, "1 з 3"}, {false, 12, "3 з 3"}, {false, 11, "2 з 3"}};
    c.reset(three);
    EXPECT_EQ(c.countText(), QString::fromUtf8("0 з 3"));
    for (const auto& s : fromStart) {
        ASSERT_NE(c.step(s.forward), nullptr);
        EXPECT_EQ(c.current()->index, s.index);
        EXPECT_EQ(c.countText(), QString::fromUtf8(s.count));
    }
    // reset puts the cursor back before the first match, so a backward step lands on the last one,
    // not on the one before the earlier position.
    c.reset(three);
    EXPECT_EQ(c.step(false)->index, 12);  // backwards from the start: the last
}

TEST(Trace, FindsTheConnectedNetworkAndLeavesEveryFlagAsItWas) {
    scheme::DrawScope drawScope;
    scheme::TShemList list;
    list.Items.push_back(fixtures::line({0, 0}, {100, 0}));        // 0
    list.Items.push_back(fixtures::line({100, 0}, {100, 80}));     // 1: touches 0
    list.Items.push_back(fixtures::line({500, 500}, {600, 500}));  // 2: apart
    list.Items.push_back(fixtures::line({100, 80}, {300, 80}));    // 3: touches 1
    // Marks stored on objects 2 and 3 before tracing; after every case the flags must equal these,
    // whatever the trace does with them on the way.
    list.Items[2]->SetFlag(scheme::sfHighlighted, true);           // a stored mark elsewhere
    list.Items[3]->SetFlag(scheme::sfEnd1, true);
    std::vector<uint16_t> before;
    for (const auto& o : list.Items) before.push_back(o->flags);

    struct Case {
        int start;
        std::vector<int> traced;
    };
    // 0 and 3 reach each other through 1, which shares (100,0) with 0 and (100,80) with 3; 2
    // stands alone; -1 and 4 lie outside the four items and give an empty result.
    const Case cases[] = {{0, {0, 1, 3}}, {3, {0, 1, 3}}, {2, {2}}, {-1, {}}, {4, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(view::traceConnected(list, c.start), c.traced);
        std::vector<uint16_t> after;
        for (const auto& o : list.Items) after.push_back(o->flags);
        EXPECT_EQ(after, before);
    }
}

TEST(Zoom, StepsAreAboutAQuarterAndNeverStall) {
    struct Case {
        uint32_t zoom;
        int notches;
        uint16_t expected;
    };
    // 100 moves by a quarter either way, to 125 or 80; at 1 and 2 a step still changes the zoom by
    // one, 1 down stays 1, 10000 is the top, 0 up gives 2 as 1 up does, and 20000 down gives 8000,
    // the step down from 10000.
    const Case cases[] = {{100, 1, 125}, {100, -1, 80}, {1, 1, 2},        {2, -1, 1},
                          {1, -1, 1},    {3, 1, 4},     {9999, 1, 10000}, {10000, 1, 10000},
                          {100, 0, 100}, {0, 1, 2},     {20000, -1, 8000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " by " + std::to_string(c.notches));
        EXPECT_EQ(view::zoomStepped(c.zoom, c.notches), c.expected);
    }
    int steps = 0;
    // From 10 to 1000 is a factor of 100, about 21 steps of a quarter; the bound of 25 fails if
    // steps shrink and the loop creeps.
    for (uint32_t z = 10; z < 1000; z = view::zoomStepped(z, 1)) ++steps;
    EXPECT_LE(steps, 25);  // the buttons take 99
}

class ViewTools : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures::registerClasses(); }

    // Opens the scheme into doc, and shows it in a 400 x 300 view as a panel would.
    void open() {
        fixtures::SchemeSpec spec;
        spec.objects.push_back(fixtures::line({0, 0}, {1000, 0}, 0xFFFFFF, 3));
        spec.objects.push_back(fixtures::line({0, 0}, {0, 600}, 0x00FFFF, 3));
        spec.objects.push_back(fixtures::line({1000, 600}, {0, 600}, 0xFF00FF, 3));
        const std::string path = dir.file("ss1.shm");
        fixtures::writeScheme(path, spec);
        doc.SetShemFileName(path);
        doc.SetOpened(true);
        ASSERT_TRUE(doc.Opened());
        shown.applyHeaderZoom(doc.header().zoom());
        shown.setClientSize(400, 300);
    }

    view::ShemDocument doc;
    view::ShemView shown;

    fixtures::TempDir dir;
    platform::CollectingNoticeSink sink;
    platform::NoticeSinkScope scope{sink};
    scheme::DrawScope drawScope;
};

TEST_F(ViewTools, ZoomAroundAPixelKeepsTheSchemePointUnderIt) {
    open();
    // A shift off zero makes the scheme point under a pixel depend on shift and zoom together.
    shown.SetShiftScreenX(-37);
    shown.SetShiftScreenY(55);
    const Point pixels[] = {{0, 0}, {399, 299}, {123, 45}, {200, 150}};
    const uint32_t zooms[] = {10000, 1, 125, 37, 100};
    for (const Point at : pixels) {
        for (const uint32_t z : zooms) {
            SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y) + " to " + std::to_string(z));
            const Point before = shown.viewport().toScheme(at);
            shown.zoomAround(z, at);
            EXPECT_EQ(shown.Zoom(), z);
            const Point after = shown.viewport().toScheme(at);
            // Within the scheme units one pixel covers at the coarser of the two zooms.
            const int32_t slack = 100 / static_cast<int32_t>(z) + 1;
            // At zoom 37 the slack is 100 / 37 + 1 = 3 units, at zoom 1 it is 101 and at 10000 it
            // is 1.
            EXPECT_LE(std::abs(after.x - before.x), slack);
            EXPECT_LE(std::abs(after.y - before.y), slack);
        }
    }
}

TEST_F(ViewTools, PicturesLeaveOutTheOverlayAndTheDocumentsView) {
    open();
    shown.SetZoom(50);
    const view::Viewport own = shown.viewport();
    const std::string plain = dir.file("plain.png");
    // The first picture is written before the overlay is set, the second after; equal files show
    // writePicture draws the document alone.
    ASSERT_TRUE(view::writePicture(doc, shown.viewport(), plain));
    shown.Overlay.traced = {0, 1, 2};
    shown.Overlay.mark = Rect{0, 0, 100, 100};
    const std::string traced = dir.file("traced.png");
    ASSERT_TRUE(view::writePicture(doc, shown.viewport(), traced));
    EXPECT_EQ(QImage(QString::fromStdString(plain)), QImage(QString::fromStdString(traced)));

    // The panel's own painting shows both: the halo beside the traced top line, the mark's frame.
    QImage frame;
    QImage picture(400, 300, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&picture);
        shown.paintArea(doc, p, picture.rect(), Qt::black, frame);
    }
    // (500,0) is the middle of the top line; four pixels below it the panel's painting is not
    // black, while the written picture there has the panel background.
    const Point nearLine = shown.viewport().toScreen({500, 0});
    EXPECT_NE(picture.pixelColor(nearLine.x, nearLine.y + 4), QColor(Qt::black));
    EXPECT_EQ(QImage(QString::fromStdString(plain)).pixelColor(nearLine.x, nearLine.y + 4),
              platform::toQColor(view::kPanelBackground));

    // The whole scheme at the document's zoom; the document's own view stays as it was.
    Rect bounds;
    doc.objects().GetRect(bounds);
    // Sized to the scheme's bounds at the view's zoom; the 1000 x 600 area is small enough that 50
    // is kept.
    const view::Viewport whole = view::wholeAreaView(bounds, shown.Zoom());
    EXPECT_EQ(whole.zoom, 50);
    const std::string wholePng = dir.file("whole.png");
    ASSERT_TRUE(view::writePicture(doc, whole, wholePng));
    const QImage wholeImage(QString::fromStdString(wholePng));
    EXPECT_EQ(wholeImage.size(), QSize(whole.width, whole.height));
    // Both far corners of the scheme land on painted pixels, so the picture cuts off neither end.
    for (const Point corner : {Point{0, 0}, Point{1000, 600}}) {
        const Point px = whole.toScreen(corner);
        EXPECT_NE(wholeImage.pixelColor(px.x, px.y), platform::toQColor(view::kPanelBackground));
    }
    EXPECT_EQ(shown.viewport().zoom, own.zoom);
    EXPECT_EQ(shown.viewport().shiftX, own.shiftX);
    EXPECT_EQ(shown.viewport().width, own.width);

    struct Case {
        std::string path;
        bool written;
    };
    // SVG and PDF are written, the upper-case extension too; BMP gives no file, and a missing
    // folder fails; when WriteError is thrown `written` stays false and the message must hold the
    // path.
    const Case cases[] = {{dir.file("a.svg"), true},
                          {dir.file("a.PDF"), true},
                          {dir.file("a.bmp"), false},
                          {dir.file("no/such/folder/a.png"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        bool written = false;
        try {
            written = view::writePicture(doc, shown.viewport(), c.path);
        } catch (const platform::WriteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();  // names the file
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(std::filesystem::exists(c.path), c.written);
    }
}

TEST(WholeAreaView, KeepsTheZoomUnlessASideWouldPassTheLimit) {
    struct Case {
        Rect area;
        uint16_t zoom;
        int maxSide;
        uint16_t expectedZoom;
    };
    // The fourth case follows the third's rule: 1000 units at zoom 10000 would pass the limit, and
    // (8000 - 16) * 100 / 1000 = 798.4 truncates to 798.
    const Case cases[] = {
        {{0, 0, 1000, 500}, 100, 8000, 100},
        {{-500, -500, 500, 500}, 200, 8000, 200},
        {{0, 0, 100000, 1000}, 100, 8000, 7},  // (8000 - 16) * 100 / 100000
        {{0, 0, 1000, 1000}, 10000, 8000, 798},
        {{5, 5, 5, 5}, 100, 8000, 100},  // an empty area still makes a picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.area.right) + "@" + std::to_string(c.zoom));
        const view::Viewport v = view::wholeAreaView(c.area, c.zoom, c.maxSide);
        EXPECT_EQ(v.zoom, c.expectedZoom);
        EXPECT_LE(v.width, c.maxSide);
        EXPECT_LE(v.height, c.maxSide);
        // Even the empty area at (5,5) gets a picture at least one pixel wide.
        EXPECT_GE(v.width, 1);
        // The area's corners are inside the picture.
        const Point a = v.toScreen({c.area.left, c.area.top});
        const Point b = v.toScreen({c.area.right, c.area.bottom});
        // The far corner may map onto width or height itself, since right and bottom are the
        // area's outer edges.
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(b.x, v.width);
        EXPECT_LE(b.y, v.height);
    }
}
