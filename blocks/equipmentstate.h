#pragma once
// Equipment states shown by the red/green squares of manual and remote-controlled blocks.
// The letter-and-position rule lives here; where the records come from (the circuit's NPO.DB, an
// in-memory table in tests, nothing at all) is behind EquipmentStateSource.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scheme {
class TShemList;
}

namespace blocks {

inline constexpr uint32_t kStateOn = 254;         // "1": drawn red
inline constexpr uint32_t kStateOff = 255;        // "0": drawn green
inline constexpr uint32_t kStateUnknown = 0xC0C0C0;  // undetermined: drawn silver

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
StateKey equipmentStateKey(int32_t code, std::string_view schemePath);

}  // namespace blocks
