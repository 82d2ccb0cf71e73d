// A small scheme of our own making, so that anyone can see the viewer draw without real data.

#include "cli/sample.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "blocks/kinds.h"
#include "platform/codec.h"
#include "platform/safefile.h"
#include "scheme/curves.h"
#include "scheme/shemfile.h"

namespace cli {

namespace {

using platform::Point;

std::unique_ptr<blocks::TLine> el(Point a, Point b, int32_t width = 1) {
    auto e = std::make_unique<blocks::TLine>();
    e->P1 = a;
    e->P2 = b;
    e->PenWidth = width;
    return e;
}

std::unique_ptr<blocks::TFragment> disconnector() {
    // A knife switch: two contacts and a blade, linked 30 units to the right.
    auto f = std::make_unique<blocks::TFragment>();
    f->Kind = 1;
    f->LinkPoint = {30, 0};
    f->MarkPoint = {15, -10};
    f->Elements.List.push_back(el({0, 0}, {8, 0}, 2));
    f->Elements.List.push_back(el({8, 0}, {22, -8}, 2));
    f->Elements.List.push_back(el({22, 0}, {30, 0}, 2));
    return f;
}

std::unique_ptr<blocks::TFragment> breaker() {
    auto f = std::make_unique<blocks::TFragment>();
    f->Kind = 0;
    f->LinkPoint = {30, 0};
    f->MarkPoint = {15, -12};
    f->Elements.List.push_back(el({0, 0}, {8, 0}, 2));
    auto box = std::make_unique<blocks::TRectangle>();
    box->P1 = {8, -6};
    box->P2 = {22, 6};
    box->PenWidth = 2;
    f->Elements.List.push_back(std::move(box));
    f->Elements.List.push_back(el({22, 0}, {30, 0}, 2));
    return f;
}

std::unique_ptr<blocks::TFragment> transformer() {
    auto f = std::make_unique<blocks::TFragment>();
    f->Kind = 2;
    f->LinkPoint = {0, 40};
    for (int y : {0, 16}) {
        auto c = std::make_unique<blocks::TCircle>();
        c->P1 = {-12, y};
        c->P2 = {12, y + 24};
        c->PenWidth = 2;
        f->Elements.List.push_back(std::move(c));
    }
    auto arc = std::make_unique<blocks::TArc>();
    arc->P1 = {-6, 44};
    arc->P2 = {6, 56};
    arc->Half = 1;
    arc->PenWidth = 1;
    f->Elements.List.push_back(std::move(arc));
    return f;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::writeFileWhole(path,
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::unique_ptr<scheme::TShemText> text(const char* utf8, Point at, platform::ColorRef color, int32_t height,
                                        int32_t escapement = 0) {
    auto t = std::make_unique<scheme::TShemText>();
    t->Text = platform::utf8ToCp1251(utf8);
    t->X = at.x;
    t->Y = at.y;
    t->Color = color;
    t->Font.height = height;
    t->Font.weight = 400;
    t->Font.escapement = escapement;
    t->Font.setFace("Arial");
    return t;
}

}  // namespace

void writeSample(const std::string& dir, bool force) {
    // A circuit's own library or scheme is never replaced by the sample unless asked to.
    for (const char* name : {"/frag.frg", "/ss001.shm"}) {
        std::error_code ec;
        if (!force && std::filesystem::exists(std::filesystem::symlink_status(dir + name, ec)))
            throw std::runtime_error(dir + name + " exists already; give --force to overwrite it");
    }
    std::filesystem::create_directories(dir);
    {
        auto d = disconnector();
        auto b = breaker();
        auto t = transformer();
        writeFile(dir + "/frag.frg",
                  blocks::fragmentLibraryBytes({{1, d.get()}, {2, b.get()}, {3, t.get()}}));
    }

    scheme::TShemList list;
    auto add = [&](auto obj) { list.Items.push_back(std::move(obj)); };
    const auto line = [&](Point a, Point b, platform::ColorRef c, uint16_t w, int32_t section) {
        auto l = std::make_unique<scheme::TShemLine>();
        l->P1 = a;
        l->P2 = b;
        l->Color = c;
        l->PenWidth = w;
        l->Section = section;
        add(std::move(l));
    };
    // Two tracks of catenary, sections in different colours, split by section insulators.
    const platform::ColorRef colours[] = {0xFFFF00, 0x00FFFF, 0xB6FBB0};
    for (int track = 0; track < 2; ++track) {
        const int y = 200 + track * 120;
        for (int s = 0; s < 3; ++s) line({40 + s * 400, y}, {400 + s * 400, y}, colours[s], 2, 1 + s + track * 3);
        for (int s = 0; s < 2; ++s) {
            auto gap = std::make_unique<blocks::TBlockManual>();
            gap->FragmentNo = s == 0 ? 1 : 2;
            gap->Origin = {400 + s * 400, y};
            gap->Color = 0xC0C0C0;
            gap->EqCode = 101 + s + track * 2;
            gap->EqNum = 1;
            gap->Label = platform::utf8ToCp1251(s == 0 ? "Р-1" : "В-2");
            gap->LabelPos = {0, 10};
            add(std::move(gap));
        }
    }
    // Station buildings and names.
    auto station = std::make_unique<scheme::TShemRect>();
    station->P1 = {520, 380};
    station->P2 = {680, 430};
    station->Color = 0xFFFFFF;
    station->PenWidth = 2;
    station->BrushStyle = 5;
    add(std::move(station));
    add(text("ст. Липова", {530, 440}, 0xFFFFFF, -19));
    add(text("Перегін Липова — Дубове", {100, 150}, 0xCCFAFB, -16));
    add(text("ПС-110", {1180, 420}, 0xFFFFFF, -14, 900));
    // A feeder coming down from the substation as a curve, and a transformer turned on its side.
    auto curve = std::make_unique<scheme::TShemBern>();
    curve->Color = 0xFFFFFF;
    curve->PenWidth = 2;
    curve->ControlPoints = {{1100, 320}, {1150, 420}, {1250, 380}, {1220, 480}};
    curve->CalcBounds();
    add(std::move(curve));
    auto arc = std::make_unique<scheme::TShemArc>();
    arc->P1 = {1180, 440};
    arc->P2 = {1260, 520};
    arc->Color = 0x0000FF;
    arc->PenWidth = 2;
    arc->BrushStyle = 1;
    arc->StartAngle = 0;
    arc->EndAngle = std::numbers::pi;
    add(std::move(arc));
    for (int r : {0, 3}) {
        auto tr = std::make_unique<blocks::TBlockEquipment>();
        tr->FragmentNo = 3;
        tr->Origin = {1000 + r * 40, 420};
        tr->Rotation = r;
        tr->Color = 0xFFFFFF;
        tr->EqCode = 500;
        tr->EqNum = r;
        add(std::move(tr));
    }
    auto ref = std::make_unique<blocks::TBlockRef>();
    ref->FragmentNo = 1;
    ref->Origin = {80, 380};
    ref->RefKind = 'Q';
    ref->RefNumber = 7;
    add(std::move(ref));

    scheme::TPartList parts;
    for (int i = 1; i <= 6; ++i)
        parts.Add(std::make_unique<scheme::TPart>(i, 0, 0, platform::utf8ToCp1251("Секція " + std::to_string(i))));
    writeFile(dir + "/ss001.shm",
              scheme::schemeFileBytes(scheme::TShemHeader::standard(),
                                      {"", "C:\\SKORNA\\FRAG.FRG", "", "", ""}, list, parts));
}

}  // namespace cli
