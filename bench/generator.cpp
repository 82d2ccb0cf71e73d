#include "bench/generator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "blocks/schemebuilder.h"

namespace schemegen {

namespace {

namespace build = blocks::build;
using platform::ColorRef;
using platform::Point;
using platform::Rect;

constexpr int kFragments = 12;
constexpr ColorRef kTrack = 0x00FFFF;
constexpr ColorRef kPalette[] = {0x0000FF, 0x00FF00, 0xFFFF00, 0xB6FBB0,
                                 0xE0BCFE, 0xCCFAFB, 0xA4CCF0, 0xFF00FF};

// Module sizes: a station takes kModuleW x kModuleH; the line runs through it at kTrackY.
constexpr int32_t kModuleW = 600;
constexpr int32_t kModuleH = 400;
constexpr int32_t kTrackY = 200;

// Fragment k: a switch-like picture with contacts on (0, 0) and (30, 0), and 5 to 20 elements.
std::unique_ptr<blocks::TFragment> fragment(int k) {
    auto f = build::fragment(static_cast<int16_t>(k % 6), {30, 0}, {15, -12});
    auto& list = f->Elements.List;
    list.push_back(build::elementLine({0, 0}, {8, 0}, 2));
    list.push_back(build::elementLine({22, 0}, {30, 0}, 2));
    const int count = 5 + (k * 7) % 16;
    for (int i = static_cast<int>(list.size()); i < count; ++i) {
        const int32_t y = -10 + (i % 5) * 4;
        switch (i % 5) {
            case 0:
                list.push_back(build::elementLine({8, 0}, {22, -8 - i % 3}, 1 + i % 2));
                break;
            case 1:
                list.push_back(build::elementBox<blocks::TRectangle>({9, y - 3}, {21, y + 3}, i % 2 == 0));
                break;
            case 2:
                list.push_back(build::elementBox<blocks::TCircle>({11, y - 4}, {19, y + 4}));
                break;
            case 3:
                list.push_back(build::elementArc({10, y - 5}, {20, y + 5}, static_cast<int16_t>(i % 4)));
                break;
            default:
                list.push_back(build::elementText({4, 6}, i % 2 ? "Q" : "T1"));
                break;
        }
    }
    return f;
}

// The generated texts alternate two faces by their height.
build::TextStyle textStyle(int32_t height, int32_t escapement, uint16_t align) {
    return {.height = height,
            .escapement = escapement,
            .align = align,
            .face = height % 2 ? "Arial" : "Times New Roman"};
}

// One station whose top-left corner is at (x, y); its part of the line is not included.
void station(build::SchemeBuilder& b, int32_t x, int32_t y, int n, size_t& typical) {
    const auto P = [x, y](int32_t dx, int32_t dy) { return Point{x + dx, y + dy}; };
    const ColorRef c = kPalette[static_cast<size_t>(n) % std::size(kPalette)];
    const ColorRef c2 = kPalette[static_cast<size_t>(n + 3) % std::size(kPalette)];
    const int rot = n % 12;
    const std::string name = "St" + std::to_string(n);

    // Disconnectors on the line, turned along it.
    for (int32_t dx : {100, 400}) {
        auto& d = b.block<blocks::TBlockManual>(1 + n % kFragments, P(dx, kTrackY), 0xC0C0C0, 0);
        d.EqCode = 100 + n % 700;
        d.EqNum = dx;
        d.Label = "P" + std::to_string(n % 100);
        d.LabelPos = {0, 10};
    }
    // A feeder up from the line: conductor, breaker, conductor, transformer and its name.
    const size_t feeder = b.Objects.Items.size();
    b.line(P(250, kTrackY - 4), P(250, 130), c, 1);
    if (n == 0 || typical == 0) typical = feeder;
    auto& br = b.block<blocks::TBlockN9>(1 + (n + 1) % kFragments, P(250, 130), c, 3);
    br.EqCode = 800 + n % 100;
    br.EqNum = n;
    b.line(P(250, 100), P(250, 60), c, 1);
    auto& tr = b.block<blocks::TBlockEquipment>(1 + (n + 2) % kFragments, P(250, 60), c, (rot + 3) % 12);
    tr.Label = "T" + std::to_string(n % 10);
    tr.LabelPos = {14, -20};
    b.text(name + " feeder", P(262, 90), c, textStyle(-12, 0, 0));
    // A second feeder down, through a remote-controlled switch, with a curved cable.
    b.line(P(520, kTrackY + 4), P(520, 270), c2, 2);
    auto& sw = b.block<blocks::TBlockControl>(1 + (n + 3) % kFragments, P(520, 270), c2, 9);
    sw.EqCode = 300 + n % 50;
    sw.EqNum = n;
    b.curve({{x + 520, y + 300}, {x + 560, y + 330}, {x + 480, y + 350}, {x + 540, y + 380}}, c2, 1 + n % 2);
    auto& n68 = b.block<blocks::TBlockN6_N8>(1 + (n + 4) % kFragments, P(470, 340), c2, rot);
    n68.EqCode = 600;
    n68.EqNum = n;
    // The station building, a hatched yard and a filled signal box.
    b.rect(P(300, 250), P(420, 320), static_cast<uint8_t>(2 + n % 6), 0xFFFFFF, 2);
    b.rect(P(430, 290), P(450, 310), 0, c, 1);
    b.text(name, P(300, 330), 0xFFFFFF, textStyle(-16, 0, 0));
    b.text("km " + std::to_string(n * 3), P(30, 180), 0xCCFAFB, textStyle(-11, 900, 6));
    b.text(std::to_string(n), P(590, 380), 0xC0C0C0, textStyle(10, (n % 2) ? 1800 : 2700, 2));
    // Arcs of a transformer symbol and a half-filled pie.
    b.arc(P(140, 260), P(180, 300), 0, std::numbers::pi, c, 1, 1);
    b.arc(P(190, 260), P(230, 300), std::numbers::pi / 4, 7 * std::numbers::pi / 4, c2, 1,
          static_cast<uint8_t>(n % 2));
    // Wiring in several pens: dashed, dotted, dash-dot, wide.
    b.line(P(20, 40), P(220, 40), 0xE0BCFE, 1, 0, 1);
    b.line(P(20, 50), P(220, 50), 0xE0BCFE, 1, 0, 2);
    b.line(P(20, 60), P(220, 70), 0xA4CCF0, 0, 0, 3);
    b.line(P(20, 80), P(220, 80), 0xA4CCF0, 1, 0, 4);
    b.line(P(320, 40), P(560, 110), 0xB6FBB0, 3);
    b.line(P(330, 120), P(580, 120), 0xB6FBB0, 0);
    // The station's border.
    b.line(P(5, 5), P(595, 5), 0xC0C0C0, 1, 0, 3);
    b.line(P(5, 395), P(595, 395), 0xC0C0C0, 1, 0, 3);
    // Blocks of the other kinds at every rotation.
    b.block<blocks::TBlock>(1 + (n + 5) % kFragments, P(60, 300), c, rot);
    b.block<blocks::TBlockFragment>(1 + (n + 6) % kFragments, P(100, 340), c, (rot + 1) % 12);
    auto& n1 = b.block<blocks::TBlockN1>(1 + (n + 7) % kFragments, P(300, 160), c, (rot + 2) % 12);
    n1.Number1 = n;
    n1.NumberPos1 = {0, -20};
    n1.Number2 = n + 1;
    n1.NumberPos2 = {20, -20};
    n1.Tag = "A";
    n1.TagPos = {0, 12};
    auto& n201 = b.block<blocks::TBlockN201>(1 + (n + 8) % kFragments, P(40, 120), c2, (rot + 4) % 12);
    n201.Lines = {"Line " + std::to_string(n), "*", "0"};
    n201.LinePos = {Point{0, 14}, Point{0, 28}, Point{0, 42}};
    auto& n3 = b.block<blocks::TBlockN3>(1 + (n + 9) % kFragments, P(470, 160), c, (rot + 6) % 12);
    n3.Tag = "N3";
    n3.TagPos = {0, 10};
    auto& n11 = b.block<blocks::TBlockN11>(1 + (n + 10) % kFragments, P(150, 360), c2, (rot + 8) % 12);
    n11.Tag = "B";
    n11.TagPos = {-10, 0};
    auto& ref = b.block<blocks::TBlockRef>(1 + (n + 11) % kFragments, P(560, 20), c, (rot + 10) % 12);
    static constexpr char kRefKinds[] = {'P', 'Q', 'S', 'V', 'Z'};
    ref.RefKind = kRefKinds[static_cast<size_t>(n) % std::size(kRefKinds)];
    ref.RefNumber = n;
}

}  // namespace

Generated writeScheme(const std::string& dir, const std::string& name, const Options& options) {
    std::filesystem::create_directories(dir);
    Generated g;
    g.libraryPath = dir + "/FRAG.FRG";
    g.schemePath = dir + "/" + name + ".shm";
    {
        std::vector<std::unique_ptr<blocks::TFragment>> frags;
        std::vector<std::pair<int, const blocks::TFragment*>> numbered;
        for (int k = 1; k <= kFragments; ++k) {
            frags.push_back(fragment(k));
            numbered.emplace_back(k, frags.back().get());
        }
        build::writeFragmentLibrary(g.libraryPath, numbered);
    }

    const bool dense = options.layout == Layout::Dense;
    // Per station: about 45 objects of its own and its stretch of the line.
    const int32_t pitchX = dense ? kModuleW : 3000;
    const int32_t pitchY = dense ? kModuleH : 2000;
    const size_t perStation = dense ? 39 : 45;
    const size_t stations = std::max<size_t>(1, options.objects / perStation + 1);
    // Rows as wide as makes the whole a 16:9 picture.
    const auto cols = static_cast<size_t>(
        std::max(1.0, std::ceil(std::sqrt(double(stations) * 16.0 / 9.0 * pitchY / pitchX))));

    build::SchemeBuilder b;
    b.setFragmentLibrary("C:\\SKORNA\\FRAG.FRG");
    auto& list = b.Objects;
    size_t typical = 0;
    size_t row = 0;
    size_t n = 0;
    for (; list.Items.size() < options.objects; ++n) {
        row = n / cols;
        const size_t col = n % cols;
        const int32_t x = static_cast<int32_t>(col) * pitchX;
        const int32_t y = static_cast<int32_t>(row) * pitchY;
        // The line: segments of 100 units through the station, then longer ones to the next.
        const int32_t section = static_cast<int32_t>(n % 200) + 1;
        for (int32_t sx = 0; sx < pitchX;) {
            const int32_t len = sx < kModuleW ? 100 : std::min<int32_t>(600, pitchX - sx);
            b.line({x + sx, y + kTrackY}, {x + sx + len, y + kTrackY}, kTrack, 2, section);
            sx += len;
        }
        // At the end of a row the line turns down to the next one, at the right end and the left
        // end in turn.
        if (col + 1 == cols) {
            const int32_t turnX = (row % 2 == 0) ? x + pitchX : 0;
            b.line({turnX, y + kTrackY}, {turnX, y + kTrackY + pitchY}, kTrack, 2, section);
        }
        station(b, x, y, static_cast<int>(n), typical);
    }
    list.Items.resize(std::min(list.Items.size(), options.objects));

    g.objects = list.Items.size();
    g.typicalStart = typical;
    // A conductor of the line in the middle of the list.
    for (size_t i = list.Items.size() / 2; i < list.Items.size(); ++i) {
        const auto* l = dynamic_cast<const scheme::TShemLine*>(list.Items[i].get());
        if (l && l->Color == kTrack) {
            g.largestGroupStart = i;
            break;
        }
    }
    const int32_t rows = static_cast<int32_t>(row) + 1;
    g.extent = {0, 0, static_cast<int32_t>(std::min(cols, n)) * pitchX, rows * pitchY};

    b.Header.setExtent(g.extent);
    for (int i = 1; i <= 200; ++i) b.section(i, "S" + std::to_string(i));
    b.write(g.schemePath);
    return g;
}

View fitExtent(const Rect& extent, int32_t w, int32_t h) {
    const int64_t ew = std::max<int64_t>(1, int64_t{extent.right} - extent.left);
    const int64_t eh = std::max<int64_t>(1, int64_t{extent.bottom} - extent.top);
    const int64_t zoom =
        std::clamp<int64_t>(std::min(int64_t{w} * 100 / ew, int64_t{h} * 100 / eh), 1, 10000);
    return {static_cast<uint16_t>(zoom), extent.left, extent.top};
}

}  // namespace schemegen
