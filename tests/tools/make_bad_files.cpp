// Writes the catalogue of bad files: make_bad_files DIR writes every file, each named for its
// fault, and DIR/expected.tsv with what skorna-cli must answer for it. The files are checked in
// under tests/data/bad; a test runs this program again and compares, so the two never drift.
//
// expected.tsv: file, command, exit status, message. Status 1: the message is what skorna-cli
// prints on standard error after "skorna-cli: " (a scheme whose objects cannot be read is a
// failure too: the viewer would show it empty). Status 0: the file opens, and the message is the list of
// messages the viewer shows while loading it, joined by " | ". "{dir}" stands for the catalogue's directory.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "blocks/kinds.h"
#include "blocks/schemebuilder.h"
#include "db/paradoxfile.h"
#include "scheme/curves.h"
#include "scheme/shemfile.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Entry {
    std::string file;
    std::string command;
    int status;
    std::string message;
};

constexpr const char* kSchemeNotLoaded = "Схема не может быть загружена";
constexpr const char* kSectionsNotLoaded = "Список секций не может быть загружен";
constexpr const char* kQuickLinksNotLoaded = "Список быстрых ссылок не может быть загружен";
constexpr const char* kUnknownFormat = "Файл неизвестного формата";
constexpr const char* kReadError = "Stream read error";
constexpr const char* kCannotLoadLibrary = "Не могу загрузить файл фрагментов";

/// A scheme as written, with the offsets of its parts.
struct Scheme {
    Bytes bytes;
    size_t strings = 0;   ///< the five header strings
    size_t objects = 0;   ///< the object list: class index, count, objects
    size_t sections = 0;  ///< the section list
    size_t quick = 0;     ///< the quick links
    size_t table = 0;     ///< the class table
};

std::vector<std::unique_ptr<scheme::TShemObject>> plainObjects() {
    namespace build = blocks::build;
    std::vector<std::unique_ptr<scheme::TShemObject>> v;
    v.push_back(build::line({0, 100}, {400, 100}, 0xFFFFFF, 2, 1));
    v.push_back(build::rect({10, 10}, {60, 40}, 0, 0xFF, 1));
    v.push_back(build::text("TP-1", {20, 60}, 0, {.height = -16, .weight = 0}));
    v.push_back(build::arc({200, 150}, {300, 250}, 0, std::numbers::pi, 0, 1));
    v.push_back(build::curve({{0, 300}, {100, 200}, {200, 300}}, 0, 1));
    return v;
}

// Every scheme names a library; the viewer refuses a scheme whose library it cannot load.
constexpr const char* kGoodLibrary = "C:\\SCHEMES\\GOOD-LIBRARY.FRG";

Scheme writeScheme(std::vector<std::unique_ptr<scheme::TShemObject>> objects,
                   const std::string& fragLibName = kGoodLibrary,
                   const std::function<void(scheme::TShemFileObjStream&)>& adjust = {}) {
    scheme::TShemFileObjStream s("", "");
    s.Header = scheme::TShemHeader::standard();
    s.Strings[1] = fragLibName;
    if (adjust) adjust(s);
    s.OpenWrite();
    Scheme out;
    out.strings = 16 + 1024;
    out.objects = s.position();
    scheme::TShemList list;
    list.Items = std::move(objects);
    s.WriteObject(&list);
    out.sections = s.position();
    scheme::TPartList parts;
    parts.Add(std::make_unique<scheme::TPart>(1, 0, 0, "first"));
    parts.Add(std::make_unique<scheme::TPart>(2, 0, 0, "second"));
    s.WriteObject(&parts);
    out.quick = s.position();
    scheme::TQuickPoint quick;
    quick.TAQuickPoint[0] = {1, {100, 100}, "start"};
    s.WriteObject(&quick);
    out.table = s.position();
    s.Close();
    out.bytes = s.bytes();
    return out;
}

Scheme plainScheme() {
    return writeScheme(plainObjects());
}

void putI32(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

size_t find(const Bytes& b, const std::string& text, size_t from = 0) {
    const auto it =
        std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), text.begin(), text.end());
    if (it == b.end()) throw std::runtime_error("no " + text + " in the file");
    return static_cast<size_t>(it - b.begin());
}

/// The file with its data cut at `at` (an offset before the class table) and the class table
/// kept: the stream is whole, the part being read ends early.
Bytes cutData(const Scheme& s, size_t at) {
    Bytes b(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    b.insert(b.end(), s.bytes.begin() + static_cast<std::ptrdiff_t>(s.table), s.bytes.end());
    putI32(b, 12, static_cast<int32_t>(at));
    return b;
}

Bytes cutFile(const Bytes& bytes, size_t at) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes library(const std::function<void(stream::TacObjStream&)>& body) {
    stream::TacObjStream s;
    s.OpenWrite();
    body(s);
    s.Close();
    return s.bytes();
}

std::unique_ptr<blocks::TFragment> fragment() {
    auto f = std::make_unique<blocks::TFragment>();
    auto line = std::make_unique<blocks::TLine>();
    line->P2 = {20, 0};
    line->PenWidth = 1;
    f->Elements.List.push_back(std::move(line));
    return f;
}

Bytes numberedLibrary(int32_t number) {
    return library([&](stream::TacObjStream& s) {
        s.writeI32(2);
        s.writeI32(1);
        s.WriteObject(fragment().get());
        s.writeI32(number);
        s.WriteObject(fragment().get());
    });
}

}  // namespace

// A table as our writer makes it: the equipment-state layout with `rows` records (258 bytes each,
// all in the one data block while there are fewer than 64).
Bytes goodTable(const std::filesystem::path& dir, int rows) {
    const auto path = dir / "scratch-table.DB";
    db::TableImage image = db::makeImage({{"Kod", db::FieldType::Alpha, 1},
                                          {"Num", db::FieldType::Short},
                                          {"Sost", db::FieldType::Alpha, 255}},
                                         "scratch");
    for (int i = 0; i < rows; ++i) {
        std::string record(static_cast<size_t>(image.recordSize), '\0');
        db::encodeText(image.fields[0], record, "S", "scratch");
        db::encodeInteger(image.fields[1], record, i + 1, "scratch");
        image.records.push_back(record);
    }
    db::writeTable(path.string(), "scratch", image);
    std::ifstream f(path, std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    // The writer leaves the time of writing, memory addresses and one byte it never sets in the
    // header (fields no reader uses); clear them so that the catalogue is the same on every run.
    const size_t fields = image.fields.size();
    std::fill_n(bytes.begin() + 0x30, 8, 0);
    bytes[0x55] = 0;
    std::fill_n(bytes.begin() + 0x60, 4, 0);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(0x78 + 2 * fields), 4 * (fields + 1), 0);
    return bytes;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bad_files DIR\n");
        return 2;
    }
    blocks::registerAllClasses();
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    std::vector<Entry> entries;
    const auto put = [&](const std::string& name, const Bytes& bytes, const std::string& command, int status,
                         const std::string& message) {
        std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        entries.push_back({name, command, status, message});
    };
    // The library the schemes name and the scheme all others are damaged copies of: both valid,
    // so that only each file's own fault shows.
    put("good-library.frg", numberedLibrary(2), "fragments", 0, "");
    const Scheme plain = plainScheme();
    put("good-scheme.shm", plain.bytes, "dump", 0, "");
    const Bytes& good = plain.bytes;
    const std::string join = " | ";

    // Signature and header.
    {
        Bytes b = good;
        b[5] = 'X';
        put("wrong-signature.shm", b, "dump", 1, "Invalid acStream Format");
        b = good;
        putI32(b, 16, 400);
        put("wrong-format-number.shm", b, "dump", 1, kUnknownFormat);
        b = good;
        b[16 + 5 + 12] = '8';  // "MainShem 06/98"
        put("wrong-header-text.shm", b, "dump", 1, kUnknownFormat);
        put("shorter-than-signature.shm", cutFile(good, 30), "dump", 1, "Read beyond end of file");
    }
    // The class table.
    {
        Bytes b = good;
        b[find(b, "TShemText", plain.table) + 5] = 'X';
        put("unknown-class.shm", b, "dump", 1, "Class TShemXext not found");
        b = good;
        putI32(b, find(b, "TShemText", plain.table) + 9, 99);
        put("class-table-index-outside.shm", b, "dump", 1,
            "Invalid acStream Format (class TShemText has index 99 outside the class table)");
        b = good;
        putI32(b, plain.table, 1'000'000'000);
        put("absurd-class-count.shm", b, "dump", 1,
            "Invalid acStream Format (class table of 1000000000 entries)");
        b = good;
        putI32(b, 12, 0x7FFFFFF0);
        put("class-table-offset-beyond-end.shm", b, "dump", 1, kReadError);
        put("truncated-class-table.shm", cutFile(good, good.size() - 7), "dump", 1, kReadError);
    }
    // Truncated in every section.
    put("truncated-header-block.shm", cutFile(good, 600), "dump", 1, kReadError);
    put("truncated-header-strings.shm", cutFile(good, plain.strings + 3), "dump", 1, kReadError);
    put("cut-in-half.shm", cutFile(good, good.size() / 2), "dump", 1, kReadError);
    put("truncated-object-list.shm", cutData(plain, plain.objects + 40), "dump", 1, kSchemeNotLoaded);
    put("truncated-section-list.shm", cutData(plain, plain.sections + 20), "dump", 0,
        std::string(kSectionsNotLoaded) + join + kQuickLinksNotLoaded);
    put("truncated-quick-links.shm", cutData(plain, plain.quick + 30), "dump", 0, kQuickLinksNotLoaded);
    // Class indices and counts in the data.
    {
        Bytes b = good;
        putI32(b, plain.objects + 8, 99);
        put("class-index-outside-table.shm", b, "dump", 1, kSchemeNotLoaded);
        b = good;
        putI32(b, plain.objects + 8, -1);
        put("class-index-negative.shm", b, "dump", 1, kSchemeNotLoaded);
        b = good;
        putI32(b, plain.objects + 4, 0x7FFFFFFF);
        put("absurd-object-count.shm", b, "dump", 1, kSchemeNotLoaded);
        b = good;
        putI32(b, plain.objects + 4, -5);
        put("negative-object-count.shm", b, "dump", 1, kSchemeNotLoaded);
        b = good;
        putI32(b, plain.sections + 4, 500'000'000);
        put("absurd-section-count.shm", b, "dump", 0,
            std::string(kSectionsNotLoaded) + join + kQuickLinksNotLoaded);
        b = good;
        putI32(b, plain.objects,
               static_cast<int32_t>(b[plain.sections]));  // the section list's class in its place
        put("object-list-of-wrong-class.shm", b, "dump", 1, kSchemeNotLoaded);
    }
    // Overlong strings: longer than any reader holds.
    {
        auto objects = plainObjects();
        static_cast<scheme::TShemText&>(*objects[2]).Text = std::string(256, 'x');
        put("overlong-text.shm", writeScheme(std::move(objects)).bytes, "dump", 1, kSchemeNotLoaded);
        put("overlong-header-string.shm",
            writeScheme(plainObjects(), kGoodLibrary, [](auto& s) { s.Strings[0] = std::string(300, 'a'); })
                .bytes,
            "dump", 1, "Invalid acStream Format (string of 300 bytes)");
        Bytes b = good;
        putI32(b, find(b, "second", plain.sections) - 4, 100'000);
        put("overlong-section-name.shm", b, "dump", 0,
            std::string(kSectionsNotLoaded) + join + kQuickLinksNotLoaded);
    }
    // Curves with no control points and with more than the ten the basis table holds.
    for (int n : {0, 11}) {
        auto objects = plainObjects();
        auto& curve = static_cast<scheme::TShemBern&>(*objects[4]);
        curve.ControlPoints.clear();
        for (int i = 0; i < n; ++i) curve.ControlPoints.push_back({i * 10, i * 5});
        put("curve-with-" + std::to_string(n) + "-points.shm", writeScheme(std::move(objects)).bytes, "dump",
            1, kSchemeNotLoaded);
    }
    // Values beyond what the readers accept.
    {
        auto objects = plainObjects();
        static_cast<scheme::TShemLine&>(*objects[0]).P2.x = 2'147'483'647;
        put("coordinate-out-of-range.shm", writeScheme(std::move(objects)).bytes, "dump", 1,
            kSchemeNotLoaded);
        objects = plainObjects();
        static_cast<scheme::TShemRect&>(*objects[1]).PenWidth = -2'000'000'000;
        put("pen-width-out-of-range.shm", writeScheme(std::move(objects)).bytes, "dump", 1, kSchemeNotLoaded);
        objects = plainObjects();
        static_cast<scheme::TShemText&>(*objects[2]).Font.height = -2'147'483'647 - 1;
        put("font-size-out-of-range.shm", writeScheme(std::move(objects)).bytes, "dump", 1, kSchemeNotLoaded);
        objects = plainObjects();
        static_cast<scheme::TShemArc&>(*objects[3]).EndAngle = std::numeric_limits<double>::quiet_NaN();
        put("angle-not-a-number.shm", writeScheme(std::move(objects)).bytes, "dump", 1, kSchemeNotLoaded);
    }
    // Lists nested in lists, far deeper than any file of ours.
    {
        // A TShemList holds scheme objects only, so the nesting is written by hand: each level is
        // a class index of TShemList and a count of 1.
        Scheme s = plainScheme();
        Bytes b(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(s.objects));
        const int32_t listIndex = static_cast<int32_t>(s.bytes[s.objects]);
        for (int i = 0; i < 40; ++i) {
            b.resize(b.size() + 8);
            putI32(b, b.size() - 8, listIndex);
            putI32(b, b.size() - 4, 1);
        }
        b.insert(b.end(), s.bytes.begin() + static_cast<std::ptrdiff_t>(s.objects) + 8,
                 s.bytes.begin() + static_cast<std::ptrdiff_t>(s.table));
        const size_t table = b.size();
        b.insert(b.end(), s.bytes.begin() + static_cast<std::ptrdiff_t>(s.table), s.bytes.end());
        putI32(b, 12, static_cast<int32_t>(table));
        put("deep-nesting.shm", b, "dump", 1, kSchemeNotLoaded);
    }
    // Fragment libraries.
    put("fragment-number-0.frg", numberedLibrary(0), "fragments", 1,
        "Invalid acStream Format (fragment number 0)");
    put("fragment-number-501.frg", numberedLibrary(501), "fragments", 1,
        "Invalid acStream Format (fragment number 501)");
    put("fragment-number-negative.frg", numberedLibrary(-7), "fragments", 1,
        "Invalid acStream Format (fragment number -7)");
    {
        const Bytes lib = numberedLibrary(2);
        Bytes b = lib;
        b[0] = 'a';
        put("library-wrong-signature.frg", b, "fragments", 1, "Invalid acStream Format");
        put("library-cut-in-half.frg", cutFile(lib, lib.size() / 2), "fragments", 1, kReadError);
        b = lib;
        putI32(b, 16, 0x40000000);
        put("library-absurd-count.frg", b, "fragments", 1,
            "Invalid acStream Format (list of 1073741824 items)");
        b = lib;
        b[find(b, "TListElem") + 1] = 'Z';
        put("library-unknown-class.frg", b, "fragments", 1, "Class TZistElem not found");
        // A fragment whose element list holds a fragment instead of drawing elements: written
        // with an empty list, whose count then becomes 1 followed by a copy of the fragment record.
        b = library([](stream::TacObjStream& s) {
            s.writeI32(1);
            s.writeI32(1);
            const blocks::TFragment empty;
            s.WriteObject(&empty);
        });
        const size_t table = static_cast<size_t>(b[12]) | (static_cast<size_t>(b[13]) << 8);
        const size_t record = 16 + 8;
        Bytes copy(b.begin() + static_cast<std::ptrdiff_t>(record),
                   b.begin() + static_cast<std::ptrdiff_t>(table));
        putI32(b, table - 4, 1);
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(table), copy.begin(), copy.end());
        putI32(b, 12, static_cast<int32_t>(table + copy.size()));
        put("library-element-of-wrong-class.frg", b, "fragments", 1,
            "Invalid acStream Format (TFragment where TBaseElement was expected)");
    }
    // Schemes and their libraries.
    put("scheme-names-missing-library.shm", writeScheme(plainObjects(), "C:\\SCHEMES\\NOWHERE.FRG").bytes,
        "dump", 1, "Файл фрагментов не найден {dir}/NOWHERE.FRG");
    put("scheme-names-broken-library.shm",
        writeScheme(plainObjects(), "C:\\SCHEMES\\FRAGMENT-NUMBER-501.FRG").bytes, "dump", 1,
        std::string(kCannotLoadLibrary) +
            " {dir}/fragment-number-501.frg: Invalid acStream Format (fragment number 501)");

    // Tables. skorna-cli names a table by the path it was given.
    {
        const std::string table = "Table {dir}/";
        const Bytes goodDb = goodTable(dir, 10);
        put("table-cut-in-half.DB", cutFile(goodDb, goodDb.size() / 2), "table", 1,
            table + "table-cut-in-half.DB: the file is truncated");
        Bytes b = goodDb;
        b[4] = 7;  // the file type of a secondary index, not of a data table
        put("table-wrong-header.DB", b, "table", 1,
            table + "table-wrong-header.DB: the file is not a Paradox data table");
        // The data block names itself as the next one: reading must stop, not go round forever.
        b = goodDb;
        const size_t headerSize = b[2] | (b[3] << 8);
        b[headerSize] = 1;
        b[headerSize + 1] = 0;
        put("table-looping-block-chain.DB", b, "table", 1,
            table + "table-looping-block-chain.DB: the chain of data blocks is damaged");
    }

    std::ofstream tsv(dir / "expected.tsv", std::ios::trunc);
    tsv << "# file\tcommand\tstatus\tmessage (generated by tests/tools/make_bad_files.cpp)\n";
    for (const auto& e : entries)
        tsv << e.file << '\t' << e.command << '\t' << e.status << '\t' << e.message << '\n';
    return 0;
}
