/*
 * Tests the scheme blocks: how an equipment code and the scheme path pick a state record and a
 * character in it, and how blocks take those states when they load and when they refresh. It also
 * checks how block bounds and connectivity to conductor lines follow fragments, rotation and
 * colour, and how fragment libraries and built scheme files read back. The fixture installs an
 * in-memory fragment table into the global draw context before each test and restores the saved
 * context afterwards, so blocks made here resolve fragments 1 and 2 from that table. Equipment
 * states come from a map-backed source registered with setEquipmentStates, which each test clears
 * again at its end. Serialisation is exercised through an in-memory object stream round trip.
 */
#include <gtest/gtest.h>

#include <map>

#include "blocks/equipmentstate.h"
#include "blocks/kinds.h"
#include "platform/notice.h"
#include "scheme/shemfile.h"
#include "support/fixtures.h"
#include "support/recordingdc.h"

using namespace blocks;
using platform::Point;
using platform::Rect;

namespace {

// Equipment states kept in memory: (letter, number) -> Sost.
class MapStates : public EquipmentStateSource {
public:
    // Sost strings keyed by letter and number. A key absent from the map makes findSost return no
    // value, while a stored empty string is returned as it is.
    std::map<std::pair<char, int32_t>, std::string> rows;
    // Every (letter, number) pair queried, in call order. It is appended before the lookup, so
    // misses are recorded too.
    std::vector<std::pair<char, int32_t>> asked;
    std::optional<std::string> findSost(char letter, int32_t num) override {
        asked.emplace_back(letter, num);
        const auto it = rows.find({letter, num});
        if (it == rows.end()) return std::nullopt;
        return it->second;
    }
};

class Blocks : public ::testing::Test {
protected:
    // Class registration runs once for the whole suite, before any test's SetUp.
    static void SetUpTestSuite() { fixtures::registerClasses(); }
    void SetUp() override {
        // Points the global draw context at this fixture's table, so fragment lookups by number
        // during CalcBounds, loading and painting find fragments 1 and 2. Tests that paint install
        // their own recording context over the null CurDC.
        scheme::DC().Fragments = &table;
        scheme::DC().CurDC = nullptr;
        // Fragment 1: a horizontal bar from the origin to (20, 0) with its link point at the far end.
        table.set(1, fixtures::lineFragment({{{0, 0}, {20, 0}}}, {20, 0}, {10, -5}));
        // Fragment 2: a box from (0, -4) to (10, 4), linked at (10, 0).
        table.set(2, fixtures::lineFragment(
                         {{{0, -4}, {10, -4}}, {{10, -4}, {10, 4}}, {{10, 4}, {0, 4}}, {{0, 4}, {0, -4}}},
                         {10, 0}));
    }
    // Copies back the context captured in saved. This undoes the table pointer and any CurDC,
    // ViewRect or ColorPrint change a test made, so the global is not left pointing at this
    // fixture's table once the fixture is destroyed.
    void TearDown() override { scheme::DC() = saved; }

    // Writes obj into an in-memory object stream, then reads the bytes back through a second
    // stream as a new T. The copy therefore passes through the same load path as a file, including
    // the state lookup and bounds work that the tests below expect during loading.
    template <class T>
    std::unique_ptr<T> roundTrip(const T& obj) {
        stream::TacObjStream w;
        w.OpenWrite();
        w.WriteObject(&obj);
        w.Close();
        stream::TacObjStream r;
        r.setBytes(w.bytes());
        r.OpenRead();
        return r.ReadObjectAs<T>();
    }

    // Initialised when the fixture is constructed, which happens before SetUp changes the global
    // context, so it holds the context as it was before the test.
    scheme::DrawContext saved = scheme::DC();
    FragmentTable table;
    // Collects the notices raised during a test, which the tests read back. It is declared before
    // sinkScope, so it exists before that scope is built and outlives it.
    platform::CollectingNoticeSink sink;
    platform::NoticeSinkScope sinkScope{sink};
};

}  // namespace

TEST_F(Blocks, StateKeyForCodes) {
    struct Case {
        int32_t code;
        const char* path;
        char letter;
        int32_t position;
    };
    // Each case pairs an equipment code and scheme path with the letter and position expected.
    // Code 150 gives 'S' under one path and 'A' under another, and an empty path still yields a
    // key.
    const Case cases[] = {
        {50, "/x/vesk12/ss12.shm", 'T', 50},      {150, "/x/vesk12/ss12.shm", 'S', 50},
        {100, "/x/vesk12/ss12.shm", 'S', 100},    {250, "/x/vesk12/ss12.shm", 'P', 50},
        {350, "/x/vesk12/ss12.shm", 'a', 95},     {2050, "/x/vesk12/ss12.shm", 'G', 50},
        {150, "/x/vesk123/p123456.shm", 'A', 50}, {450, "", 'G', 350},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const StateKey k = equipmentStateKey(c.code, c.path);
        EXPECT_EQ(k.letter, c.letter);
        EXPECT_EQ(k.position, c.position);
    }
}

TEST_F(Blocks, LookupReadsTheCharacterAtThePosition) {
    MapStates states;
    states.rows[{'S', 7}] = "10x";
    states.rows[{'S', 8}] = "";
    // Registers the map as the global state source. Lookups keep using this pointer, so the test
    // clears it with nullptr before the local map is destroyed.
    setEquipmentStates(&states);
    // The key depends on the current scheme path, so the path is set before any lookup.
    CurrentSchemePath() = "/x/vesk12/ss12.shm";
    // Code 101 under this path selects letter S at position 1, so the lookup reads record (S, 7)
    // and the character at that position. For Sost "10x", '1' at position 1 gives on, '0' at
    // position 2 gives off, and 'x' at position 3 gives unknown.
    EXPECT_EQ(LookupEquipmentState(7, 101), kStateOn);
    EXPECT_EQ(LookupEquipmentState(7, 102), kStateOff);
    EXPECT_EQ(LookupEquipmentState(7, 103), kStateUnknown);  // another character
    EXPECT_EQ(LookupEquipmentState(7, 104), kStateUnknown);  // past the end of Sost
    EXPECT_EQ(LookupEquipmentState(8, 101), kStateUnknown);  // empty Sost
    EXPECT_EQ(LookupEquipmentState(9, 101), kStateUnknown);  // no record
    // With no source registered, every lookup answers unknown, even for a record that exists.
    setEquipmentStates(nullptr);
    EXPECT_EQ(LookupEquipmentState(7, 101), kStateUnknown);
}

// A refresh looks every square up again and touches nothing else: a state square of each kind
// that has one takes its new state; other objects, and squares whose state stayed, are left.
TEST_F(Blocks, RefreshLooksEverySquareUpAgain) {
    MapStates states;
    setEquipmentStates(&states);
    CurrentSchemePath() = "/x/vesk12/ss12.shm";
    scheme::TShemList list;
    // Sets the equipment code and number, moves the block into the list and hands back a raw
    // pointer. The pointer stays valid because the list owns the block from then on, even if its
    // vector grows.
    const auto add = [&](auto block, int32_t code, int32_t num) {
        block->EqCode = code;
        block->EqNum = num;
        auto* raw = block.get();
        list.Items.push_back(std::move(block));
        return raw;
    };
    auto* manual = add(fixtures::block<TBlockManual>(1, {0, 0}), 101, 1);      // S1, position 1
    auto* control = add(fixtures::block<TBlockControl>(1, {50, 0}), 202, 2);   // P2, position 2
    auto* n68 = add(fixtures::block<TBlockN6_N8>(1, {100, 0}), 101, 3);        // S3
    auto* plain = add(fixtures::block<TBlockEquipment>(1, {150, 0}), 101, 1);  // no square
    list.Items.push_back(fixtures::line({0, 10}, {10, 10}));
    // All three state squares start at 192, the value that the last step expects when no record is
    // found, so the first refresh changes each of them.
    for (TBlockManual* b : std::initializer_list<TBlockManual*>{manual, control, n68}) b->StateCode = 192;

    // Each step replaces the records, then checks how many squares refresh reports as changed and
    // the state each square ends with.
    struct Step {
        std::map<std::pair<char, int32_t>, std::string> rows;
        int changed;
        uint8_t manual, control, n68;
    };
    // In the first step, S1 "1" gives manual '1' at position 1, so 254. P2 "x0" gives control '0'
    // at position 2, so 255, and S3 "0" gives n68 255. All three differ from 192, so 3 changed.
    // The empty last step sends all three back to 192.
    const Step steps[] = {
        {{{{'S', 1}, "1"}, {{'P', 2}, "x0"}, {{'S', 3}, "0"}}, 3, 254, 255, 255},
        {{{{'S', 1}, "1"}, {{'P', 2}, "x1"}, {{'S', 3}, "0"}}, 1, 254, 254, 255},  // one square moved
        {{{{'S', 1}, "1"}, {{'P', 2}, "x1"}, {{'S', 3}, "0"}}, 0, 254, 254, 255},  // nothing new
        {{}, 3, 192, 192, 192},                                                    // all records gone
    };
    for (const auto& step : steps) {
        states.rows = step.rows;
        EXPECT_EQ(RefreshEquipmentStates(list), step.changed);
        EXPECT_EQ(manual->StateCode, step.manual);
        EXPECT_EQ(control->StateCode, step.control);
        EXPECT_EQ(n68->StateCode, step.n68);
    }
    // The refresh neither adds nor removes list items: the list still holds four blocks and one
    // line.
    EXPECT_EQ(list.Items.size(), 5u);
    (void)plain;
    setEquipmentStates(nullptr);
}

TEST_F(Blocks, ManualBlocksTakeTheirStateWhenTheyLoad) {
    MapStates states;
    states.rows[{'S', 3}] = "1";
    setEquipmentStates(&states);
    CurrentSchemePath() = "/x/vesk12/ss12.shm";
    auto m = fixtures::block<TBlockManual>(1, {100, 100});
    m->EqCode = 101;
    m->EqNum = 3;
    m->StateCode = 0;  // whatever was stored is replaced
    // Each round trip loads a fresh copy that looks up S3 at position 1 while loading. "1" gives
    // 254, "0" gives 255, and no record gives 192, whatever StateCode the source block held.
    EXPECT_EQ(roundTrip(*m)->StateCode, 254);
    states.rows[{'S', 3}] = "0";
    EXPECT_EQ(roundTrip(*m)->StateCode, 255);
    states.rows.clear();
    EXPECT_EQ(roundTrip(*m)->StateCode, 192);
    setEquipmentStates(nullptr);
}

TEST_F(Blocks, BoundsFollowRotationAndOrigin) {
    // Fragment 1 is the bar from (0,0) to (20,0). Placed at origin (100,50) it spans x 100..120 on
    // y 50, and growing by one unit each way gives 99,49,121,51. After rotation 3 the bar runs
    // from y 50 up to y 30, giving 99,29,101,51.
    auto b = fixtures::block<TBlockFragment>(1, {100, 50});
    b->CalcBounds();
    EXPECT_EQ(b->Bounds, (Rect{99, 49, 121, 51}));  // grown by the pen width
    b->Rotation = 3;                                // a quarter turn counter-clockwise on screen
    b->CalcBounds();
    EXPECT_EQ(b->Bounds, (Rect{99, 29, 101, 51}));
    b->Rotation = 65536 + 3;  // only the low 16 bits count
    b->CalcBounds();
    EXPECT_EQ(b->Bounds, (Rect{99, 29, 101, 51}));
}

TEST_F(Blocks, MissingFragmentIsReportedOncePerBoundsComputation) {
    auto plain = fixtures::block<TBlockFragment>(77, {0, 0});
    auto equipment = fixtures::block<TBlockEquipment>(78, {0, 0});
    // The plain block reports its missing fragment once while loading and ends with an empty
    // bounds rectangle.
    auto back = roundTrip(*plain);
    EXPECT_EQ(back->Bounds, (Rect{}));
    // The equipment block's load yields its message twice, as the expected list shows, so its load
    // computes bounds two times.
    roundTrip(*equipment);
    const std::vector<std::string> expected = {"ВНИМАНИЕ! В библиотеке фрагментов нет фрагмента №77",
                                               "ВНИМАНИЕ! В библиотеке фрагментов нет фрагмента №78",
                                               "ВНИМАНИЕ! В библиотеке фрагментов нет фрагмента №78"};
    EXPECT_EQ(sink.texts(), expected);
}

TEST_F(Blocks, ConnectivityToLines) {
    // Fragment 2 at origin (100,100) is the box x 100..110, y 96..104, with its link point at
    // (110,100). atOrigin ends one unit from the origin, and atLink starts one unit from the link
    // point.
    auto silver = fixtures::block<TBlockFragment>(2, {100, 100}, 0xC0C0C0);
    silver->CalcBounds();
    auto red = fixtures::block<TBlockFragment>(2, {100, 100}, 0x0000FF);
    red->CalcBounds();
    auto atOrigin = fixtures::line({80, 101}, {99, 101}, 0x00FF00);
    auto atLink = fixtures::line({111, 100}, {130, 100}, 0x00FF00);
    auto far = fixtures::line({80, 90}, {97, 90}, 0x0000FF);      // clear of the origin and the box
    auto onBox = fixtures::line({105, 80}, {105, 97}, 0x0000FF);  // reaches the box's top edge

    // The silver block connects to a green line, and the end that is touched sets its flag: the
    // origin end sets sfEnd1 and the link end sets sfEnd2.
    EXPECT_TRUE(silver->IsConnectedTo(*atOrigin));
    EXPECT_TRUE(silver->HasFlag(scheme::sfEnd1));
    EXPECT_FALSE(silver->HasFlag(scheme::sfEnd2));
    EXPECT_TRUE(silver->IsConnectedTo(*atLink));
    EXPECT_TRUE(silver->HasFlag(scheme::sfEnd2));
    EXPECT_FALSE(red->IsConnectedTo(*atOrigin));  // another colour
    EXPECT_FALSE(red->IsConnectedTo(*far));
    // onBox ends at y 97, just inside the box's top edge at y 96, so it connects although it
    // touches neither the origin nor the link point.
    EXPECT_TRUE(red->IsConnectedTo(*onBox));

    // A line of the block's colour connects to it from the line's side as well, silver excepted.
    EXPECT_TRUE(onBox->IsConnectedTo(*red));
    auto silverLine = fixtures::line({105, 80}, {105, 97}, 0xC0C0C0);
    EXPECT_FALSE(silverLine->IsConnectedTo(*silver));
}

TEST_F(Blocks, HighlightConnectedMarksBlockEnds) {
    scheme::TShemList list;
    list.Items.push_back(fixtures::line({0, 0}, {100, 0}, 0xFF));
    auto b = fixtures::block<TBlockFragment>(1, {100, 0}, 0xFF);
    b->CalcBounds();
    list.Items.push_back(std::move(b));
    list.Items.push_back(fixtures::line({120, 0}, {200, 0}, 0xFF));
    list.Items.push_back(fixtures::line({0, 50}, {200, 50}, 0xFF));
    // The walk starts at the left line and reaches the block through its origin. The block's link
    // point lands at (120,0), where the right line begins, so both end flags are set and the walk
    // continues into that line. The line at y 50 shares no point with the chain and stays
    // unmarked.
    list.HighlightConnected(*list.Items[0]);
    EXPECT_TRUE(list.Items[1]->HasFlag(scheme::sfHighlighted | scheme::sfEnd1 | scheme::sfEnd2));
    EXPECT_TRUE(list.Items[2]->HasFlag(scheme::sfHighlighted));
    EXPECT_FALSE(list.Items[3]->HasFlag(scheme::sfHighlighted));
}

TEST_F(Blocks, ReferenceBlockKeepsItsKindColourForTheWalk) {
    // A reference block takes the colour of its kind when it is first drawn and keeps it: a
    // later draw leaves it, and the connectivity walk then follows conductors of that colour.
    struct Case {
        char kind;
        platform::ColorRef colour;
    };
    const Case cases[] = {
        {'P', 0xFFFF00}, {'Q', 0x00FFFF}, {'S', 0xFF0000}, {'Z', 0xFF0000}, {'V', 0x000000}};
    platform::RecordingDc dc;
    scheme::DC().CurDC = &dc;
    scheme::DC().ViewRect = {-1000, -1000, 1000, 1000};
    // Runs each kind twice, once on three items and once with 80 far lines appended, so the plain
    // walk and the indexed walk are both checked.
    for (const bool indexed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(1, c.kind) + (indexed ? " indexed" : " plain"));
            scheme::TShemList list;
            list.Items.push_back(fixtures::line({0, 0}, {100, 0}, c.colour));
            auto ref = fixtures::block<TBlockRef>(1, {100, 0}, 0x123456);
            ref->RefKind = c.kind;
            ref->CalcBounds();
            auto* block = ref.get();
            list.Items.push_back(std::move(ref));
            list.Items.push_back(fixtures::line({120, 0}, {200, 0}, c.colour));
            // Enough unrelated conductors far away for the list to walk through its index.
            if (indexed)
                for (int32_t i = 0; i < 80; ++i)
                    list.Items.push_back(
                        fixtures::line({5000 + 30 * i, 5000}, {5020 + 30 * i, 5000}, c.colour));

            list.HighlightConnected(*list.Items[0]);
            EXPECT_FALSE(list.Items[2]->HasFlag(scheme::sfHighlighted)) << "not drawn yet: its own colour";
            Rect unused;
            // Clears the flags the first walk left, so the second walk starts clean. The rectangle
            // out-parameter is not checked.
            list.SetFlagAll(scheme::sfHighlighted | scheme::sfEnd1 | scheme::sfEnd2, false, unused);

            // The first paint sets Color to the kind's colour, which now matches both lines.
            block->Paint();
            EXPECT_EQ(block->Color, c.colour);
            block->Paint();
            EXPECT_EQ(block->Color, c.colour) << "kept after the first draw";
            // The block now has the lines' colour, so the walk passes through it to Items[2] and
            // marks both of its ends. In the indexed run, the first far line shares no point with
            // this chain and stays unmarked.
            list.HighlightConnected(*list.Items[0]);
            EXPECT_TRUE(block->HasFlag(scheme::sfHighlighted | scheme::sfEnd1 | scheme::sfEnd2));
            EXPECT_TRUE(list.Items[2]->HasFlag(scheme::sfHighlighted));
            if (indexed) {
                EXPECT_FALSE(list.Items[3]->HasFlag(scheme::sfHighlighted));
            }
        }
    }
    // An unknown kind keeps the block's own colour.
    auto other = fixtures::block<TBlockRef>(1, {100, 0}, 0x123456);
    other->RefKind = 'X';
    other->CalcBounds();
    other->Paint();
    EXPECT_EQ(other->Color, 0x123456u);
}

TEST_F(Blocks, KindsKeepEveryStoredField) {
    auto n201 = fixtures::block<TBlockN201>(1, {5, 5});
    // The line texts include Cyrillic, a leading '*' and a digit, and all are expected back
    // unchanged.
    n201->Lines = {"Станція", "*hidden", "0"};
    n201->LinePos = {Point{1, 2}, Point{3, 4}, Point{5, 6}};
    n201->Spare = 9;
    auto back = roundTrip(*n201);
    EXPECT_EQ(back->Lines, n201->Lines);
    EXPECT_EQ(back->LinePos, n201->LinePos);
    EXPECT_EQ(back->Spare, 9);

    auto ref = fixtures::block<TBlockRef>(1, {5, 5});
    ref->RefKind = 'Q';
    ref->RefNumber = 12;
    auto refBack = roundTrip(*ref);
    EXPECT_EQ(refBack->RefKind, 'Q');
    EXPECT_EQ(refBack->RefNumber, 12);

    auto n9 = fixtures::block<TBlockN9>(1, {5, 5});
    n9->Aux.AuxByte = 7;
    // A 40-character text checks that a longer string survives the stream whole.
    n9->Aux.AuxText1 = std::string(40, 'x');
    n9->Aux.AuxText2 = "y";
    auto n9Back = roundTrip(*n9);
    EXPECT_EQ(n9Back->Aux.AuxText1, n9->Aux.AuxText1);
    EXPECT_EQ(n9Back->Aux.AuxText2, "y");

    // CreateCopyAs copies the block in memory. The copy keeps Lines but, as the second copy shows,
    // not Section1.
    auto copy = stream::CreateCopyAs(*n201);
    EXPECT_EQ(copy->Lines[0], "Станція");
    copy->Section1 = 3;
    auto copy2 = stream::CreateCopyAs(*copy);
    EXPECT_EQ(copy2->Section1, 0);  // copies never take section numbers
}

TEST_F(Blocks, TextColoursOfTheKinds) {
    TBlockRef ref;
    ref.RefKind = 'Q';
    // A Q reference draws its text in 0x003F7F unless highlighted, when the text turns black.
    EXPECT_EQ(ref.GetColorText(), 0x003F7Fu);
    ref.SetFlag(scheme::sfHighlighted, true);
    EXPECT_EQ(ref.GetColorText(), 0x000000u);
    TBlockManual manual;
    manual.Color = 0x123456;
    // A manual block's text colour is kAqua, whatever its own Color.
    EXPECT_EQ(manual.GetColorText(), platform::kAqua);
    TBlockEquipment equipment;
    EXPECT_EQ(equipment.GetColorText(), platform::kSilver);
    // With colour printing off, an equipment block that is being printed draws its text as 0.
    scheme::DC().ColorPrint = false;
    equipment.SetFlag(scheme::sfPrinting, true);
    EXPECT_EQ(equipment.GetColorText(), 0u);
}

TEST_F(Blocks, FragmentLibraryFilesLoadIntoTheirSlots) {
    fixtures::TempDir dir;
    const std::string path = dir.file("FRAG.FRG");
    auto f3 = fixtures::lineFragment({{{0, 0}, {5, 0}}});
    auto f17 = fixtures::lineFragment({{{0, 0}, {0, 5}}});
    // Writes fragments 3 and 17 into their slots. Slot 4 between them stays empty, and slots 0 and
    // 501 return nullptr too.
    fixtures::writeLibrary(path, {{3, f3.get()}, {17, f17.get()}});
    FragmentTable t;
    ASSERT_TRUE(LoadFragmentLibrary(dir.file("frag.frg"), t));  // letter case does not matter
    EXPECT_EQ(t.count(), 2);
    ASSERT_NE(t.get(17), nullptr);
    EXPECT_EQ(t.get(17)->Elements.List.size(), 1u);
    EXPECT_EQ(t.get(4), nullptr);
    EXPECT_EQ(t.get(0), nullptr);
    EXPECT_EQ(t.get(501), nullptr);
    // A good load raises no notice.
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(Blocks, FragmentLibraryFailures) {
    fixtures::TempDir dir;
    FragmentTable t;
    // Slot 9 is filled first to show which loads keep the table and which replace it.
    t.set(9, fixtures::lineFragment({}));

    // Missing: asked once for another name; Cancel keeps the table and says nothing more.
    EXPECT_FALSE(LoadFragmentLibrary(dir.file("none.frg"), t));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Файл фрагментов не найден Введите новое имя файла фрагментов");
    // After the refused prompt, the earlier fragment 9 is still in place.
    EXPECT_NE(t.get(9), nullptr);

    // The name entered is taken.
    auto f = fixtures::lineFragment({{{0, 0}, {1, 1}}});
    fixtures::writeLibrary(dir.file("other.frg"), {{2, f.get()}});
    // Sets the name the prompt answers with, so the second load of the missing file reads
    // other.frg instead.
    sink.askAnswer = dir.file("other.frg");
    EXPECT_TRUE(LoadFragmentLibrary(dir.file("none.frg"), t));
    EXPECT_NE(t.get(2), nullptr);
    // A successful load replaces the table's whole contents, so fragment 9 is gone.
    EXPECT_EQ(t.get(9), nullptr);

    // Not an object stream, and a fragment number without a slot: the message, and false.
    const std::vector<std::vector<uint8_t>> bad = {
        {'N', 'O', 'T', 'A', 'S', 'T', 'R', 'E', 'A', 'M', 0, 0, 0, 0, 0, 0}};
    fixtures::writeBytes(dir.file("bad.frg"), bad[0]);
    // Fragment 501 is written under a number that has no slot, and the loader refuses it.
    fixtures::writeLibrary(dir.file("range.frg"), {{501, f.get()}});
    const std::pair<const char*, const char*> cases[] = {{"bad.frg", "Invalid acStream Format"},
                                                         {"range.frg", "(fragment number 501)"}};
    for (const auto& [name, why] : cases) {
        SCOPED_TRACE(name);
        sink.entries.clear();
        EXPECT_FALSE(LoadFragmentLibrary(dir.file(name), t));
        // The message, with which file could not be loaded and why as its detail.
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, "Не могу загрузить файл фрагментов ");
        const std::string& detail = sink.entries[0].detail;
        // The detail begins with the path that was given and ': ', then carries the reason text.
        EXPECT_EQ(detail.rfind(dir.file(name) + ": ", 0), 0u) << detail;
        EXPECT_NE(detail.find(why), std::string::npos) << detail;
    }
}

TEST_F(Blocks, FragmentKindNames) {
    TFragment f;
    std::string text = "unchanged";
    f.Kind = 3;
    // Kind 3 has a name, which is written into text with true returned. Kind 9 has none, so false
    // is returned and text keeps its old value.
    EXPECT_TRUE(f.GetKindName(text));
    EXPECT_EQ(text, "фрагмент ");
    f.Kind = 9;
    text = "unchanged";
    EXPECT_FALSE(f.GetKindName(text));
    EXPECT_EQ(text, "unchanged");
    TFragment empty;
    // A fragment with no elements has an empty bounds rectangle.
    EXPECT_EQ(empty.GetBounds(), (Rect{}));
}

// What the builder writes is what the readers find: every helper's values land in the fields they
// name, in a scheme file and a fragment library read back through the viewer's own streams.
TEST_F(Blocks, BuiltSchemeAndLibraryReadBackAsGiven) {
    namespace build = blocks::build;
    fixtures::TempDir dir;
    // A fragment of kind 4 with link point (30,0) and mark point (15,-10), as the checks below
    // read back.
    auto bar = build::fragment(4, {30, 0}, {15, -10});
    bar->Elements.List.push_back(build::elementLine({0, 0}, {30, 0}, 2, 1));
    bar->Elements.List.push_back(build::elementBox<TRectangle>({5, -5}, {25, 5}, true, 3));
    bar->Elements.List.push_back(build::elementArc({0, -10}, {10, 0}, 2));
    bar->Elements.List.push_back(build::elementText({0, 8}, "QF"));
    const TFragment empty;
    // Slot 500 holds an empty fragment, so the load fills slots 7 and 500 and the count is 2,
    // while 501 is refused in the test above.
    build::writeFragmentLibrary(dir.file("frag.frg"), {{7, bar.get()}, {500, &empty}});

    build::SchemeBuilder s;
    s.Header.setExtent({0, 0, 640, 480});
    s.Header.setZoom(150);
    s.Strings[0] = "author";
    s.setFragmentLibrary("C:\\SCHEMES\\FRAG.FRG");
    s.line({0, 100}, {400, 100}, 0x00FFFF, 2, 4, 3);
    s.rect({10, 10}, {60, 40}, 5, 0xFF, 2, 1);
    s.arc({200, 150}, {300, 250}, 0.5, 2.5, 0xFF00, 3, 1);
    s.curve({{0, 300}, {100, 200}, {200, 300}}, 0xFFFF00, 2);
    s.text("\xD2\xCF-1", {20, 60}, 0xFFFF,
           {.height = -19, .weight = 700, .escapement = 900, .align = 6, .charSet = 204});
    // A TBlockControl that uses fragment 7, is silver, has rotation 3, equipment code 801 and
    // number 2, and is labelled QS2 at (0,10). These are the values expected after reading.
    s.device<TBlockControl>(7, {120, 100}, 0xC0C0C0, 3, 801, 2, "QS2", {0, 10});
    s.section(1, "first");
    s.section(4, "fourth", 5, 6);
    s.QuickLinks.TAQuickPoint[9] = {1, {300, 200}, "end"};
    s.write(dir.file("ss123.shm"));

    FragmentTable fragments;
    ASSERT_TRUE(LoadFragmentLibrary(dir.file("frag.frg"), fragments));
    EXPECT_EQ(fragments.count(), 2);
    const TFragment* f = fragments.get(7);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Kind, 4);
    EXPECT_EQ(f->LinkPoint, (Point{30, 0}));
    EXPECT_EQ(f->MarkPoint, (Point{15, -10}));
    ASSERT_EQ(f->Elements.List.size(), 4u);
    const auto* el = dynamic_cast<const TLine*>(f->Elements.List[0].get());
    ASSERT_NE(el, nullptr);
    EXPECT_EQ(std::tuple(el->P2, el->PenWidth, el->PenStyle), std::tuple(Point{30, 0}, 2, 1));
    const auto* box = dynamic_cast<const TRectangle*>(f->Elements.List[1].get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::tuple(box->P1, box->P2, box->Filled, box->PenWidth),
              std::tuple(Point{5, -5}, Point{25, 5}, true, 3));
    const auto* half = dynamic_cast<const TArc*>(f->Elements.List[2].get());
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->Half, 2);
    const auto* label = dynamic_cast<const TText*>(f->Elements.List[3].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::tuple(label->Pos, label->Text), std::tuple(Point{0, 8}, std::string("QF")));

    // OpenRead fills Header, Strings and the fragment library name before any object is read, as
    // the checks that follow rely on.
    scheme::TShemFileObjStream r(dir.file("ss123.shm"), "/prog/");
    r.OpenRead();
    EXPECT_EQ(r.Header.extent(), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(r.Header.zoom(), 150);
    EXPECT_EQ(r.Header.format(), scheme::kShemFormat);
    EXPECT_EQ(r.Strings[0], "author");
    EXPECT_EQ(scheme::fileNamePart(r.FragLibName()), "FRAG.FRG");
    // The objects, sections and quick points are read in this order, which is how the test expects
    // them to follow the header in the file.
    const auto objects = r.ReadObjectAs<scheme::TShemList>();
    const auto sections = r.ReadObjectAs<scheme::TPartList>();
    const auto quick = r.ReadObjectAs<scheme::TQuickPoint>();
    // Six objects in the order they were added. The sections and the quick point go to their own
    // lists, not into this one.
    ASSERT_EQ(objects->Items.size(), 6u);

    const auto& line = dynamic_cast<const scheme::TShemLine&>(*objects->Items[0]);
    EXPECT_EQ(std::tuple(line.P1, line.P2, line.Color, line.PenWidth, line.Section, line.PenStyle),
              std::tuple(Point{0, 100}, Point{400, 100}, 0x00FFFFu, 2, 4, 3));
    const auto& rect = dynamic_cast<const scheme::TShemRect&>(*objects->Items[1]);
    EXPECT_EQ(std::tuple(rect.P1, rect.P2, rect.BrushStyle, rect.Color, rect.PenWidth, rect.PenStyle),
              std::tuple(Point{10, 10}, Point{60, 40}, 5, 0xFFu, 2, 1));
    const auto& arc = dynamic_cast<const scheme::TShemArc&>(*objects->Items[2]);
    EXPECT_EQ(std::tuple(arc.StartAngle, arc.EndAngle, arc.Color, arc.PenWidth, arc.BrushStyle),
              std::tuple(0.5, 2.5, 0xFF00u, 3, 1));
    const auto& curve = dynamic_cast<const scheme::TShemBern&>(*objects->Items[3]);
    ASSERT_EQ(curve.ControlPoints.size(), 3u);
    EXPECT_EQ(std::tuple(curve.ControlPoints[1].X, curve.ControlPoints[1].Y, curve.Color, curve.PenWidth),
              std::tuple(100, 200, 0xFFFF00u, 2));
    const auto& text = dynamic_cast<const scheme::TShemText&>(*objects->Items[4]);
    EXPECT_EQ(std::tuple(text.Text, text.X, text.Y, text.Color, text.Align),
              std::tuple(std::string("\xD2\xCF-1"), 20, 60, 0xFFFFu, 6));
    // The builder was given no face name, and Arial is read back.
    EXPECT_EQ(std::tuple(text.Font.height, text.Font.weight, text.Font.escapement, text.Font.charSet,
                         text.Font.face()),
              std::tuple(-19, 700, 900, 204, std::string("Arial")));
    const auto& device = dynamic_cast<const TBlockControl&>(*objects->Items[5]);
    EXPECT_EQ(std::tuple(device.FragmentNo, device.Origin, device.Color, device.Rotation),
              std::tuple(7, Point{120, 100}, 0xC0C0C0u, 3));
    EXPECT_EQ(std::tuple(device.EqCode, device.EqNum, device.Label, device.LabelPos),
              std::tuple(801, 2, std::string("QS2"), Point{0, 10}));

    // Both sections come back in the order they were added, so index 1 is section 4 with its two
    // data values.
    ASSERT_EQ(sections->Items.size(), 2u);
    const auto& fourth = *sections->Items[1];
    EXPECT_EQ(std::tuple(fourth.Number, fourth.Data1, fourth.Data2, fourth.Name),
              std::tuple(4, 5, 6, std::string("fourth")));
    EXPECT_EQ(quick->TAQuickPoint[9].Name, "end");
    EXPECT_EQ(quick->TAQuickPoint[9].Pos, (Point{300, 200}));
}
