// A small scheme of our own making, so that anyone can see the viewer draw without real data.

#include "cli/sample.h"

#include <filesystem>
#include <numbers>
#include <stdexcept>

#include "blocks/schemebuilder.h"
#include "platform/codec.h"

namespace cli {

namespace {

namespace build = blocks::build;
using build::elementLine;
using platform::Point;

std::unique_ptr<blocks::TFragment> disconnector() {
    // A knife switch: two contacts and a blade, linked 30 units to the right.
    auto f = build::fragment(1, {30, 0}, {15, -10});
    f->Elements.List.push_back(elementLine({0, 0}, {8, 0}, 2));
    f->Elements.List.push_back(elementLine({8, 0}, {22, -8}, 2));
    f->Elements.List.push_back(elementLine({22, 0}, {30, 0}, 2));
    return f;
}

std::unique_ptr<blocks::TFragment> breaker() {
    auto f = build::fragment(0, {30, 0}, {15, -12});
    f->Elements.List.push_back(elementLine({0, 0}, {8, 0}, 2));
    f->Elements.List.push_back(build::elementBox<blocks::TRectangle>({8, -6}, {22, 6}, false, 2));
    f->Elements.List.push_back(elementLine({22, 0}, {30, 0}, 2));
    return f;
}

std::unique_ptr<blocks::TFragment> transformer() {
    auto f = build::fragment(2, {0, 40});
    for (int y : {0, 16})
        f->Elements.List.push_back(build::elementBox<blocks::TCircle>({-12, y}, {12, y + 24}, false, 2));
    f->Elements.List.push_back(build::elementArc({-6, 44}, {6, 56}, 1));
    return f;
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
        build::writeFragmentLibrary(dir + "/frag.frg", {{1, d.get()}, {2, b.get()}, {3, t.get()}});
    }

    build::SchemeBuilder s;
    s.setFragmentLibrary("C:\\SKORNA\\FRAG.FRG");
    const auto text = [&](const char* utf8, Point at, platform::ColorRef color, int32_t height,
                          int32_t escapement = 0) {
        s.text(platform::utf8ToCp1251(utf8), at, color, {.height = height, .escapement = escapement});
    };
    // Two tracks of catenary, sections in different colours, split by section insulators.
    const platform::ColorRef colours[] = {0xFFFF00, 0x00FFFF, 0xB6FBB0};
    for (int track = 0; track < 2; ++track) {
        const int y = 200 + track * 120;
        for (int k = 0; k < 3; ++k)
            s.line({40 + k * 400, y}, {400 + k * 400, y}, colours[k], 2, 1 + k + track * 3);
        for (int k = 0; k < 2; ++k)
            s.device<blocks::TBlockManual>(k == 0 ? 1 : 2, {400 + k * 400, y}, 0xC0C0C0, 0,
                                           101 + k + track * 2, 1,
                                           platform::utf8ToCp1251(k == 0 ? "Р-1" : "В-2"), {0, 10});
    }
    // Station buildings and names.
    s.rect({520, 380}, {680, 430}, 5, 0xFFFFFF, 2);
    text("ст. Липова", {530, 440}, 0xFFFFFF, -19);
    text("Перегін Липова — Дубове", {100, 150}, 0xCCFAFB, -16);
    text("ПС-110", {1180, 420}, 0xFFFFFF, -14, 900);
    // A feeder coming down from the substation as a curve, and a transformer turned on its side.
    s.curve({{1100, 320}, {1150, 420}, {1250, 380}, {1220, 480}}, 0xFFFFFF, 2);
    s.arc({1180, 440}, {1260, 520}, 0, std::numbers::pi, 0x0000FF, 2, 1);
    for (int r : {0, 3}) s.device<blocks::TBlockEquipment>(3, {1000 + r * 40, 420}, 0xFFFFFF, r, 500, r);
    auto& ref = s.block<blocks::TBlockRef>(1, {80, 380}, 0);
    ref.RefKind = 'Q';
    ref.RefNumber = 7;

    for (int i = 1; i <= 6; ++i) s.section(i, platform::utf8ToCp1251("Секція " + std::to_string(i)));
    s.write(dir + "/ss001.shm");
}

}  // namespace cli
