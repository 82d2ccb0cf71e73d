#pragma once
// Whole-file access to Paradox tables. A table is read at once into a TableImage (field list, header
// values and the raw bytes of every live record) and written back as a complete new file that
// replaces the old one atomically. Record bytes stay in the file's own encoding (Windows-1251 for
// our tables); nothing is recoded.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace db {

enum class FieldType {
    Alpha,
    Date,
    Short,
    Long,
    Currency,
    Number,
    Logical,
    Memo,
    Blob,
    FmtMemo,
    Ole,
    Graphic,
    Time,
    Timestamp,
    AutoInc,
    Bcd,
    Bytes,
};

/// Lower-case type name used in listings ("alpha", "short", "long", "autoinc", ...).
std::string_view fieldTypeName(FieldType type);

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Alpha;
    int size = 0;    // bytes in the record
    int offset = 0;  // position in the record

    [[nodiscard]] bool isInteger() const {
        return type == FieldType::Short || type == FieldType::Long || type == FieldType::AutoInc;
    }
};

/// What a new table is made of: name, type and, for alpha fields, the width in characters.
struct FieldSpec {
    std::string name;
    FieldType type;
    int size = 0;
};

struct TableImage {
    std::vector<FieldDef> fields;
    int recordSize = 0;
    int codePage = 1251;
    int fileVersion = 70;
    int primaryKeyFields = 0;
    int blockSizeKb = 2;
    int32_t autoInc = 0;
    uint32_t encryption = 0;  // password checksum; 0 for an unencrypted table
    std::vector<std::string> records;  // raw record images, recordSize bytes each

    /// Case-insensitive field lookup; -1 when the table has no such field.
    [[nodiscard]] int fieldIndex(std::string_view name) const;
};

/// Upper bounds that keep a damaged or hostile file from exhausting memory.
inline constexpr std::uintmax_t kMaxTableFileBytes = 256u * 1024u * 1024u;

/// Reads a whole table. `label` names the table in error messages. Encrypted tables are read only
/// when one of `passwords` matches the table's password. Throws DbError.
TableImage readTable(const std::string& path, const std::string& label,
                     const std::vector<std::string>& passwords);

/// Writes `image` as a complete table to a temporary file beside `path` and renames it over `path`,
/// so readers see either the old or the new table, never a partial one. `password` encrypts the
/// table (needed when image.encryption is set). A keyed table (primaryKeyFields > 0) gets a new
/// primary index built from the new file and put in place the same way, at primaryIndexPath();
/// the records must then be in key order already. A table with secondary index files beside it
/// is refused, since those would go stale. Throws DbError; the old files are then untouched.
void writeTable(const std::string& path, const std::string& label, const TableImage& image,
                const std::string& password = {});

/// A table written whole beside its file (and its primary index beside the index), not yet in
/// place. Dropped uncommitted, the new files are removed.
class PreparedTable {
public:
    struct Impl;
    explicit PreparedTable(std::unique_ptr<Impl> impl);
    PreparedTable(PreparedTable&&) noexcept;
    PreparedTable& operator=(PreparedTable&&) noexcept;
    ~PreparedTable();

    /// (new file, file it replaces), in the order commit() renames them.
    std::vector<std::pair<std::string, std::string>> renames() const;
    /// Puts the new files in place. Throws DbError.
    void commit();
    /// The new files are someone else's to rename (a commit journal's): never removed by this.
    void release();
    /// Removes a primary index left from an earlier keyed table when the new table has none.
    void removeStaleIndex() const;

private:
    std::unique_ptr<Impl> m;
};

/// What writeTable writes, left beside the table for the caller to commit. Throws DbError.
PreparedTable prepareTable(const std::string& path, const std::string& label, const TableImage& image,
                           const std::string& password = {});

/// Removes the unfinished replacements that writers killed mid-write left in `dir` (hidden files
/// ".<table>.XXXXXX"); files whose writer is still at work are left alone. Returns the paths removed.
std::vector<std::string> removeStaleReplacements(const std::string& dir);

/// The primary index file of a table: "<name>.PX" beside it in whatever letter case exists,
/// else in the letter case of the table's extension ("CUSTOMER.DB" -> "CUSTOMER.PX", "pst.db" -> "pst.px").
std::string primaryIndexPath(const std::string& tablePath);

/// Secondary index files beside a table ("<name>.X02", "<name>.YG0", ... in any letter case), sorted.
std::vector<std::string> secondaryIndexFiles(const std::string& tablePath);

/// Field list of a new table; alpha sizes are checked (1..255). The first `primaryKeyFields`
/// fields make up the key (0: an unkeyed table). Throws DbError.
TableImage makeImage(const std::vector<FieldSpec>& fields, const std::string& label, int primaryKeyFields = 0);

/// The checksum that an encrypted table stores for its password.
uint32_t passwordChecksum(const std::string& password);

// Field values inside a raw record. Paradox stores numbers big-endian with the sign bit flipped and
// marks an empty field with all-zero bytes.
[[nodiscard]] bool fieldIsNull(const FieldDef& field, const std::string& record);
/// Integer value of a short, long, autoincrement, date, time or logical field; nullopt when empty.
[[nodiscard]] std::optional<int64_t> decodeInteger(const FieldDef& field, const std::string& record);
/// Value of a number, currency or timestamp field; nullopt when empty.
[[nodiscard]] std::optional<double> decodeDouble(const FieldDef& field, const std::string& record);
/// Text bytes of an alpha field (up to the first zero byte), or of the inline part of a memo.
[[nodiscard]] std::string decodeText(const FieldDef& field, const std::string& record);
/// Display text of any field: digits for numbers, "YYYY-MM-DD" for dates, "" when empty.
[[nodiscard]] std::string displayText(const FieldDef& field, const std::string& record);

void encodeNull(const FieldDef& field, std::string& record);
/// Stores an integer into a short/long/autoincrement/date/time/logical field; throws DbError
/// (naming `label`) when the value does not fit.
void encodeInteger(const FieldDef& field, std::string& record, int64_t value, const std::string& label);
void encodeDouble(const FieldDef& field, std::string& record, double value);
/// Stores text bytes into an alpha field; throws DbError when longer than the field.
void encodeText(const FieldDef& field, std::string& record, std::string_view text, const std::string& label);

}  // namespace db
