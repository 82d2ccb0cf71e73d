#include "db/paradoxfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "db/error.h"
#include "platform/safefile.h"

extern "C" {
#include <paradox.h>
}

namespace db {

namespace {

struct TypeInfo {
    int code;
    FieldType type;
    std::string_view name;
};

constexpr std::array<TypeInfo, 17> kTypes{{
    {pxfAlpha, FieldType::Alpha, "alpha"},
    {pxfDate, FieldType::Date, "date"},
    {pxfShort, FieldType::Short, "short"},
    {pxfLong, FieldType::Long, "long"},
    {pxfCurrency, FieldType::Currency, "currency"},
    {pxfNumber, FieldType::Number, "number"},
    {pxfLogical, FieldType::Logical, "logical"},
    {pxfMemoBLOb, FieldType::Memo, "memo"},
    {pxfBLOb, FieldType::Blob, "blob"},
    {pxfFmtMemoBLOb, FieldType::FmtMemo, "fmtmemo"},
    {pxfOLE, FieldType::Ole, "ole"},
    {pxfGraphic, FieldType::Graphic, "graphic"},
    {pxfTime, FieldType::Time, "time"},
    {pxfTimestamp, FieldType::Timestamp, "timestamp"},
    {pxfAutoInc, FieldType::AutoInc, "autoinc"},
    {pxfBCD, FieldType::Bcd, "bcd"},
    {pxfBytes, FieldType::Bytes, "bytes"},
}};

const TypeInfo* typeByCode(int code) {
    for (const auto& t : kTypes)
        if (t.code == code) return &t;
    return nullptr;
}

int codeOf(FieldType type) {
    for (const auto& t : kTypes)
        if (t.type == type) return t.code;
    return pxfAlpha;
}

// Size that a field of a fixed-size type must have in the record.
int fixedSize(FieldType type) {
    switch (type) {
        case FieldType::Short: return 2;
        case FieldType::Long:
        case FieldType::AutoInc:
        case FieldType::Date:
        case FieldType::Time: return 4;
        case FieldType::Logical: return 1;
        case FieldType::Number:
        case FieldType::Currency:
        case FieldType::Timestamp: return 8;
        default: return 0;
    }
}

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

[[noreturn]] void fail(const std::string& label, const std::string& problem) {
    throw DbError("Table " + label + ": " + problem);
}

DbError::Cause causeOf(const platform::WriteError& e) {
    switch (e.cause()) {
        case platform::WriteCause::DiskFull:
            return DbError::Cause::DiskFull;
        case platform::WriteCause::ReadOnlyFileSystem:
            return DbError::Cause::ReadOnlyFileSystem;
        case platform::WriteCause::NoPermission:
            return DbError::Cause::NoPermission;
        case platform::WriteCause::Other:
            break;
    }
    return DbError::Cause::Other;
}

// pxlib reports errors through a callback; keep the first message so that the exception can say it.
// The same record holds what pxlib allocated for one document. pxlib frees some memory twice when
// it refuses a damaged file (the field list, once in the failed open and again in PX_delete), so
// its frees only mark a block released and a document's memory is given back when it is deleted:
// a second free of a block is then harmless, and what pxlib forgets is not lost either.
struct PxErrors {
    std::string message;
    std::unordered_map<void*, size_t> live;  ///< blocks pxlib holds, with their sizes
    std::vector<void*> released;
};

// The record of the document being made: PX_new3 allocates before the document knows its record.
thread_local PxErrors* t_constructing = nullptr;

PxErrors& recordOf(pxdoc_t* p) {
    return t_constructing ? *t_constructing : *static_cast<PxErrors*>(p->errorhandler_user_data);
}

// Every block starts zeroed: pxlib writes parts of its buffers that it never filled into the
// headers of the files it makes, which would otherwise carry whatever the memory held before.
void* pxAlloc(pxdoc_t* p, size_t size, const char*) {
    void* mem = std::calloc(1, size ? size : 1);
    if (mem) recordOf(p).live.emplace(mem, size);
    return mem;
}

void* pxRealloc(pxdoc_t* p, void* mem, size_t size, const char* caller) {
    if (!mem) return pxAlloc(p, size, caller);
    PxErrors& r = recordOf(p);
    const auto it = r.live.find(mem);
    if (it == r.live.end()) return nullptr;  // a block pxlib already gave back
    const size_t old = it->second;
    void* moved = std::realloc(mem, size ? size : 1);
    if (!moved) return nullptr;
    if (size > old) std::memset(static_cast<char*>(moved) + old, 0, size - old);
    r.live.erase(mem);
    r.live.emplace(moved, size);
    return moved;
}

void* pxCalloc(pxdoc_t* p, size_t size, const char* caller) { return pxAlloc(p, size, caller); }

void pxFree(pxdoc_t* p, void* mem) {
    PxErrors& r = recordOf(p);
    if (mem && r.live.erase(mem)) r.released.push_back(mem);
}

// The table file as pxlib reads it: a stream that ends at the end of the file and allows each pxlib
// call a budget of reads and seeks. pxlib follows the chain of data blocks without checks, and the block heads
// of an encrypted table are encrypted, so our own walk of the chain cannot vouch for them; a looping
// or wild chain then ends in a failed read instead of going round forever.
class BoundedFile {
public:
    BoundedFile(const std::string& path, const std::string& label) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) fail(label, std::string("cannot open the file: ") + std::strerror(errno));
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) {
            ::close(m_fd);
            fail(label, "cannot read the file size");
        }
        m_size = st.st_size;
        const cookie_io_functions_t io{&BoundedFile::read, nullptr, &BoundedFile::seek, nullptr};
        m_fp = fopencookie(this, "rb", io);
        if (!m_fp) {
            ::close(m_fd);
            fail(label, "cannot open the file");
        }
    }
    ~BoundedFile() {
        std::fclose(m_fp);
        ::close(m_fd);
    }
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    FILE* get() const { return m_fp; }
    /// Allows the next pxlib call `reads` reads and seeks of the file.
    void budgetReads(std::size_t reads) {
        m_readsLeft = reads;
        m_exhausted = false;
    }
    bool exhausted() const { return m_exhausted; }

private:
    // Takes one read or seek from the budget; false (errno EIO) once it is spent.
    bool spend() {
        if (m_readsLeft == 0) {
            m_exhausted = true;
            errno = EIO;
            return false;
        }
        --m_readsLeft;
        return true;
    }
    static ssize_t read(void* cookie, char* buffer, size_t size) {
        auto* self = static_cast<BoundedFile*>(cookie);
        if (!self->spend()) return -1;
        if (self->m_pos >= self->m_size) return 0;
        const ssize_t n = ::pread(self->m_fd, buffer, std::min<off_t>(static_cast<off_t>(size), self->m_size - self->m_pos), self->m_pos);
        if (n > 0) self->m_pos += n;
        return n;
    }
    static int seek(void* cookie, off64_t* offset, int whence) {
        auto* self = static_cast<BoundedFile*>(cookie);
        if (!self->spend()) return -1;
        const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self->m_pos : self->m_size;
        if (*offset > self->m_size - base || base + *offset < 0) {
            errno = EINVAL;
            return -1;
        }
        self->m_pos = base + *offset;
        *offset = self->m_pos;
        return 0;
    }

    int m_fd = -1;
    FILE* m_fp = nullptr;
    off_t m_size = 0;
    off_t m_pos = 0;
    std::size_t m_readsLeft = std::numeric_limits<std::size_t>::max();
    bool m_exhausted = false;
};

void pxErrorHandler(pxdoc_t*, int level, const char* msg, void* data) {
    if (level == PX_Warning || !data || !msg) return;
    auto* errors = static_cast<PxErrors*>(data);
    if (errors->message.empty()) errors->message = msg;
}

// pxlib writes a few findings straight to standard error instead of through the error handler
// (opening a table whose blocks hold other records than its header counts, a block without
// records). While pxlib opens a table, standard error is therefore a buffer of ours, and what
// pxlib wrote there becomes part of the error it leads to (or is dropped when the table reads).
// The stream is the process's: one capture at a time, and only around the open, which is where
// pxlib does so; another thread writing to standard error in that moment lands there too.
class StderrCapture {
public:
    explicit StderrCapture(std::string& into) : m_into(into), m_lock(mutex()) {
        std::fflush(stderr);
        m_buffer = open_memstream(&m_text, &m_size);
        if (!m_buffer) return;  // no memory: pxlib's lines go where they always went
        m_saved = stderr;
        stderr = m_buffer;
    }
    ~StderrCapture() {
        if (!m_buffer) return;
        stderr = m_saved;
        std::fclose(m_buffer);
        if (m_text) m_into.append(m_text, m_size);
        std::free(m_text);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    std::string& m_into;
    std::lock_guard<std::mutex> m_lock;
    FILE* m_buffer = nullptr;
    FILE* m_saved = nullptr;
    char* m_text = nullptr;
    std::size_t m_size = 0;
};

// One owner for a pxlib document: PX_close, then PX_delete.
class PxDoc {
public:
    PxDoc() {
        t_constructing = &m_errors;
        m_doc = PX_new3(pxErrorHandler, pxAlloc, pxRealloc, pxFree, &m_errors);
        t_constructing = nullptr;
        if (!m_doc) {
            giveBack();
            throw DbError("pxlib could not be initialised");
        }
        m_doc->calloc = pxCalloc;
        PX_set_parameter(m_doc, "warning", "false");
    }
    ~PxDoc() {
        if (m_open) PX_close(m_doc);
        PX_delete(m_doc);
        giveBack();
    }
    PxDoc(const PxDoc&) = delete;
    PxDoc& operator=(const PxDoc&) = delete;

    pxdoc_t* get() const { return m_doc; }
    void markOpen() { m_open = true; }
    void close() {
        if (m_open) PX_close(m_doc);
        m_open = false;
    }
    std::string error(const std::string& fallback) const {
        return (m_errors.message.empty() ? fallback : m_errors.message) + notes();
    }
    /// " (pxlib: ...)" with what pxlib wrote to standard error while opening; "" when nothing.
    std::string notes() const {
        std::string text;
        std::size_t start = 0;
        while (start < m_notes.size()) {
            const std::size_t end = std::min(m_notes.find('\n', start), m_notes.size());
            std::string line = m_notes.substr(start, end - start);
            start = end + 1;
            while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
            if (line.empty() || text.find(line) != std::string::npos) continue;
            text += (text.empty() ? "" : "; ") + line;
        }
        return text.empty() ? std::string() : " (pxlib: " + text + ")";
    }
    /// PX_open_fp and PX_open_file, with what pxlib writes to standard error meanwhile taken into
    /// notes().
    int openFp(FILE* fp) {
        const StderrCapture capture(m_notes);
        return PX_open_fp(m_doc, fp);
    }
    int openFile(const std::string& path) {
        const StderrCapture capture(m_notes);
        return PX_open_file(m_doc, path.c_str());
    }

private:
    void giveBack() {
        for (const auto& [mem, size] : m_errors.live) std::free(mem);
        for (void* mem : m_errors.released) std::free(mem);
        m_errors.live.clear();
        m_errors.released.clear();
    }

    PxErrors m_errors;
    std::string m_notes;  // what pxlib wrote to standard error
    pxdoc_t* m_doc = nullptr;
    bool m_open = false;
};

// Checks the header against the file size before pxlib sees it, so that a truncated or damaged file
// ends in a clear error instead of reads past the end of the data.
// What the header declares about the file's layout.
struct Layout {
    int headerSize = 0;
    int fileBlocks = 0;
};

Layout checkHeader(const std::string& path, const std::string& label, std::uintmax_t fileSize,
                const std::vector<std::string>& passwords) {
    if (fileSize < 0x58) fail(label, "the file is truncated or is not a Paradox table");
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(label, "cannot read the file");
    std::vector<unsigned char> head(std::min<std::uintmax_t>(fileSize, 0x10000));
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    if (!in) fail(label, "cannot read the file header");

    const int recordSize = le16(&head[0]);
    const int headerSize = le16(&head[2]);
    const int fileType = head[4];
    const int maxTableSize = head[5];
    const uint32_t numRecords = le32(&head[6]);
    const int fileBlocks = le16(&head[0x0C]);
    const int numFields = le16(&head[0x21]);
    const int versionId = head[0x39];
    const std::size_t infoStart = versionId >= 5 ? 0x78 : 0x58;

    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB)
        fail(label, "the file is not a Paradox data table");
    if (recordSize < 1 || headerSize < static_cast<int>(infoStart) || maxTableSize < 1 || maxTableSize > 32 ||
        numFields < 1 || numFields > 255)
        fail(label, "the file header is damaged");
    if (static_cast<std::uintmax_t>(headerSize) > fileSize || infoStart + 2u * numFields > head.size() ||
        infoStart + 2u * numFields > static_cast<std::size_t>(headerSize))
        fail(label, "the file is truncated");
    int sum = 0;
    for (int i = 0; i < numFields; ++i) {
        const int type = head[infoStart + 2u * i];
        const int size = head[infoStart + 2u * i + 1];
        const TypeInfo* info = typeByCode(type);
        if (!info || size < 1) fail(label, "the field list is damaged");
        if (fixedSize(info->type) && fixedSize(info->type) != size) fail(label, "the field list is damaged");
        sum += size;
    }
    if (sum != recordSize) fail(label, "the field list does not match the record size");
    const std::uintmax_t blockSize = static_cast<std::uintmax_t>(maxTableSize) * 1024u;
    if (recordSize > static_cast<int>(blockSize) - 6) fail(label, "the file header is damaged");
    if (static_cast<std::uintmax_t>(headerSize) + fileBlocks * blockSize > fileSize)
        fail(label, "the file is truncated");
    const std::uintmax_t perBlock = (blockSize - 6) / static_cast<std::uintmax_t>(recordSize);
    if (numRecords > fileBlocks * perBlock) fail(label, "the record count is damaged");

    // Walk the chain of data blocks: every link must name a block of the file, no block may come
    // twice, and the records found must be the records the header counts. (pxlib follows the
    // chain without such checks, so a looping chain would never end.)
    // Encrypted tables encrypt the block heads too; pxlib alone reads those, within a budget of
    // reads (see PxErrors). A table whose password we do not know goes no further.
    if (const uint32_t encryption = versionId >= 5 ? le32(&head[0x5C]) : le32(&head[0x25]); encryption != 0) {
        const bool known = std::any_of(passwords.begin(), passwords.end(),
                                       [&](const std::string& p) { return passwordChecksum(p) == encryption; });
        if (!known) fail(label, "wrong password (the table is protected)");
        return {headerSize, fileBlocks};
    }
    const int firstBlock = le16(&head[0x0E]);
    if (numRecords == 0 && (fileBlocks == 0 || firstBlock == 0)) return {headerSize, fileBlocks};
    if (firstBlock < 1 || firstBlock > fileBlocks) fail(label, "the chain of data blocks is damaged");
    std::vector<bool> seen(static_cast<std::size_t>(fileBlocks) + 1, false);
    std::uintmax_t counted = 0;
    unsigned char blockHead[6];
    for (int block = firstBlock; block != 0;) {
        if (block > fileBlocks || seen[static_cast<std::size_t>(block)]) fail(label, "the chain of data blocks is damaged");
        seen[static_cast<std::size_t>(block)] = true;
        in.clear();
        in.seekg(static_cast<std::streamoff>(headerSize + (static_cast<std::uintmax_t>(block) - 1) * blockSize));
        in.read(reinterpret_cast<char*>(blockHead), 6);
        if (!in) fail(label, "the file is truncated");
        const int next = le16(&blockHead[0]);
        const auto addSize = static_cast<int16_t>(le16(&blockHead[4]));
        if (addSize < -recordSize || addSize % recordSize != 0 ||
            static_cast<std::uintmax_t>(addSize + recordSize) > blockSize - 6)
            fail(label, "a data block is damaged");
        counted += static_cast<std::uintmax_t>(addSize / recordSize + 1);
        block = next;
    }
    if (counted != numRecords) fail(label, "the record count is damaged");
    return {headerSize, fileBlocks};
}

// The checksum is taken from pxlib itself by preparing an encrypted table in a scratch file.
uint32_t checksumViaPxlib(const std::string& password) {
    std::unique_ptr<FILE, int (*)(FILE*)> scratch(std::tmpfile(), &std::fclose);
    if (!scratch) throw DbError("cannot create a scratch file");
    PxDoc doc;
    auto* fields = static_cast<pxfield_t*>(doc.get()->malloc(doc.get(), sizeof(pxfield_t), "field"));
    fields[0].px_fname = PX_strdup(doc.get(), "K");
    fields[0].px_ftype = pxfShort;
    fields[0].px_flen = 2;
    fields[0].px_fdc = 0;
    if (PX_create_fp(doc.get(), fields, 1, scratch.get(), pxfFileTypNonIndexDB) < 0)
        throw DbError("cannot prepare a password check");
    doc.markOpen();
    if (PX_set_parameter(doc.get(), "password", password.c_str()) < 0)
        throw DbError("cannot prepare a password check");
    const auto sum = static_cast<uint32_t>(doc.get()->px_head->px_encryption);
    doc.close();
    return sum;
}

std::string dirOf(const std::string& path) {
    std::filesystem::path p(path);
    auto parent = p.parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

std::string_view fieldTypeName(FieldType type) {
    for (const auto& t : kTypes)
        if (t.type == type) return t.name;
    return "unknown";
}

int TableImage::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& f = fields[i].name;
        if (f.size() == name.size() &&
            std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return static_cast<int>(i);
    }
    return -1;
}

uint32_t passwordChecksum(const std::string& password) { return checksumViaPxlib(password); }

TableImage readTable(const std::string& path, const std::string& label, const std::vector<std::string>& passwords) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) fail(label, "the table file does not exist (" + path + ")");
    if (!std::filesystem::is_regular_file(status)) fail(label, "the table file is not a regular file");
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) fail(label, "cannot read the file size");
    if (size > kMaxTableFileBytes) fail(label, "the file is too large");
    const Layout layout = checkHeader(path, label, size, passwords);

    // Reads and seeks a sound table needs per pxlib call: each block of the chain reached and read
    // once or twice, with room to spare; opening reads the header too, in pieces down to a byte.
    const std::size_t readBudget = 64 + 8 * static_cast<std::size_t>(layout.fileBlocks);
    const std::size_t openBudget = readBudget + 2 * static_cast<std::size_t>(layout.headerSize);
    BoundedFile file(path, label);
    PxDoc doc;  // closed before the file
    file.budgetReads(openBudget);
    if (doc.openFp(file.get()) < 0)
        fail(label, file.exhausted() ? "the chain of data blocks is damaged" + doc.notes()
                                     : "the file is damaged: " + doc.error("pxlib cannot open it"));
    doc.markOpen();
    const pxhead_t* head = doc.get()->px_head;

    TableImage image;
    image.encryption = static_cast<uint32_t>(head->px_encryption);
    if (image.encryption != 0) {
        const bool known = std::any_of(passwords.begin(), passwords.end(), [&](const std::string& p) {
            return passwordChecksum(p) == image.encryption;
        });
        if (!known) fail(label, "wrong password (the table is protected)");
    }
    image.recordSize = head->px_recordsize;
    image.codePage = head->px_doscodepage;
    image.fileVersion = head->px_fileversion;
    image.primaryKeyFields = head->px_primarykeyfields;
    image.blockSizeKb = head->px_maxtablesize;
    image.autoInc = head->px_autoinc;
    int offset = 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t& f = head->px_fields[i];
        const TypeInfo* info = typeByCode(static_cast<unsigned char>(f.px_ftype));
        if (!info) fail(label, "the field list is damaged" + doc.notes());
        FieldDef def;
        def.name = f.px_fname ? f.px_fname : "";
        def.type = info->type;
        def.size = f.px_flen;
        def.offset = offset;
        offset += f.px_flen;
        image.fields.push_back(std::move(def));
    }
    if (offset != image.recordSize)
        fail(label, "the field list does not match the record size" + doc.notes());

    std::string buffer(static_cast<std::size_t>(image.recordSize), '\0');
    const int count = head->px_numrecords;
    image.records.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        int deleted = 0;
        pxdatablockinfo_t info{};
        file.budgetReads(readBudget);
        if (!PX_get_record2(doc.get(), i, buffer.data(), &deleted, &info))
            fail(label, "record " + std::to_string(i + 1) + " cannot be read: " +
                            (file.exhausted() ? "the chain of data blocks is damaged" + doc.notes()
                                              : doc.error("damaged data block")));
        if (!deleted) image.records.push_back(buffer);
    }
    return image;
}

TableImage makeImage(const std::vector<FieldSpec>& fields, const std::string& label, int primaryKeyFields) {
    if (fields.empty() || fields.size() > 255) fail(label, "a table needs 1 to 255 fields");
    if (primaryKeyFields < 0 || primaryKeyFields > static_cast<int>(fields.size()))
        fail(label, "the key must be made of the first fields of the table");
    TableImage image;
    image.primaryKeyFields = primaryKeyFields;
    int offset = 0;
    for (const auto& wanted : fields) {
        if (wanted.name.empty() || wanted.name.size() > 25) fail(label, "bad field name '" + wanted.name + "'");
        FieldDef def;
        def.name = wanted.name;
        def.type = wanted.type;
        if (wanted.type == FieldType::Alpha) {
            if (wanted.size < 1 || wanted.size > 255) fail(label, "alpha field " + wanted.name + " needs a size of 1 to 255");
            def.size = wanted.size;
        } else {
            def.size = fixedSize(wanted.type);
            if (def.size == 0) fail(label, "field " + wanted.name + " has a type that new tables do not support");
        }
        def.offset = offset;
        offset += def.size;
        image.fields.push_back(def);
    }
    image.recordSize = offset;
    if (image.recordSize > 2048 - 6) fail(label, "the records are too large");
    return image;
}

namespace {

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Files beside `tablePath` that belong to the table: same name, any letter case, with an
// extension that `wanted` accepts. Sorted, so messages and choices do not depend on the directory order.
template <typename Accept>
std::vector<std::string> familyFiles(const std::string& tablePath, Accept wanted) {
    namespace fs = std::filesystem;
    const fs::path table(tablePath);
    const std::string stem = table.stem().string();
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dirOf(tablePath), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        const std::string ext = name.extension().string();
        if (ext.size() < 2 || !iequals(name.stem().string(), stem) || !wanted(std::string_view(ext).substr(1)))
            continue;
        if (it->is_regular_file(ec)) out.push_back(it->path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// ".<file name>.XXXXXX": the name a replacement is written under until its rename.
bool isReplacementName(const std::string& name) {
    if (name.size() < 9 || name[0] != '.') return false;
    const std::size_t dot = name.size() - 7;
    if (name[dot] != '.') return false;
    for (std::size_t i = dot + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    const std::string ext = std::filesystem::path(name.substr(1, dot - 1)).extension().string();
    return iequals(ext, ".db") || iequals(ext, ".px") || iequals(ext, ".ini");
}

// A new file beside `target` that replaces it at commit() or disappears: a SafeFile with a
// stream for pxlib.
class ReplacementFile {
public:
    ReplacementFile(const std::string& target, const std::string& label) : m_label(label) {
        try {
            m_file = std::make_unique<platform::SafeFile>(target);
        } catch (const platform::WriteError& e) {
            throwWriteError(e);
        }
        const int fd = ::fcntl(m_file->fd(), F_DUPFD_CLOEXEC, 0);
        m_fp = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
        if (!m_fp) {
            if (fd >= 0) ::close(fd);
            fail(label, "cannot write beside the table");
        }
    }
    ~ReplacementFile() {
        if (m_fp) std::fclose(m_fp);
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    FILE* fp() const { return m_fp; }
    int fd() const { return m_file->fd(); }
    const std::string& path() const { return m_file->tempPath(); }

    /// Flushes the contents to the disk and closes the file, every step checked; it keeps the
    /// permissions of the file it replaces.
    void finish() {
        const bool flushed = std::fflush(m_fp) == 0;
        const int err = errno;
        const int rc = std::fclose(m_fp);
        const int closeErr = errno;
        m_fp = nullptr;
        if (!flushed || rc != 0)
            throwWriteError(platform::WriteError(m_file->target(), flushed ? closeErr : err));
        try {
            m_file->finish();
        } catch (const platform::WriteError& e) {
            throwWriteError(e);
        }
    }

    /// Renames the finished file over its target. Returns the error text, empty on success.
    std::string commit() {
        try {
            m_file->commit();
        } catch (const platform::WriteError& e) {
            return e.what();
        }
        return {};
    }

    /// Leaves the finished file beside its target for someone else to rename.
    void release() { m_file->release(); }

    std::string targetName() const { return std::filesystem::path(m_file->target()).filename().string(); }
    const std::string& targetPath() const { return m_file->target(); }

    [[noreturn]] void throwWriteError(const platform::WriteError& e) const {
        throw DbError("Table " + m_label + ": " + e.what(), causeOf(e), e.path());
    }

private:
    std::string m_label;
    std::unique_ptr<platform::SafeFile> m_file;
    FILE* m_fp = nullptr;
};

// Writes the primary index of the finished table file `tablePath` (the first primaryKeyFields
// fields of each record, one entry per data block) into `out`.
void writePrimaryIndex(const std::string& tablePath, const TableImage& image, ReplacementFile& out,
                       const std::string& label) {
    PxDoc table;
    if (table.openFile(tablePath) < 0) fail(label, table.error("cannot reopen the new table to index it"));
    table.markOpen();

    PxDoc index;
    pxdoc_t* px = index.get();
    const int n = image.primaryKeyFields;
    auto* fields = static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * static_cast<std::size_t>(n), "key fields"));
    int keySize = 0;
    for (int i = 0; i < n; ++i) {
        const auto& f = image.fields[static_cast<std::size_t>(i)];
        fields[i].px_fname = PX_strdup(px, f.name.c_str());
        fields[i].px_ftype = static_cast<char>(codeOf(f.type));
        fields[i].px_flen = f.size;
        fields[i].px_fdc = 0;
        keySize += f.size;
    }
    if (PX_create_fp(px, fields, n, out.fp(), pxfFileTypPrimIndex) < 0)
        fail(label, index.error("cannot create the primary index"));
    index.markOpen();
    PX_set_parameter(px, "tablename", out.targetName().c_str());

    // pxlib writes at most two index levels: one root block whose entries each cover a block of
    // level-1 entries. A table with more data blocks than that would get an overrun index.
    const long entriesPerBlock = (px->px_head->px_maxtablesize * 1024L - 6) / (keySize + 6);
    const long dataBlocks = static_cast<long>(table.get()->px_head->px_fileblocks);
    if (entriesPerBlock < 1 || dataBlocks > entriesPerBlock * entriesPerBlock)
        fail(label, "the table has too many data blocks for its primary index; nothing was changed");
    if (PX_write_primary_index(table.get(), px) < 0) fail(label, index.error("cannot write the primary index"));
    index.close();
    table.close();
}

}  // namespace

std::vector<std::string> removeStaleReplacements(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    std::error_code ec;
    // A joint commit noted but not carried out still needs its new files (db::Table completes it).
    if (fs::exists(fs::path(dir) / ".skorna-commit", ec)) return removed;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isReplacementName(name)) continue;
        const std::string path = it->path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;  // not ours to judge (another user's, or gone meanwhile)
        struct flock fl {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        struct stat opened {};
        struct stat named {};
        // Unlocked: its writer is gone. The name must still be the file we locked, not one that
        // a new writer has just made under the same name.
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino && ::unlink(path.c_str()) == 0)
            removed.push_back(path);
        ::close(fd);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

std::string primaryIndexPath(const std::string& tablePath) {
    const auto existing = familyFiles(tablePath, [](std::string_view ext) { return iequals(ext, "px"); });
    if (!existing.empty()) return existing.front();
    const std::filesystem::path table(tablePath);
    const std::string ext = table.extension().string();
    const bool upper = ext.size() > 1 && std::none_of(ext.begin() + 1, ext.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) != 0;
    });
    std::filesystem::path index = table;
    index.replace_extension(upper ? ".PX" : ".px");
    return index.string();
}

std::vector<std::string> secondaryIndexFiles(const std::string& tablePath) {
    return familyFiles(tablePath, [](std::string_view ext) {
        // .X01 .. .XFF and .Y01 .. .YFF for one field, .XG0 .. .XGF and .YG0 .. for several.
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        return ext.size() == 3 && (ext[0] == 'X' || ext[0] == 'x' || ext[0] == 'Y' || ext[0] == 'y') &&
               (hex(ext[1]) || ext[1] == 'G' || ext[1] == 'g') && hex(ext[2]);
    });
}

struct PreparedTable::Impl {
    std::string path;
    std::string label;
    std::string indexPath;
    std::unique_ptr<ReplacementFile> data;
    std::unique_ptr<ReplacementFile> index;
};

PreparedTable::PreparedTable(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
PreparedTable::PreparedTable(PreparedTable&&) noexcept = default;
PreparedTable& PreparedTable::operator=(PreparedTable&&) noexcept = default;
PreparedTable::~PreparedTable() = default;

std::vector<std::pair<std::string, std::string>> PreparedTable::renames() const {
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back(m->data->path(), m->data->targetPath());
    if (m->index) out.emplace_back(m->index->path(), m->index->targetPath());
    return out;
}

void PreparedTable::release() {
    m->data->release();
    if (m->index) m->index->release();
}

void PreparedTable::removeStaleIndex() const {
    // An index left from an earlier keyed table of this name describes records that are gone.
    std::error_code ec;
    if (!m->index && std::filesystem::is_regular_file(m->indexPath, ec)) ::unlink(m->indexPath.c_str());
}

void PreparedTable::commit() {
    const std::string& label = m->label;
    if (const std::string err = m->data->commit(); !err.empty())
        fail(label, "cannot replace the table file: " + err);
    if (m->index) {
        if (const std::string err = m->index->commit(); !err.empty())
            fail(label, "the table was written but its primary index " + m->index->targetName() +
                            " could not be replaced: " + err);
    }
    removeStaleIndex();
}

void writeTable(const std::string& path, const std::string& label, const TableImage& image,
                const std::string& password) {
    prepareTable(path, label, image, password).commit();
}

PreparedTable prepareTable(const std::string& path, const std::string& label, const TableImage& image,
                           const std::string& password) {
    // Secondary indexes would go stale under a rewritten table, and we cannot rebuild them: refuse
    // before anything is written, so that other programs keep a consistent table.
    if (const auto secondary = secondaryIndexFiles(path); !secondary.empty()) {
        std::string names;
        for (const auto& f : secondary) names += (names.empty() ? "" : ", ") + std::filesystem::path(f).filename().string();
        fail(label, "the table has secondary indexes (" + names +
                        ") that this program cannot keep up to date; the table was not changed");
    }
    if (image.primaryKeyFields < 0 || image.primaryKeyFields > static_cast<int>(image.fields.size()))
        fail(label, "the number of key fields is damaged");
    // The index of a protected table would have to be protected too, and pxlib cannot read back
    // a protected index that it wrote: rather no write than an index other programs cannot use.
    if (image.primaryKeyFields > 0 && image.encryption != 0)
        fail(label, "a protected keyed table cannot be written with a valid primary index; the table was not changed");
    if (image.encryption != 0 && passwordChecksum(password) != image.encryption)
        fail(label, "wrong password (the table is protected)");
    // pxlib writes 2 KB blocks; every table of ours fits, larger records are refused.
    if (image.recordSize > 2048 - 6) fail(label, "records of more than 2042 bytes cannot be written");

    const std::string dir = dirOf(path);
    const std::string base = std::filesystem::path(path).filename().string();
    auto impl = std::make_unique<PreparedTable::Impl>();
    impl->path = path;
    impl->label = label;
    impl->data = std::make_unique<ReplacementFile>(path, label);
    ReplacementFile& data = *impl->data;
    {
        // pxlib seeks and reads back around every record it puts, each a system call on a file:
        // the table is made in memory (room for half-filled blocks of twice the size to spare)
        // and written out at once. A very large table is made on the file itself.
        const std::size_t perBlock = static_cast<std::size_t>((2048 - 6) / std::max(1, image.recordSize));
        const std::size_t room =
            64 * 1024 + (image.records.size() / std::max<std::size_t>(perBlock, 1) + 2) * 4096;
        std::vector<char> memory;
        std::unique_ptr<FILE, int (*)(FILE*)> inMemory(nullptr, &std::fclose);
        if (room <= 64u * 1024u * 1024u) {
            memory.resize(room);
            inMemory.reset(fmemopen(memory.data(), memory.size(), "w+b"));
        }
        FILE* target = inMemory ? inMemory.get() : data.fp();
        PxDoc doc;
        pxdoc_t* px = doc.get();
        const int n = static_cast<int>(image.fields.size());
        auto* fields = static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * static_cast<std::size_t>(n), "fields"));
        for (int i = 0; i < n; ++i) {
            const auto& f = image.fields[static_cast<std::size_t>(i)];
            fields[i].px_fname = PX_strdup(px, f.name.c_str());
            fields[i].px_ftype = static_cast<char>(codeOf(f.type));
            fields[i].px_flen = f.size;
            fields[i].px_fdc = 0;
        }
        const int type = image.primaryKeyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB;
        if (PX_create_fp(px, fields, n, target, type) < 0)
            fail(label, doc.error("cannot create the table file"));
        doc.markOpen();
        PX_set_value(px, "codepage", static_cast<float>(image.codePage));
        if (image.primaryKeyFields > 0) PX_set_value(px, "numprimkeys", static_cast<float>(image.primaryKeyFields));
        const std::string tableName = std::filesystem::path(base).stem().string();
        PX_set_parameter(px, "tablename", tableName.c_str());
        if (image.encryption != 0) PX_set_parameter(px, "password", password.c_str());
        if (PX_get_recordsize(px) != image.recordSize) fail(label, "the record layout cannot be written");
        std::string buffer;
        for (const auto& record : image.records) {
            buffer = record;
            if (PX_put_record(px, buffer.data()) < 0) fail(label, doc.error("cannot write a record"));
        }
        doc.close();
        if (inMemory) {
            long size = -1;
            if (std::fflush(inMemory.get()) == 0 && std::fseek(inMemory.get(), 0, SEEK_END) == 0)
                size = std::ftell(inMemory.get());
            if (size <= 0 || static_cast<std::size_t>(size) >= memory.size())
                fail(label, "the table did not fit the room made for it; nothing was changed");
            if (std::fwrite(memory.data(), 1, static_cast<std::size_t>(size), data.fp()) !=
                static_cast<std::size_t>(size))
                data.throwWriteError(platform::WriteError(data.targetPath(), errno ? errno : EIO));
        }
    }
    // pxlib leaves the autoincrement counter of the header alone; keep it so that numbers
    // assigned once are never handed out again.
    unsigned char counter[4];
    const auto autoInc = static_cast<uint32_t>(image.autoInc);
    for (int i = 0; i < 4; ++i) counter[i] = static_cast<unsigned char>(autoInc >> (8 * i));
    if (std::fflush(data.fp()) != 0 || ::pwrite(data.fd(), counter, 4, 0x49) != 4)
        data.throwWriteError(platform::WriteError(data.targetPath(), errno ? errno : EIO));
    data.finish();

    // A keyed table gets a primary index built from the new file, ready before anything is
    // replaced; readers of the index would otherwise look up records in blocks that moved.
    impl->indexPath = primaryIndexPath(path);
    if (image.primaryKeyFields > 0) {
        impl->index = std::make_unique<ReplacementFile>(impl->indexPath, label);
        writePrimaryIndex(data.path(), image, *impl->index, label);
        impl->index->finish();
    }
    return PreparedTable(std::move(impl));
}

// ---- field values ----

namespace {

bool allZero(const FieldDef& field, const std::string& record) {
    const auto* p = record.data() + field.offset;
    return std::all_of(p, p + field.size, [](char c) { return c == 0; });
}

uint64_t readBig(const FieldDef& field, const std::string& record) {
    uint64_t v = 0;
    for (int i = 0; i < field.size; ++i)
        v = (v << 8) | static_cast<unsigned char>(record[static_cast<std::size_t>(field.offset + i)]);
    return v;
}

void writeBig(const FieldDef& field, std::string& record, uint64_t v) {
    for (int i = field.size - 1; i >= 0; --i) {
        record[static_cast<std::size_t>(field.offset + i)] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
}

void civilFromDays(int64_t days, int& y, int& m, int& d) {
    // Paradox counts days from 1 January of year 1 (day 1); shift to the 1970 epoch first.
    int64_t z = days - 719163 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const auto yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2 ? 1 : 0));
}

}  // namespace

bool fieldIsNull(const FieldDef& field, const std::string& record) { return allZero(field, record); }

std::optional<int64_t> decodeInteger(const FieldDef& field, const std::string& record) {
    if (allZero(field, record)) return std::nullopt;
    switch (field.type) {
        case FieldType::Short: return static_cast<int16_t>(static_cast<uint16_t>(readBig(field, record) ^ 0x8000u));
        case FieldType::Long:
        case FieldType::AutoInc:
        case FieldType::Date:
        case FieldType::Time:
            return static_cast<int32_t>(static_cast<uint32_t>(readBig(field, record) ^ 0x80000000u));
        case FieldType::Logical:
            return static_cast<unsigned char>(record[static_cast<std::size_t>(field.offset)]) & 0x7F ? 1 : 0;
        default: return std::nullopt;
    }
}

std::optional<double> decodeDouble(const FieldDef& field, const std::string& record) {
    if (field.type != FieldType::Number && field.type != FieldType::Currency && field.type != FieldType::Timestamp)
        return std::nullopt;
    if (allZero(field, record)) return std::nullopt;
    uint64_t bits = readBig(field, record);
    bits = (bits & 0x8000000000000000ull) ? (bits & 0x7FFFFFFFFFFFFFFFull) : ~bits;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string decodeText(const FieldDef& field, const std::string& record) {
    int len = field.size;
    if (field.type == FieldType::Memo || field.type == FieldType::FmtMemo) len = std::max(0, field.size - 10);
    else if (field.type != FieldType::Alpha) return {};
    const char* p = record.data() + field.offset;
    const auto* end = static_cast<const char*>(std::memchr(p, 0, static_cast<std::size_t>(len)));
    return std::string(p, end ? static_cast<std::size_t>(end - p) : static_cast<std::size_t>(len));
}

std::string displayText(const FieldDef& field, const std::string& record) {
    if (allZero(field, record)) return {};
    switch (field.type) {
        case FieldType::Alpha:
        case FieldType::Memo:
        case FieldType::FmtMemo: return decodeText(field, record);
        case FieldType::Short:
        case FieldType::Long:
        case FieldType::AutoInc: return std::to_string(*decodeInteger(field, record));
        case FieldType::Logical: return *decodeInteger(field, record) ? "true" : "false";
        case FieldType::Date: {
            int y = 0, m = 0, d = 0;
            civilFromDays(*decodeInteger(field, record), y, m, d);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
            return buf;
        }
        case FieldType::Time: {
            const int64_t ms = *decodeInteger(field, record);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(ms / 3600000),
                          static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60));
            return buf;
        }
        case FieldType::Number:
        case FieldType::Currency:
        case FieldType::Timestamp: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.15g", *decodeDouble(field, record));
            return buf;
        }
        default: return {};
    }
}

void encodeNull(const FieldDef& field, std::string& record) {
    std::fill_n(record.begin() + field.offset, field.size, '\0');
}

void encodeInteger(const FieldDef& field, std::string& record, int64_t value, const std::string& label) {
    auto range = [&](int64_t lo, int64_t hi) {
        if (value < lo || value > hi)
            fail(label, "value " + std::to_string(value) + " does not fit field " + field.name);
    };
    switch (field.type) {
        case FieldType::Short:
            range(-32767, 32767);
            writeBig(field, record, static_cast<uint16_t>(value) ^ 0x8000u);
            return;
        case FieldType::Long:
        case FieldType::AutoInc:
        case FieldType::Date:
        case FieldType::Time:
            range(-2147483647, 2147483647);
            writeBig(field, record, static_cast<uint32_t>(value) ^ 0x80000000u);
            return;
        case FieldType::Logical:
            record[static_cast<std::size_t>(field.offset)] = static_cast<char>(value ? 0x81 : 0x80);
            return;
        case FieldType::Number:
        case FieldType::Currency:
            encodeDouble(field, record, static_cast<double>(value));
            return;
        default: fail(label, "field " + field.name + " does not hold numbers");
    }
}

void encodeDouble(const FieldDef& field, std::string& record, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = (bits & 0x8000000000000000ull) ? ~bits : (bits | 0x8000000000000000ull);
    writeBig(field, record, bits);
}

void encodeText(const FieldDef& field, std::string& record, std::string_view text, const std::string& label) {
    if (field.type != FieldType::Alpha) fail(label, "field " + field.name + " does not hold text");
    if (text.find('\0') != std::string_view::npos) fail(label, "text for field " + field.name + " contains a zero byte");
    if (text.size() > static_cast<std::size_t>(field.size))
        fail(label, "text of " + std::to_string(text.size()) + " characters does not fit field " + field.name +
                        " (" + std::to_string(field.size) + ")");
    encodeNull(field, record);
    std::copy(text.begin(), text.end(), record.begin() + field.offset);
}

}  // namespace db
