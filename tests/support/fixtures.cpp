/*
 * Test helpers: a temporary directory that lives as long as its object, scheme bytes built from a
 * spec, and thin wrappers that write or read whole files and register the stored classes.
 * schemeBytes lends the spec's object lists to the builder and takes them back afterwards.
 */
#include "support/fixtures.h"

#include <fstream>
#include <random>

namespace fixtures {

TempDir::TempDir() {
    std::random_device rd;
    // Two random numbers make up the name, so separate TempDirs very likely get separate folders.
    m_path = std::filesystem::temp_directory_path() /
             ("skorna-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::vector<uint8_t> schemeBytes(SchemeSpec& spec) {
    blocks::build::SchemeBuilder b;
    b.Header = spec.header;
    b.Header.setZoom(spec.zoom);
    b.setFragmentLibrary(spec.fragLibName);
    b.Objects.Items = std::move(spec.objects);
    b.Sections.Items = std::move(spec.sections);
    auto bytes = b.bytes();
    // The lists move back after the bytes are made, so the spec keeps its objects for later calls.
    spec.objects = std::move(b.Objects.Items);
    spec.sections = std::move(b.Sections.Items);
    return bytes;
}

void writeScheme(const std::string& path, SchemeSpec& spec) {
    writeBytes(path, schemeBytes(spec));
}

void writeLibrary(const std::string& path, const std::map<int, const blocks::TFragment*>& fragments) {
    blocks::build::writeFragmentLibrary(path, {fragments.begin(), fragments.end()});
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path) {
    return stream::readWholeFile(path);
}

void registerClasses() {
    blocks::registerAllClasses();
}

}  // namespace fixtures
