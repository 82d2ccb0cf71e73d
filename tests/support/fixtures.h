#pragma once
// Small scheme files and fragment libraries written with our own stream writer.

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "blocks/kinds.h"
#include "scheme/curves.h"
#include "scheme/shemfile.h"

namespace fixtures {

/// A fresh directory under the system's temporary folder, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    [[nodiscard]] std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

struct SchemeSpec {
    std::vector<std::unique_ptr<scheme::TShemObject>> objects;
    std::vector<std::unique_ptr<scheme::TPart>> sections;
    std::string fragLibName;  ///< as the editor stores it, e.g. "C:\\SCHEMES\\FRAG.FRG"
    int32_t zoom = 100;
    scheme::TShemHeader header = scheme::TShemHeader::standard();
};

/// Writes a scheme file; the header's zoom is set from spec.zoom.
void writeScheme(const std::string& path, SchemeSpec& spec);
/// The bytes of a scheme file.
std::vector<uint8_t> schemeBytes(SchemeSpec& spec);
void writeLibrary(const std::string& path, const std::map<int, const blocks::TFragment*>& fragments);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);

std::unique_ptr<scheme::TShemLine> line(platform::Point a, platform::Point b, uint32_t color = 0xFFFFFF,
                                        uint16_t width = 1, int32_t section = 0);
std::unique_ptr<scheme::TShemRect> rect(platform::Point a, platform::Point b, uint8_t brush = 1, uint32_t color = 0xFFFFFF);
/// A fragment of line elements given as point pairs.
std::unique_ptr<blocks::TFragment> lineFragment(std::initializer_list<std::pair<platform::Point, platform::Point>> lines,
                                                platform::Point link = {}, platform::Point mark = {});
template <class T>
std::unique_ptr<T> block(int fragment, platform::Point origin, uint32_t color = 0xFFFFFF, int rotation = 0) {
    auto b = std::make_unique<T>();
    b->FragmentNo = fragment;
    b->Origin = origin;
    b->Color = color;
    b->Rotation = rotation;
    return b;
}

/// Registers every stored class once.
void registerClasses();

}  // namespace fixtures
