/*
 * Tests cli::tableJson, which reads a Paradox table file and prints its field list and rows as
 * JSON, optionally filtered. writeSample builds a small table with text, integer, floating-point,
 * currency and logical fields: a full first row and a second row with most fields left zero. The
 * tests check the exact output, the filter, error messages that name the table or the filter, and
 * reading a fixture stored in another code page.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>

#include "../db/dbtestutil.h"
#include "cli/cmd_table.h"
#include "db/error.h"
#include "db/paradoxfile.h"

namespace {

// NPO-like table with a number and a currency field: two rows, the second mostly empty.
void writeSample(const std::filesystem::path& file) {
    db::TableImage image = db::makeImage({{"Kod", db::FieldType::Alpha, 1},
                                          {"Num", db::FieldType::Short},
                                          {"Sost", db::FieldType::Alpha, 255},
                                          {"Angle", db::FieldType::Number},
                                          {"Price", db::FieldType::Currency},
                                          {"On", db::FieldType::Logical}},
                                         "NPO");
    std::string r(static_cast<std::size_t>(image.recordSize), '\0');
    db::encodeText(image.fields[0], r, "T", "NPO");
    db::encodeInteger(image.fields[1], r, 3, "NPO");
    db::encodeText(image.fields[2], r, "\xEF\"1\n", "NPO");  // "п", a quote, a line break
    // Number and Currency fields are both written with encodeDouble.
    db::encodeDouble(image.fields[3], r, 1.5707963267948966);
    db::encodeDouble(image.fields[4], r, -1234.5);
    db::encodeInteger(image.fields[5], r, 1, "NPO");
    image.records.push_back(r);
    // The record buffer is zeroed again, so every field the second row does not set reads back as
    // null.
    r.assign(r.size(), '\0');
    db::encodeText(image.fields[0], r, "S", "NPO");
    db::encodeInteger(image.fields[1], r, 4, "NPO");
    image.records.push_back(r);
    db::writeTable(file, "NPO", image);
}

}  // namespace

TEST(TableCommand, PrintsTheFilteredViewAsJson) {
    dbtest::TempDir dir;
    // The file is written as NPO.DB and read below as npo.db.
    writeSample(dir / "NPO.DB");
    // Letter case of the name does not matter; one row a line.
    EXPECT_EQ(
        cli::tableJson(dir / "npo.db", std::nullopt, ""),
        "{\"fields\":[{\"name\":\"Kod\",\"type\":\"alpha\",\"size\":1},"
        "{\"name\":\"Num\",\"type\":\"short\",\"size\":2},"
        "{\"name\":\"Sost\",\"type\":\"alpha\",\"size\":255},"
        "{\"name\":\"Angle\",\"type\":\"number\",\"size\":8},"
        "{\"name\":\"Price\",\"type\":\"currency\",\"size\":8},"
        "{\"name\":\"On\",\"type\":\"logical\",\"size\":1}],\"rows\":[\n"
        "{\"Kod\":\"T\",\"Num\":3,\"Sost\":\"п\\\"1\\n\",\"Angle\":1.5707963267948966,\"Price\":-1234.5,"
        "\"On\":true},\n"
        "{\"Kod\":\"S\",\"Num\":4,\"Sost\":null,\"Angle\":null,\"Price\":null,\"On\":null}]}");

    // Only the S row has Num above 3.
    const std::string filtered = cli::tableJson(dir / "NPO.DB", "Num>3", "");
    EXPECT_NE(filtered.find("\"Kod\":\"S\""), std::string::npos);
    EXPECT_EQ(filtered.find("\"Kod\":\"T\""), std::string::npos);
    // An empty filter passes every record.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(cli::tableJson(dir / "NPO.DB", "", "")))
                  .object()["rows"]
                  .toArray()
                  .size(),
              2);
}

TEST(TableCommand, FailuresNameTheTableOrTheFilter) {
    dbtest::TempDir dir;
    writeSample(dir / "NPO.DB");
    const struct {
        const char* file;
        const char* filter;
        const char* message;
    } cases[] = {
        {"NPO.DB", "Num>", "bad filter"},
        {"NPO.DB", "Nothing=1", "Nothing"},
        {"MISSING.DB", nullptr, "MISSING.DB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.filter ? c.filter : ""));
        try {
            (void)cli::tableJson(dir / c.file, c.filter ? std::optional<std::string>(c.filter) : std::nullopt,
                                 "");
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(TableCommand, ReadsForeignCodePages) {
    dbtest::TempDir dir;
    // SKORNA_PARADOX_FIXTURES names the directory of the stored sample tables. The copy is read
    // from the temporary directory.
    std::filesystem::copy_file(std::string(SKORNA_PARADOX_FIXTURES) + "/CUSTOMER.DB", dir / "CUSTOMER.DB");
    const std::string out = cli::tableJson(dir / "CUSTOMER.DB", "CustNo=1", "");
    // An autoinc field is reported with size 4, and the CustNo=1 filter selects exactly that
    // customer.
    EXPECT_NE(out.find("{\"name\":\"CustNo\",\"type\":\"autoinc\",\"size\":4}"), std::string::npos);
    EXPECT_NE(out.find("\"CustNo\":1,\"FirstName\":\"Luke\""), std::string::npos);
}
