#include "bench/generator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "blocks/kinds.h"
#include "scheme/curves.h"
#include "scheme/document.h"

namespace schemegen {

namespace {

using platform::ColorRef;
using platform::Point;
using platform::Rect;

constexpr int kFragments = 12;
constexpr ColorRef kTrack = 0x00FFFF;
constexpr ColorRef kPalette[] = {0x0000FF, 0x00FF00, 0xFFFF00, 0xB6FBB0, 0xE0BCFE, 0xCCFAFB, 0xA4CCF0, 0xFF00FF};

// Module sizes: a station takes kModuleW x kModuleH; the line runs through it at kTrackY.
constexpr int32_t kModuleW = 600;
constexpr int32_t kModuleH = 400;
constexpr int32_t kTrackY = 200;

template <class E>
std::unique_ptr<E> element(Point a, Point b, int32_t width, int32_t style = 0) {
    auto e = std::make_unique<E>();
    e->P1 = a;
    e->P2 = b;
    e->PenWidth = width;
    e->PenStyle = style;
    return e;
}

// Fragment k: a switch-like picture with contacts on (0, 0) and (30, 0), and 5 to 20 elements.
std::unique_ptr<blocks::TFragment> fragment(int k) {
    auto f = std::make_unique<blocks::TFragment>();
    f->Kind = static_cast<int16_t>(k % 6);
    f->LinkPoint = {30, 0};
    f->MarkPoint = {15, -12};
    auto& list = f->Elements.List;
    list.push_back(element<blocks::TLine>({0, 0}, {8, 0}, 2));
    list.push_back(element<blocks::TLine>({22, 0}, {30, 0}, 2));
    const int count = 5 + (k * 7) % 16;
    for (int i = static_cast<int>(list.size()); i < count; ++i) {
        const int32_t y = -10 + (i % 5) * 4;
        switch (i % 5) {
            case 0: list.push_back(element<blocks::TLine>({8, 0}, {22, -8 - i % 3}, 1 + i % 2)); break;
            case 1: {
                auto r = element<blocks::TRectangle>({9, y - 3}, {21, y + 3}, 1);
                r->Filled = i % 2 == 0;
                list.push_back(std::move(r));
                break;
            }
            case 2: list.push_back(element<blocks::TCircle>({11, y - 4}, {19, y + 4}, 1)); break;
            case 3: {
                auto a = element<blocks::TArc>({10, y - 5}, {20, y + 5}, 1);
                a->Half = static_cast<int16_t>(i % 4);
                list.push_back(std::move(a));
                break;
            }
            default: {
                auto t = std::make_unique<blocks::TText>();
                t->Pos = {4, 6};
                t->Text = i % 2 ? "Q" : "T1";
                list.push_back(std::move(t));
                break;
            }
        }
    }
    return f;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("Cannot write " + path);
}

class Builder {
public:
    explicit Builder(std::vector<std::unique_ptr<scheme::TShemObject>>& out) : m_out(out) {}

    size_t line(Point a, Point b, ColorRef c, uint16_t width, uint8_t style = 0, int32_t section = 0) {
        auto l = std::make_unique<scheme::TShemLine>();
        l->P1 = a;
        l->P2 = b;
        l->Color = c;
        l->PenWidth = width;
        l->PenStyle = style;
        l->Section = section;
        return add(std::move(l));
    }
    void rect(Point a, Point b, ColorRef c, int32_t width, uint8_t brush, uint8_t style = 0) {
        auto r = std::make_unique<scheme::TShemRect>();
        r->P1 = a;
        r->P2 = b;
        r->Color = c;
        r->PenWidth = width;
        r->BrushStyle = brush;
        r->PenStyle = style;
        add(std::move(r));
    }
    void text(const std::string& s, Point at, ColorRef c, int32_t height, int32_t esc, uint16_t align) {
        auto t = std::make_unique<scheme::TShemText>();
        t->Text = s;
        t->X = at.x;
        t->Y = at.y;
        t->Color = c;
        t->Align = align;
        t->Font.height = height;
        t->Font.weight = 400;
        t->Font.escapement = esc;
        t->Font.setFace(height % 2 ? "Arial" : "Times New Roman");
        add(std::move(t));
    }
    void arc(Point a, Point b, ColorRef c, double start, double end, uint8_t brush) {
        auto r = std::make_unique<scheme::TShemArc>();
        r->P1 = a;
        r->P2 = b;
        r->Color = c;
        r->PenWidth = 1;
        r->BrushStyle = brush;
        r->StartAngle = start;
        r->EndAngle = end;
        add(std::move(r));
    }
    void curve(std::vector<scheme::TBPItem> pts, ColorRef c, int32_t width) {
        auto b = std::make_unique<scheme::TShemBern>();
        b->ControlPoints = std::move(pts);
        b->Color = c;
        b->PenWidth = width;
        add(std::move(b));
    }
    template <class T>
    T& block(int frag, Point origin, ColorRef c, int rotation) {
        auto b = std::make_unique<T>();
        b->FragmentNo = frag;
        b->Origin = origin;
        b->Color = c;
        b->Rotation = rotation;
        T& ref = *b;
        add(std::move(b));
        return ref;
    }
    size_t add(std::unique_ptr<scheme::TShemObject> o) {
        m_out.push_back(std::move(o));
        return m_out.size() - 1;
    }

private:
    std::vector<std::unique_ptr<scheme::TShemObject>>& m_out;
};

// One station whose top-left corner is at (x, y); its part of the line is not included.
void station(Builder& b, int32_t x, int32_t y, int n, size_t& typical) {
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
    const size_t feeder = b.line(P(250, kTrackY - 4), P(250, 130), c, 1);
    if (n == 0 || typical == 0) typical = feeder;
    auto& br = b.block<blocks::TBlockN9>(1 + (n + 1) % kFragments, P(250, 130), c, 3);
    br.EqCode = 800 + n % 100;
    br.EqNum = n;
    b.line(P(250, 100), P(250, 60), c, 1);
    auto& tr = b.block<blocks::TBlockEquipment>(1 + (n + 2) % kFragments, P(250, 60), c, (rot + 3) % 12);
    tr.Label = "T" + std::to_string(n % 10);
    tr.LabelPos = {14, -20};
    b.text(name + " feeder", P(262, 90), c, -12, 0, 0);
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
    b.rect(P(300, 250), P(420, 320), 0xFFFFFF, 2, static_cast<uint8_t>(2 + n % 6));
    b.rect(P(430, 290), P(450, 310), c, 1, 0);
    b.text(name, P(300, 330), 0xFFFFFF, -16, 0, 0);
    b.text("km " + std::to_string(n * 3), P(30, 180), 0xCCFAFB, -11, 900, 6);
    b.text(std::to_string(n), P(590, 380), 0xC0C0C0, 10, (n % 2) ? 1800 : 2700, 2);
    // Arcs of a transformer symbol and a half-filled pie.
    b.arc(P(140, 260), P(180, 300), c, 0, std::numbers::pi, 1);
    b.arc(P(190, 260), P(230, 300), c2, std::numbers::pi / 4, 7 * std::numbers::pi / 4, static_cast<uint8_t>(n % 2));
    // Wiring in several pens: dashed, dotted, dash-dot, wide.
    b.line(P(20, 40), P(220, 40), 0xE0BCFE, 1, 1);
    b.line(P(20, 50), P(220, 50), 0xE0BCFE, 1, 2);
    b.line(P(20, 60), P(220, 70), 0xA4CCF0, 0, 3);
    b.line(P(20, 80), P(220, 80), 0xA4CCF0, 1, 4);
    b.line(P(320, 40), P(560, 110), 0xB6FBB0, 3);
    b.line(P(330, 120), P(580, 120), 0xB6FBB0, 0);
    // The station's border.
    b.line(P(5, 5), P(595, 5), 0xC0C0C0, 1, 3);
    b.line(P(5, 395), P(595, 395), 0xC0C0C0, 1, 3);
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
        writeFile(g.libraryPath, blocks::fragmentLibraryBytes(numbered));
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

    scheme::TShemList list;
    Builder b(list.Items);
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
            b.line({x + sx, y + kTrackY}, {x + sx + len, y + kTrackY}, kTrack, 2, 0, section);
            sx += len;
        }
        // At the end of a row the line turns down to the next one, at the right end and the left
        // end in turn.
        if (col + 1 == cols) {
            const int32_t turnX = (row % 2 == 0) ? x + pitchX : 0;
            b.line({turnX, y + kTrackY}, {turnX, y + kTrackY + pitchY}, kTrack, 2, 0, section);
        }
        station(b, x, y, static_cast<int>(n), typical);
    }
    list.Items.resize(std::min(list.Items.size(), options.objects));
    for (size_t i = 0; i < list.Items.size(); ++i)
        if (auto* bern = dynamic_cast<scheme::TShemBern*>(list.Items[i].get())) bern->CalcBounds();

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

    scheme::TShemHeader header = scheme::TShemHeader::standard();
    header.setExtent(g.extent);
    scheme::TPartList parts;
    for (int i = 1; i <= 200; ++i) parts.Items.push_back(std::make_unique<scheme::TPart>(i, 0, 0, "S" + std::to_string(i)));
    writeFile(g.schemePath,
              scheme::schemeFileBytes(header, {"", "C:\\SKORNA\\FRAG.FRG", "", "", ""}, list, parts));
    return g;
}

View fitExtent(const Rect& extent, int32_t w, int32_t h) {
    const int64_t ew = std::max<int64_t>(1, int64_t{extent.right} - extent.left);
    const int64_t eh = std::max<int64_t>(1, int64_t{extent.bottom} - extent.top);
    const int64_t zoom = std::clamp<int64_t>(std::min(int64_t{w} * 100 / ew, int64_t{h} * 100 / eh), 1, 10000);
    return {static_cast<uint16_t>(zoom), extent.left, extent.top};
}

}  // namespace schemegen
