#pragma once
// Small scheme files and fragment libraries for the tests, written by the scheme builder.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "blocks/schemebuilder.h"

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

// The objects and fragments of the scheme builder, under the names the tests know them by.
using blocks::build::block;
using blocks::build::line;
using blocks::build::lineFragment;
using blocks::build::rect;

/// Registers every stored class once.
void registerClasses();

}  // namespace fixtures
