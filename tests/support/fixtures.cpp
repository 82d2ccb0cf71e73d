#include "support/fixtures.h"

#include <fstream>
#include <random>

namespace fixtures {

TempDir::TempDir() {
    std::random_device rd;
    m_path = std::filesystem::temp_directory_path() / ("skorna-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::vector<uint8_t> schemeBytes(SchemeSpec& spec) {
    scheme::TShemHeader header = spec.header;
    header.setZoom(spec.zoom);
    scheme::TShemList list;
    list.Items = std::move(spec.objects);
    scheme::TPartList parts;
    parts.Items = std::move(spec.sections);
    auto bytes = scheme::schemeFileBytes(header, {"", spec.fragLibName, "", "", ""}, list, parts);
    spec.objects = std::move(list.Items);
    spec.sections = std::move(parts.Items);
    return bytes;
}

void writeScheme(const std::string& path, SchemeSpec& spec) { writeBytes(path, schemeBytes(spec)); }

void writeLibrary(const std::string& path, const std::map<int, const blocks::TFragment*>& fragments) {
    writeBytes(path, blocks::fragmentLibraryBytes({fragments.begin(), fragments.end()}));
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path) { return stream::readWholeFile(path); }

std::unique_ptr<scheme::TShemLine> line(platform::Point a, platform::Point b, uint32_t color, uint16_t width,
                                        int32_t section) {
    auto l = std::make_unique<scheme::TShemLine>();
    l->P1 = a;
    l->P2 = b;
    l->Color = color;
    l->PenWidth = width;
    l->Section = section;
    return l;
}

std::unique_ptr<scheme::TShemRect> rect(platform::Point a, platform::Point b, uint8_t brush, uint32_t color) {
    auto r = std::make_unique<scheme::TShemRect>();
    r->P1 = a;
    r->P2 = b;
    r->BrushStyle = brush;
    r->Color = color;
    return r;
}

std::unique_ptr<blocks::TFragment> lineFragment(std::initializer_list<std::pair<platform::Point, platform::Point>> lines,
                                                platform::Point link, platform::Point mark) {
    auto f = std::make_unique<blocks::TFragment>();
    f->Kind = 1;
    f->LinkPoint = link;
    f->MarkPoint = mark;
    for (const auto& [a, b] : lines) {
        auto e = std::make_unique<blocks::TLine>();
        e->P1 = a;
        e->P2 = b;
        e->PenWidth = 1;
        f->Elements.List.push_back(std::move(e));
    }
    return f;
}

void registerClasses() { blocks::registerAllClasses(); }

}  // namespace fixtures
