#pragma once
// The typed binary object stream in which scheme files and fragment libraries are stored:
// "ACSTREAM" signature, a stream kind's own header, the data written by the objects themselves,
// and at the end a table of the class names used in the file. Classes are created by name through
// a process-wide registry. Files are read into memory whole and parsed from the buffer; every read
// is bounds-checked, and the limits on what a file may make us allocate are in limits.h.

#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stream/errors.h"
#include "stream/limits.h"

namespace stream {

class TacObjStream;

/// A file's bytes in memory.
struct FileBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
};

/// Static description of a stored class: its name (as files store it) and its parent.
struct ClassInfo {
    const char* name;
    const ClassInfo* parent;
    [[nodiscard]] bool inheritsFrom(const ClassInfo* other) const {
        for (const ClassInfo* c = this; c; c = c->parent)
            if (c == other) return true;
        return false;
    }
};

/// Declares the class description of a stored class; use inside the class body.
#define SKORNA_STREAMABLE(Class, Parent)                                       \
public:                                                                        \
    static inline const ::stream::ClassInfo kClassInfo{#Class, &Parent::kClassInfo}; \
    const ::stream::ClassInfo* classInfo() const override { return &kClassInfo; }  \
                                                                               \
private:

/// Base of every stored class.
class TacStreamable {
public:
    static inline const ClassInfo kClassInfo{"TacStreamable", nullptr};

    TacStreamable() = default;
    virtual ~TacStreamable() = default;
    TacStreamable(const TacStreamable&) = delete;
    TacStreamable& operator=(const TacStreamable&) = delete;

    [[nodiscard]] virtual const ClassInfo* classInfo() const { return &kClassInfo; }
    [[nodiscard]] const char* className() const { return classInfo()->name; }
    /// True when this object is an instance of the class or of a class derived from it.
    [[nodiscard]] bool isA(const ClassInfo& info) const { return classInfo()->inheritsFrom(&info); }

    /// Copies this object's fields into dest; the base raises the conversion error.
    virtual void AssignTo(TacStreamable& dest) const;
    void Assign(const TacStreamable& source) { source.AssignTo(*this); }
    virtual void Init() {}
    virtual void Store(TacObjStream& s) const = 0;
    virtual void Load(TacObjStream& s) = 0;

protected:
    /// True when an override of AssignTo in class `info` may copy into dest: dest is an
    /// instance of `info` and this object's class is dest's class or derives from it.
    [[nodiscard]] bool canAssignTo(const TacStreamable& dest, const ClassInfo& info) const {
        return dest.isA(info) && isA(*dest.classInfo());
    }
};

using Factory = std::unique_ptr<TacStreamable> (*)();

/// Registers a class under its name; registering a name again has no effect.
void registerClass(const ClassInfo& info, Factory factory);
template <class T>
void registerClass() {
    registerClass(T::kClassInfo, []() -> std::unique_ptr<TacStreamable> { return std::make_unique<T>(); });
}
/// Creates an instance by name (constructor and Init); throws the registry error when unknown.
std::unique_ptr<TacStreamable> createByName(std::string_view name);
Factory findFactory(std::string_view name);

/// A new object of the source's class, assigned from it.
std::unique_ptr<TacStreamable> CreateCopy(const TacStreamable& source);
template <class T>
std::unique_ptr<T> CreateCopyAs(const T& source) {
    auto p = CreateCopy(source);
    return std::unique_ptr<T>(static_cast<T*>(p.release()));
}

enum class Mode : uint8_t { Closed = 0, Read = 1, Write = 2, Update = 3 };

/// The object stream. The data lives in a memory buffer: reading takes the whole file at
/// OpenRead, writing collects the bytes and writes the file at Close.
class TacObjStream {
public:
    static constexpr size_t kSignatureSize = 16;

    TacObjStream();
    virtual ~TacObjStream();
    TacObjStream(const TacObjStream&) = delete;
    TacObjStream& operator=(const TacObjStream&) = delete;

    [[nodiscard]] Mode mode() const { return m_mode; }

    /// Opens for reading: signature check, the stream kind's header, the class table.
    void OpenRead();
    /// Opens for writing; the signature block and the header are written at Close.
    void OpenWrite();
    void Close();

    void WriteBuf(const void* bytes, size_t count);
    void ReadBuf(void* bytes, size_t count) {
        const uint8_t* from = span(count);
        if (count) std::memcpy(bytes, from, count);
    }
    void WriteObject(const TacStreamable* object);
    /// Reads one nested object; with into, loads a new object and assigns it into `into`.
    std::unique_ptr<TacStreamable> ReadObject();
    void ReadObjectInto(TacStreamable& into);
    /// A nested object that must be of class T (or derived); anything else is a format error.
    /// The object loads whole before its class is checked, so that the stream stays in step and
    /// what follows a misplaced object can still be read.
    template <class T>
    std::unique_ptr<T> ReadObjectAs() {
        auto obj = ReadObject();
        if (!obj->isA(T::kClassInfo)) throwUnexpectedClass(obj->className(), T::kClassInfo.name);
        return std::unique_ptr<T>(static_cast<T*>(obj.release()));
    }
    void WriteStr(const std::string* text);
    void WriteStr(std::string_view text);
    /// 16-bit-counted string; false (and empty out) for the stored length 0.
    bool ReadStr(std::string& out);

    // Little-endian primitives, all through ReadBuf/WriteBuf.
    int32_t readI32() { return readLe<int32_t>(); }
    uint32_t readU32() { return readLe<uint32_t>(); }
    int16_t readI16() { return readLe<int16_t>(); }
    uint16_t readU16() { return readLe<uint16_t>(); }
    uint8_t readU8() { return readLe<uint8_t>(); }
    double readF64();
    void writeI32(int32_t v) { writeLe(v); }
    void writeU32(uint32_t v) { writeLe(v); }
    void writeI16(int16_t v) { writeLe(v); }
    void writeU16(uint16_t v) { writeLe(v); }
    void writeU8(uint8_t v) { writeLe(v); }
    void writeF64(double v);

    /// A stored int32 that must lie within plus or minus limit; `what` names it in the error.
    int32_t readBounded(int32_t limit, const char* what) {
        const int32_t v = readI32();
        if (v < -limit || v > limit) [[unlikely]]
            outOfRange(v, what);
        return v;
    }
    /// A stored coordinate: readBounded(kMaxCoordinate).
    int32_t readCoord() { return readBounded(limits::kMaxCoordinate, "coordinate"); }
    /// A stored real that must be finite and within plus or minus limit.
    double readBoundedF64(double limit, const char* what);

    /// Int32-counted string of at most kMaxLongString bytes; cut at its first zero byte.
    std::string readLongString();
    void writeLongString(std::string_view text);
    /// Fixed field of capacity+1 bytes: a length byte, then `capacity` bytes.
    std::string readShortString(size_t capacity);
    void writeShortString(std::string_view text, size_t capacity);

    /// A stored item count, checked against the bytes left (each item takes at least
    /// minItemSize bytes) and the global item limit, so a bad count cannot size an allocation.
    size_t readCount(size_t minItemSize);

    /// Bytes left to read after the current position (the class table counts too).
    [[nodiscard]] size_t remaining() const {
        return m_mode == Mode::Read ? static_cast<size_t>(m_readEnd - m_readAt) : m_data.size() - m_pos;
    }
    [[nodiscard]] size_t position() const {
        return m_mode == Mode::Read ? static_cast<size_t>(m_readAt - m_readBegin) : m_pos;
    }
    /// The written bytes (write mode), or those given by setBytes (a file opened for reading
    /// keeps its bytes elsewhere).
    [[nodiscard]] const std::vector<uint8_t>& bytes() const { return m_data; }
    /// Reads from these bytes instead of the underlying file (kept until Close).
    void setBytes(std::vector<uint8_t> bytes) { m_data = std::move(bytes); m_haveBytes = true; }

protected:
    virtual void OpenStream(Mode mode);
    virtual void CloseStream();
    virtual void WriteHeader() {}
    virtual void ReadHeader() {}
    /// Raises the error; every stream error passes through here.
    [[noreturn]] virtual void Error(std::exception_ptr e) const;
    template <class E>
    [[noreturn]] void raise(E e) const {
        Error(std::make_exception_ptr(std::move(e)));
        std::terminate();  // an override of Error must raise
    }
    void checkMode(std::initializer_list<Mode> allowed) const;
    [[noreturn]] void outOfRange(int32_t value, const char* what);

    std::vector<uint8_t> m_data;
    size_t m_pos = 0;  // write position
    // The bytes of a file opened for reading (m_data holds those given by setBytes).
    FileBytes m_file;
    // Read mode: the first byte, the next byte to read and the end of the data (null otherwise).
    const uint8_t* m_readBegin = nullptr;
    const uint8_t* m_readAt = nullptr;
    const uint8_t* m_readEnd = nullptr;
    bool m_haveBytes = false;

private:
    template <class T>
    T readLe() {
        using U = std::make_unsigned_t<T>;
        const uint8_t* b = span(sizeof(T));
        U u;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&u, b, sizeof u);  // one load
        } else {
            u = 0;
            for (size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | (static_cast<U>(b[i]) << (8 * i)));
        }
        return static_cast<T>(u);
    }
    template <class T>
    void writeLe(T v) {
        uint8_t b[sizeof(T)];
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
        WriteBuf(b, sizeof(T));
    }
    /// The next `count` bytes where they lie in the buffer, the position moved past them: every
    /// read goes through here. Raises the read error when they are not there, and the mode
    /// error outside read mode.
    const uint8_t* span(size_t count) {
        // Outside read mode the cursor and the end are both null, so only a read of nothing
        // passes this test, and is checked with the rest.
        if (count - 1 < static_cast<size_t>(m_readEnd - m_readAt)) [[likely]] {
            const uint8_t* at = m_readAt;
            m_readAt += count;
            return at;
        }
        return spanChecked(count);
    }
    const uint8_t* spanChecked(size_t count);
    [[noreturn]] static void throwUnexpectedClass(const char* found, const char* expected);
    int32_t ClassIndex(const TacStreamable& object);

    Mode m_mode = Mode::Closed;
    // Read mode: factory and name per class index (an empty name marks a slot the table left empty).
    std::vector<std::pair<std::string, Factory>> m_readClasses;
    // Write mode: names sorted without regard to letter case, each with its index.
    std::vector<std::pair<std::string, int32_t>> m_writeClasses;
    int m_depth = 0;
};

/// An object stream over a named file; with an empty name the bytes stay in memory.
class TacFileObjStream : public TacObjStream {
public:
    explicit TacFileObjStream(std::string fileName) : m_fileName(std::move(fileName)) {}
    ~TacFileObjStream() override;
    [[nodiscard]] const std::string& fileName() const { return m_fileName; }

protected:
    void OpenStream(Mode mode) override;
    void CloseStream() override;

private:
    std::string m_fileName;
    Mode m_openedFor = Mode::Closed;
};

/// Reads a whole file into memory, refusing files larger than kMaxFileSize. Throws EFileError.
FileBytes readFileBytes(const std::string& path);
/// The same, as a vector.
std::vector<uint8_t> readWholeFile(const std::string& path);

}  // namespace stream
