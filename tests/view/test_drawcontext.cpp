// The drawing context is shared by every scheme on screen and on paper: what one drawing sets must
// not reach another, and a scheme's states come from its own file and version, not from the
// window drawn or activated last.
#include <gtest/gtest.h>

#include "blocks/equipmentstate.h"
#include "platform/notice.h"
#include "support/fixtures.h"
#include "support/recordingdc.h"
#include "view/printlayout.h"
#include "view/shemdocument.h"
#include "view/shemview.h"

namespace {

// A 600-dpi printer whose page is 400 x 300 scheme units at print zoom 100.
constexpr view::PrinterGeometry kPrinter{2500, 1875, 600};

class RecordingSink : public view::PageSink {
public:
    bool beginDocument(const std::string&) override { return true; }
    void newPage() override { rec.calls.emplace_back("newPage"); }
    platform::Dc& dc() override { return rec; }
    void endDocument() override {}
    void abortDocument() override {}
    platform::RecordingDc rec;
};

class PrintObserver : public view::PrintObserver {
public:
    void pageDone() override {
        if (onDone) onDone();
    }
    std::function<void()> onDone;
};

// The brush of every rectangle drawn: a state square is filled with its state's colour.
std::vector<std::string> squareBrushes(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    std::string brush;
    for (const auto& c : calls) {
        if (c.rfind("brush ", 0) == 0) brush = c;
        if (c.rfind("rectangle", 0) == 0) out.push_back(brush);
    }
    return out;
}

class DrawContext : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures::registerClasses(); }

    // A scheme at `name` of a long line (several pages) and a state block of code 150, number 1,
    // drawn with fragment 1 of the library `lib` in the same directory.
    std::string writeScheme(const std::string& name, const std::string& lib) {
        fixtures::SchemeSpec spec;
        spec.fragLibName = "C:\\SHEM\\" + lib;
        spec.objects.push_back(fixtures::line({0, 0}, {1500, 700}, 0x00FF00));
        auto b = fixtures::block<blocks::TBlockManual>(1, {100, 100});
        b->EqCode = 150;
        b->EqNum = 1;
        spec.objects.push_back(std::move(b));
        const std::string path = dir.file(name);
        fixtures::writeScheme(path, spec);
        return path;
    }
    void writeLibrary(const std::string& name, std::unique_ptr<blocks::TFragment> fragment) {
        fixtures::writeLibrary(dir.file(name), {{1, fragment.get()}});
    }
    // Loads as a panel does: on its canvas, which texts are measured on and blocks take their
    // fragments' bounds through.
    void open(view::ShemDocument& doc, const std::string& path) {
        scheme::DC().CurDC = &canvas;
        doc.SetShemFileName(path);
        doc.SetOpened(true);
        ASSERT_TRUE(doc.Opened()) << path;
    }
    // Paints as a 400 x 300 panel that opened the scheme shows it.
    static std::vector<std::string> screen(const view::ShemDocument& doc) {
        view::ShemView v;
        v.setClientSize(400, 300);
        v.applyHeaderZoom(doc.header().zoom());
        platform::RecordingDc dc;
        doc.paint(dc, v.viewport());
        return dc.calls;
    }

    fixtures::TempDir dir;
    platform::RecordingDc canvas;
    platform::CollectingNoticeSink sink;
    platform::NoticeSinkScope scope{sink};
    scheme::DrawScope drawScope;
};

// The state of code 150 is letter "S" position 50 on a sectioning scheme and letter "A" position
// 50 on a substation scheme ("p" eleven characters from the end of its path). The substation
// window, activated after the sectioning one, must not change what the sectioning scheme prints.
TEST_F(DrawContext, ColourPrintAfterTheSubstationWindow) {
    writeLibrary("frag.frg", fixtures::lineFragment({{{0, 0}, {40, 0}}, {{40, 0}, {40, 40}}}));
    const std::string sectioning = writeScheme("ssK1012.shm", "frag.frg");
    const std::string substation = writeScheme("pK10123.shm", "frag.frg");
    ASSERT_EQ(blocks::SchemeKindLetter(sectioning), 's');
    ASSERT_EQ(blocks::SchemeKindLetter(substation), 'p');
    auto states = std::make_shared<blocks::StateMap>();
    states->insert('S', 1, std::string(49, '0') + "1");  // on: red
    states->insert('A', 1, std::string(49, '1') + "0");  // off: green

    view::ShemDocument ks;
    ks.setStates(states);
    open(ks, sectioning);
    view::ShemDocument pods;
    pods.setStates(states);
    blocks::CurrentSchemePath() = substation;  // what the substation window's activation sets
    open(pods, substation);
    const auto stateOf = [](const view::ShemDocument& doc) {
        return static_cast<const blocks::TBlockManual&>(*doc.objects().Items[1]).StateCode;
    };
    EXPECT_EQ(stateOf(ks), blocks::kStateOn);
    EXPECT_EQ(stateOf(pods), blocks::kStateOff);

    const std::vector<std::string> onScreen = squareBrushes(screen(ks));
    ASSERT_EQ(onScreen.size(), 1u);
    EXPECT_NE(onScreen, squareBrushes(screen(pods)));
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour" : "black and white");
        scheme::DC().ColorPrint = colour;
        view::PrintLayout layout(kPrinter, 96);
        layout.SetList(&ks.objects(), 500, 500);
        layout.Fragments = &ks.fragments();
        RecordingSink pages;
        ASSERT_GT(layout.PrintAllPages(pages), 1);
        const auto printed = squareBrushes(pages.rec.calls);
        ASSERT_EQ(printed.size(), 1u);
        if (colour)
            EXPECT_EQ(printed, onScreen);
        else
            EXPECT_EQ(printed.front().substr(0, 12), "brush 000000");
    }
    blocks::CurrentSchemePath().clear();
}

// Between pages the print loop lets the other windows repaint. A repaint of another scheme, with
// another fragment library, draws as it does outside printing, and the pages after it draw as
// they would without it.
TEST_F(DrawContext, PrintDuringAnotherRepaint) {
    writeLibrary("square.frg", fixtures::lineFragment({{{0, 0}, {40, 0}}, {{40, 0}, {40, 40}}}));
    writeLibrary("cross.frg", fixtures::lineFragment({{{0, 0}, {30, 30}}, {{30, 0}, {0, 30}}}));
    view::ShemDocument printed;
    open(printed, writeScheme("ssK1012.shm", "square.frg"));
    view::ShemDocument other;
    open(other, writeScheme("ssK2012.shm", "cross.frg"));
    const std::vector<std::string> otherAlone = screen(other);

    const auto print = [&](const std::function<void()>& between) {
        view::PrintLayout layout(kPrinter, 96);
        layout.SetList(&printed.objects(), 500, 500);
        layout.Fragments = &printed.fragments();
        RecordingSink pages;
        PrintObserver observer;
        observer.onDone = between;
        EXPECT_GT(layout.PrintAllPages(pages, &observer), 2);
        return pages.rec.calls;
    };
    // The other scheme was prepared last, as a panel that loaded after the printed one.
    other.PrepareDraw(*scheme::DC().CurDC);
    const std::vector<std::string> alone = print(nullptr);
    int repaints = 0;
    const std::vector<std::string> interleaved = print([&] {
        ++repaints;
        EXPECT_EQ(screen(other), otherAlone) << "repaint " << repaints;
    });
    EXPECT_GT(repaints, 2);
    EXPECT_EQ(interleaved, alone);
    EXPECT_FALSE(scheme::DC().Printing);
}

// States as values: a map applied to a scheme's blocks by the scheme's own kind letter.
TEST(StateMap, AppliesByTheSchemesOwnKindLetter) {
    blocks::StateMap map;
    map.insert('S', 7, "10");
    map.insert('S', 7, "01");  // a second record of the key: the first one answers
    map.insert('A', 7, "01");
    for (int i = 0; i < 100; ++i) map.insert('G', i, "1");  // grows past its first capacity
    EXPECT_EQ(map.size(), 102u);
    EXPECT_EQ(map.find('S', 7), "10");
    EXPECT_EQ(map.find('G', 99), "1");
    EXPECT_FALSE(map.find('s', 7));

    scheme::TShemList list;
    for (const int32_t code : {101, 102, 103, 150}) {
        auto b = fixtures::block<blocks::TBlockManual>(1, {0, 0});
        b->EqCode = code;
        b->EqNum = 7;
        list.Items.push_back(std::move(b));
    }
    const auto states = [&] {
        std::vector<uint8_t> out;
        for (const auto& o : list.Items)
            out.push_back(static_cast<const blocks::TBlockManual&>(*o).StateCode);
        return out;
    };
    constexpr uint8_t on = blocks::kStateOn, off = blocks::kStateOff, unknown = blocks::kStateUnknown & 0xFF;
    EXPECT_EQ(blocks::ApplyEquipmentStates(list, &map, 's'), 4);
    EXPECT_EQ(states(), (std::vector<uint8_t>{on, off, unknown, unknown}));
    EXPECT_EQ(blocks::ApplyEquipmentStates(list, &map, 'p'), 2);  // "A" on a substation scheme
    EXPECT_EQ(states(), (std::vector<uint8_t>{off, on, unknown, unknown}));
    EXPECT_EQ(blocks::ApplyEquipmentStates(list, &map, 'p'), 0);
    EXPECT_EQ(blocks::ApplyEquipmentStates(list, nullptr, 'p'), 2);
    EXPECT_EQ(states(), (std::vector<uint8_t>(4, unknown)));
}

}  // namespace
