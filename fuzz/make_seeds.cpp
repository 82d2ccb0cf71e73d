// Writes the fuzzers' seed corpora with our own writers: make_seeds DIR creates DIR/scheme and
// DIR/fragments with whole, valid files of every stored class, DIR/table with a table of every
// layout the program uses (written by our table writer) and DIR/filter with the program's filters.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/sample.h"
#include "db/paradoxfile.h"
#include "fuzz/common.h"
#include "site/tablelayouts.h"
#include "support/samples.h"

namespace {

void put(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> get(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A table of `layout` with `rows` records whose fields all hold values (row i: numbers i + 1,
// texts "T<i>"), every fourth record left empty but for its first field.
void putTable(const std::filesystem::path& path, const std::vector<db::FieldSpec>& layout, int rows,
              const std::string& password = {}) {
    const std::string label = path.filename().string();
    db::TableImage image = db::makeImage(layout, label);
    for (int i = 0; i < rows; ++i) {
        std::string record(static_cast<size_t>(image.recordSize), '\0');
        for (size_t k = 0; k < image.fields.size(); ++k) {
            const auto& f = image.fields[k];
            if (k > 0 && i % 4 == 3) continue;
            switch (f.type) {
                case db::FieldType::Alpha: db::encodeText(f, record, ("T" + std::to_string(i)).substr(0, static_cast<size_t>(f.size)), label); break;
                case db::FieldType::Number:
                case db::FieldType::Currency: db::encodeDouble(f, record, i + 0.5); break;
                default: db::encodeInteger(f, record, i + 1, label);
            }
        }
        image.records.push_back(record);
    }
    image.autoInc = rows;
    if (!password.empty()) image.encryption = db::passwordChecksum(password);
    db::writeTable(path.string(), label, image, password);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    fuzz::registerOnce();
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir / "scheme");
    std::filesystem::create_directories(dir / "fragments");

    put(dir / "scheme" / "every-class.shm", samples::schemeBytes("C:\\SCHEMES\\FRAG.FRG"));
    int i = 0;
    for (const auto& bytes : samples::singleClassSchemes())
        put(dir / "scheme" / ("single-" + std::to_string(i++) + ".shm"), bytes);
    put(dir / "fragments" / "every-element.frg", samples::libraryBytes());

    // The sample installation's scheme and library.
    const auto sample = dir / "sample";
    cli::writeSample(sample.string());
    put(dir / "scheme" / "sample.shm", get(sample / "ss001.shm"));
    put(dir / "fragments" / "sample.frg", get(sample / "frag.frg"));
    std::filesystem::remove_all(sample);

    // Tables: every layout, empty and with records; one spanning several blocks; one encrypted
    // with the password the table target's session knows.
    const auto tables = dir / "table";
    std::filesystem::create_directories(tables);
    namespace L = site::layouts;
    const std::vector<std::pair<std::string, std::vector<db::FieldSpec>>> layouts = {
        {"PDOR", L::railways()},           {"PDIST", L::districts()},        {"PKR", L::circuits()},
        {"PSTALL", L::stationList()},      {"PPODALL", L::substationList()}, {"PRUALL", L::switchgearList()},
        {"NPO", L::equipmentStates()},     {"PST", L::circuitStations()},    {"PKP", L::controlPoints()},
        {"PRU", L::circuitSwitchgears()}};
    for (const auto& [name, layout] : layouts) {
        putTable(tables / (name + "-EMPTY.DB"), layout, 0);
        putTable(tables / (name + ".DB"), layout, 5);
    }
    putTable(tables / "NPO-BLOCKS.DB", L::equipmentStates(), 40);
    putTable(tables / "PDOR-PASSWORD.DB", L::railways(), 3, "skorna");
    putTable(tables / "NUMBERS.DB",
             {{"N", db::FieldType::Short}, {"V", db::FieldType::Number}, {"C", db::FieldType::Currency},
              {"D", db::FieldType::Date}, {"L", db::FieldType::Logical}, {"T", db::FieldType::Time}},
             6);

    // Filters as the program writes them, and the forms the parser knows.
    const auto filters = dir / "filter";
    std::filesystem::create_directories(filters);
    const char* texts[] = {"(Kod='S')and(Num=1)", "(XKS<>0)or(YKS<>0)", "KodKr='101'", "N=1", "XKS<>0",
                           "NDist=7", "KodKr='O''Hara'", "\"Zip/Postal Code\"='X'", "(Val>=2)and(D<'730001')",
                           "((Num<=-5)or(L=1))and not_a_field=1", "  ", "KodKr>=''"};
    int n = 0;
    for (const char* t : texts) {
        const std::string text = t;
        put(filters / ("filter-" + std::to_string(n++) + ".txt"), std::vector<uint8_t>(text.begin(), text.end()));
    }
    return 0;
}
