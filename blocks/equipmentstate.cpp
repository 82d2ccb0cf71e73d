#include "blocks/equipmentstate.h"

#include "blocks/kinds.h"
#include "scheme/shemfile.h"

namespace blocks {

namespace {
EquipmentStateSource* g_source = nullptr;
}

char EquipmentStateSource::sostAt(char letter, int32_t num, int32_t position) {
    const std::optional<std::string> sost = findSost(letter, num);
    if (!sost || position < 1 || static_cast<size_t>(position) > sost->size()) return '\0';
    return (*sost)[static_cast<size_t>(position) - 1];
}

EquipmentStateSource* equipmentStates() { return g_source; }
void setEquipmentStates(EquipmentStateSource* source) { g_source = source; }

std::string& CurrentSchemePath() {
    static std::string path;
    return path;
}

StateKey equipmentStateKey(int32_t code, std::string_view schemePath) {
    char letter;
    if (code < 100) {
        letter = 'T';
    } else {
        // Substation scheme files begin with "p" (and some with "m"): their devices use "A".
        const char mark = schemePath.size() >= 11 ? schemePath[schemePath.size() - 11] : '\0';
        if (mark == 'P' || mark == 'p' || mark == 'M' || mark == 'm')
            letter = 'A';
        else if (code < 200)
            letter = 'S';
        else if (code < 300)
            letter = 'P';
        else if (code < 400)
            letter = 'A';
        else
            letter = 'G';
    }
    if (letter == 'G' && code > 2000) {
        code -= 1900;
    } else if (letter == 'A' && code > 255) {
        letter = 'a';
        code -= 255;
    }
    int32_t p;
    if (code > 2000 && letter == 'G')
        p = code - 1900;
    else if (code > 200 && letter == 'P')
        p = code - 200;
    else if (code > 100)
        p = code - 100;
    else
        p = code;
    return {letter, p};
}

uint32_t LookupEquipmentState(int32_t num, int32_t code) {
    EquipmentStateSource* source = equipmentStates();
    if (!source) return kStateUnknown;
    const StateKey key = equipmentStateKey(code, CurrentSchemePath());
    const char c = source->sostAt(key.letter, num, key.position);
    if (c == '1') return kStateOn;
    if (c == '0') return kStateOff;
    return kStateUnknown;
}

int RefreshEquipmentStates(scheme::TShemList& list) {
    int changed = 0;
    for (const auto& object : list.Items) {
        auto* block = dynamic_cast<TBlockManual*>(object.get());
        if (!block) continue;
        const auto state = static_cast<uint8_t>(LookupEquipmentState(block->EqNum, block->EqCode) & 0xFF);
        if (state == block->StateCode) continue;
        block->StateCode = state;
        ++changed;
    }
    return changed;
}

}  // namespace blocks
