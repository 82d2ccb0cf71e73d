// Writes an NPO.DB of equipment states the way a state server replaces it: whole, put in place in one step
// (the table writer's own replace). Usage: npo_writer NPO.DB KOD NUM SOST [KOD NUM SOST]...
#include <cstdio>
#include <string>

#include "db/paradoxfile.h"
#include "platform/codec.h"
#include "site/tablelayouts.h"

int main(int argc, char** argv) {
    if (argc < 2 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: npo_writer NPO.DB KOD NUM SOST [KOD NUM SOST]...\n");
        return 2;
    }
    const std::string path = argv[1];
    db::TableImage image = db::makeImage(site::layouts::equipmentStates(), path);
    for (int i = 2; i + 2 < argc; i += 3) {
        std::string record(static_cast<size_t>(image.recordSize), '\0');
        const auto field = [&](const char* name) -> const db::FieldDef& {
            return image.fields.at(static_cast<size_t>(image.fieldIndex(name)));
        };
        db::encodeText(field("Kod"), record, platform::utf8ToCp1251(argv[i]), path);
        db::encodeInteger(field("Num"), record, std::stoll(argv[i + 1]), path);
        db::encodeText(field("Sost"), record, argv[i + 2], path);
        image.records.push_back(record);
    }
    db::writeTable(path, path, image);
    return 0;
}
