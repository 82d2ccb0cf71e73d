#pragma once
// A scheme file: its stream kind with the 1024-byte header and five strings, and the three
// document objects it holds: the object list, the section list and the quick links.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "scheme/shemobject.h"

namespace scheme {

class SpatialIndex;

inline constexpr int32_t kShemFormat = 401;
inline constexpr const char* kShemSignature = "MainShem 06/97";

/// The ordered, owning list of scheme objects; list order is drawing order.
/// Hit tests, painting and the connectivity walk go through a spatial index of the objects, built
/// on first use (or by buildIndex) and rebuilt when the list or any object's geometry changed
/// through the objects' own operations. Whoever changes objects' fields directly calls
/// invalidateIndex afterwards.
class TShemList : public stream::TacStreamable {
    SKORNA_STREAMABLE(TShemList, TacStreamable)
public:
    std::vector<std::unique_ptr<TShemObject>> Items;

    TShemList();
    ~TShemList() override;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;

    void DeleteAll() {
        Items.clear();
        invalidateIndex();
    }
    /// Builds the spatial index now (a loaded scheme does so while the fragments and the font
    /// it is painted in are current). Small lists are walked as they are and get none.
    void buildIndex() const { (void)index(); }
    void invalidateIndex() const;
    /// The index, rebuilt when stale; null for small lists.
    SpatialIndex* index() const;
    /// The index as it stands, stale or not, without building one.
    [[nodiscard]] const SpatialIndex* currentIndex() const { return m_index.get(); }
    [[nodiscard]] int count() const { return static_cast<int>(Items.size()); }
    /// The last object in list order that contains the point, or null.
    TShemObject* ObjectAt(Point p) const;
    /// Index of ObjectAt, or -1.
    int indexAt(Point p) const;
    bool Contains(const TShemObject* o) const;
    void SetFlagAll(uint16_t mask, bool on, Rect& changed);
    void GetRect(Rect& r) const;
    void ShowOutline();
    void HideOutline();
    void MoveCenterTo(Point p, Point& oldCentre);
    void Shift(int32_t dx, int32_t dy);
    std::unique_ptr<TShemObject> CloneObject(const TShemObject& o) const;
    /// Marks everything electrically connected to start (start need not be in the list).
    void HighlightConnected(TShemObject& start);
    void HighlightSection(int32_t number);
    void PrintAll();
    /// Paints every object; the first error stops painting silently.
    void PaintAll();
    /// Paints, of the objects PaintAll paints, those that can draw into the area (scheme units,
    /// edges included): the repaint of an uncovered strip. Texts may come out up to charReach
    /// units a character wider than they were measured.
    void PaintAll(const Rect& area, int64_t charReach);

private:
    mutable std::unique_ptr<SpatialIndex> m_index;
};

/// One section of the scheme.
class TPart : public stream::TacStreamable {
    SKORNA_STREAMABLE(TPart, TacStreamable)
public:
    uint16_t Flags = 0;
    int32_t Number = 0;
    int32_t Data1 = 0;
    int32_t Data2 = 0;
    std::string Name;

    TPart() = default;
    TPart(int32_t number, int32_t data1, int32_t data2, std::string name)
        : Number(number), Data1(data1), Data2(data2), Name(std::move(name)) {}

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    [[nodiscard]] bool HasFlag(uint16_t mask) const { return (Flags & mask) == mask; }
    void SetFlag(uint16_t mask, bool on) {
        Flags = on ? static_cast<uint16_t>(Flags | mask) : static_cast<uint16_t>(Flags & ~mask);
    }
};

/// The sections, kept in ascending order of Number.
class TPartList : public stream::TacStreamable {
    SKORNA_STREAMABLE(TPartList, TacStreamable)
public:
    std::vector<std::unique_ptr<TPart>> Items;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void DeleteAll() { Items.clear(); }
    int32_t Add(std::unique_ptr<TPart> part);
    bool Find(int32_t number, int32_t& index) const;
    bool LinkComplete(const TShemList& objects, int32_t& inserted, int32_t& deleted);
    int32_t UniNum() const;
};

struct TQPRec {
    uint8_t Flag = 0;
    Point Pos{};
    std::string Name;
};

/// Ten quick links; loaded and kept, not otherwise used by the viewer.
class TQuickPoint : public stream::TacStreamable {
    SKORNA_STREAMABLE(TQuickPoint, TacStreamable)
public:
    std::array<TQPRec, 10> TAQuickPoint{};

    void AssignTo(stream::TacStreamable& dest) const override;
    void Init() override { TAQuickPoint = {}; }
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
};

/// The 1024-byte header block of a scheme file, kept byte for byte.
struct TShemHeader {
    std::array<uint8_t, 1024> bytes{};

    [[nodiscard]] int32_t format() const { return i32(0); }
    void setFormat(int32_t v) { setI32(0, v); }
    /// The short string at offset 4: a length byte and up to 23 characters.
    [[nodiscard]] std::string signature() const;
    void setSignature(std::string_view s);
    [[nodiscard]] int32_t zoom() const { return i32(60); }
    void setZoom(int32_t v) { setI32(60, v); }
    [[nodiscard]] Rect extent() const { return {i32(68), i32(72), i32(76), i32(80)}; }
    void setExtent(const Rect& r);
    /// A header of a current scheme file: format 401, the signature text, zoom 100.
    static TShemHeader standard();

private:
    [[nodiscard]] int32_t i32(size_t at) const;
    void setI32(size_t at, int32_t v);
};

/// The scheme-file stream: the object stream plus the header block and five header strings.
class TShemFileObjStream : public stream::TacFileObjStream {
public:
    /// programDir ends with a path separator; it prefixes the fragment library name on reading.
    TShemFileObjStream(std::string fileName, std::string programDir)
        : TacFileObjStream(std::move(fileName)), m_programDir(std::move(programDir)) {}

    TShemHeader Header;
    std::array<std::string, 5> Strings;  ///< the second is FragLibName
    [[nodiscard]] const std::string& FragLibName() const { return Strings[1]; }

    /// The stored fragment-library name rewritten under the program directory.
    static std::string rewriteFragLibName(const std::string& stored, const std::string& programDir);

protected:
    void WriteHeader() override;
    void ReadHeader() override;

private:
    std::string m_programDir;
};

/// The file-name part of a stored path: the text after its last backslash, slash or colon.
std::string fileNamePart(const std::string& path);

}  // namespace scheme
