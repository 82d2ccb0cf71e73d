#pragma once
// Fragments: small numbered pictures of drawing elements that equipment blocks draw, and the
// 500-slot fragment table a fragment library file is loaded into.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "blocks/elements.h"

namespace blocks {

class TListElem : public stream::TacStreamable {
    SKORNA_STREAMABLE(TListElem, TacStreamable)
public:
    std::vector<std::unique_ptr<TBaseElement>> List;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void DeleteAll() { List.clear(); }
};

class TFragment : public stream::TacStreamable {
    SKORNA_STREAMABLE(TFragment, TacStreamable)
public:
    uint16_t FragFlags = 0;  ///< bit 1: colour fixed
    int16_t Kind = 3;
    Point LinkPoint{}, MarkPoint{}, SparePoint{};
    TListElem Elements;

    void Init() override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;

    /// Union of the elements' bounds, unrotated.
    [[nodiscard]] Rect GetBounds() const;
    /// The box around GetBounds' corners turned by `rotation` (0..11), relative to the origin:
    /// what a block drawing the fragment covers. Kept like GetBounds while a scope lasts.
    [[nodiscard]] Rect TurnedBounds(int rotation) const;
    void Draw(int32_t x, int32_t y, platform::Rop rop, int rotation) const;
    /// Every element but texts, in XOR.
    void DrawOutline(int32_t x, int32_t y, int rotation) const;
    void DrawCentered(int32_t x, int32_t y, platform::Rop rop, int rotation) const;
    [[nodiscard]] bool TouchesLine(Point p1, Point p2, int rotation, int32_t width) const;
    /// The kind's name; false (text untouched) for an unknown kind. UTF-8.
    bool GetKindName(std::string& text) const;

    /// Where a block drawing this fragment turned by `rotation` (0..11) reaches, relative to its
    /// origin: `link` holds the origin, the turned link point and every element box as the touch
    /// test grows it (linkKnown false when an element's touch test is not ours); `ink` holds
    /// everything the elements draw. Computed once per rotation.
    struct Reach {
        Rect link{};
        Rect ink{};
        uint16_t inkChars = 0;  ///< the longest text
        bool linkKnown = true;
    };
    [[nodiscard]] const Reach& reach(int rotation) const;

private:
    friend class FragmentBoundsScope;
    // A box kept for one bounds scope (0: none kept).
    struct ScopedBox {
        uint64_t scope = 0;
        Rect box{};
        template <class Make>
        Rect get(uint64_t current, Make make) {
            if (current == 0) return make();
            if (scope != current) {
                box = make();
                scope = current;
            }
            return box;
        }
    };
    mutable std::array<Reach, 12> m_reach{};
    mutable ScopedBox m_bounds;
    mutable std::array<ScopedBox, 12> m_turned{};
    mutable std::array<bool, 12> m_reachReady{};
};

/// While one lives, fragments keep the bounds they measure: loading a scheme asks each fragment
/// for its bounds thousands of times with the same device context, mapping and scheme font,
/// which must not change until the scope ends.
class FragmentBoundsScope {
public:
    FragmentBoundsScope();
    ~FragmentBoundsScope();
    FragmentBoundsScope(const FragmentBoundsScope&) = delete;
    FragmentBoundsScope& operator=(const FragmentBoundsScope&) = delete;
    /// The scope in force, 0 when none.
    static uint64_t current();

private:
    uint64_t m_previous;
};

inline constexpr int kFragmentSlots = 500;

/// Fragments numbered 1 to 500, each slot empty or owning one fragment.
class FragmentTable {
public:
    /// The fragment numbered n, or null (also for numbers outside 1..500).
    [[nodiscard]] const TFragment* get(int64_t n) const {
        return n >= 1 && n <= kFragmentSlots ? m_slots[static_cast<size_t>(n - 1)].get() : nullptr;
    }
    void set(int n, std::unique_ptr<TFragment> f) { m_slots.at(static_cast<size_t>(n - 1)) = std::move(f); }
    [[nodiscard]] int count() const;

private:
    std::array<std::unique_ptr<TFragment>, kFragmentSlots> m_slots;
};

namespace msg {
inline constexpr const char* kLibraryNotFoundCaption = "Файл фрагментов не найден ";
inline constexpr const char* kLibraryNotFoundPrompt = "Введите новое имя файла фрагментов";
inline constexpr const char* kCannotLoadLibrary = "Не могу загрузить файл фрагментов ";
}  // namespace msg

void ClearFragments(FragmentTable& table);
/// Fills the table from a fragment library file; messages go to the notice sink. On false, `why`
/// (when given) receives the file and the cause.
bool LoadFragmentLibrary(const std::string& path, FragmentTable& table, std::string* why = nullptr);
/// Reads a fragment library from an opened stream into the table (no messages; throws).
void ReadFragmentLibrary(stream::TacObjStream& s, FragmentTable& table);

/// The bytes of a fragment library file holding these fragments under their numbers.
std::vector<uint8_t> fragmentLibraryBytes(const std::vector<std::pair<int, const TFragment*>>& fragments);

void registerFragmentClasses();

}  // namespace blocks
