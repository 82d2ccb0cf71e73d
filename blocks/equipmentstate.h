#pragma once
// Equipment states shown by the red/green squares of manual and remote-controlled blocks.
// The letter-and-position rule lives here; where the records come from (the circuit's NPO.DB, an
// in-memory table in tests, nothing at all) is behind EquipmentStateSource.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scheme {
class TShemList;
}

namespace blocks {

inline constexpr uint32_t kStateOn = 254;         // "1": drawn red
inline constexpr uint32_t kStateOff = 255;        // "0": drawn green
inline constexpr uint32_t kStateUnknown = 0xC0C0C0;  // undetermined: drawn silver

/// The equipment states of one version of a state table: kind letter and number → state text
/// (Windows-1251, one character per position). A value: it keeps no link to the table it was read
/// from, so a scheme's squares, its printout and a browser view can all hold the same version.
class StateMap {
public:
    /// Keeps the first text given for a key: a filtered lookup finds the first record.
    void insert(char letter, int32_t num, std::string_view text);
    /// Makes room for n keys without growing again.
    void reserve(std::size_t n);
    [[nodiscard]] std::optional<std::string_view> find(char letter, int32_t num) const;
    /// Character `position` (from 1) of a record's text; '\0' when there is none.
    [[nodiscard]] char at(char letter, int32_t num, int32_t position) const;
    [[nodiscard]] std::size_t size() const { return m_count; }

private:
    [[nodiscard]] std::size_t slotOf(uint64_t key) const;
    void grow(std::size_t capacity);

    std::vector<uint64_t> m_keys;        // open addressing; 0 marks a free slot
    std::vector<uint32_t> m_values;      // per slot: index into m_offsets
    std::vector<uint32_t> m_offsets{0};  // begin of each text in m_texts, and the end of the last
    std::string m_texts;
    std::size_t m_count = 0;
};

/// Where equipment-state records come from. Implementations may throw on a table failure; the
/// error then fails the reading of the scheme's object list.
class EquipmentStateSource {
public:
    virtual ~EquipmentStateSource() = default;
    /// The Sost text (Windows-1251) of the record with Kod = letter and Num = num, or nullopt
    /// when there is no such record.
    virtual std::optional<std::string> findSost(char letter, int32_t num) = 0;
    /// Character `position` (from 1) of that record's Sost; '\0' when there is no record or the
    /// text is shorter. Sources that keep the texts answer without copying one.
    virtual char sostAt(char letter, int32_t num, int32_t position);
};

/// The source in use while schemes load and print; null means every state is undetermined.
/// Not owned: whoever installs a source keeps it alive while it is installed.
EquipmentStateSource* equipmentStates();
void setEquipmentStates(EquipmentStateSource* source);

/// Path of the scheme file being loaded (or last loaded) by a scheme window; its eleventh
/// character from the end tells substation schemes apart.
std::string& CurrentSchemePath();

/// The state of equipment number num with equipment code code: kStateOn, kStateOff or
/// kStateUnknown. Uses equipmentStates() and CurrentSchemePath().
uint32_t LookupEquipmentState(int32_t num, int32_t code);

/// Looks the state of every state square of `list` up again (a state file that changed while the
/// scheme is shown); nothing else of the objects changes. Returns how many squares changed.
int RefreshEquipmentStates(scheme::TShemList& list);

/// The letter and position the lookup uses for a code (exposed for tests and diagnostics).
struct StateKey {
    char letter;
    int32_t position;
};
/// A scheme's kind letter: the character of its file's path eleventh from the end ("p" and "m"
/// mark the substation schemes, whose devices use the letter "A"); '\0' for a shorter path.
char SchemeKindLetter(std::string_view schemePath);
StateKey equipmentStateKey(int32_t code, char kindLetter);
StateKey equipmentStateKey(int32_t code, std::string_view schemePath);

/// The state of equipment number num with code `code` on a scheme of kind `kindLetter`, from
/// `states`: kStateOn, kStateOff or kStateUnknown.
uint32_t LookupEquipmentState(const StateMap& states, char kindLetter, int32_t num, int32_t code);

/// Sets the state of every state square of `list` from `states` (null: every state undetermined)
/// for a scheme of kind `kindLetter`, the letter of the scheme's own file. Nothing else of the
/// objects changes. Returns how many squares changed.
int ApplyEquipmentStates(scheme::TShemList& list, const StateMap* states, char kindLetter);

}  // namespace blocks
