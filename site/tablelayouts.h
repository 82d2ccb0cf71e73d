/*
 * Each function builds a new list of db::FieldSpec, one per field, each with a name, a type and,
 * for Alpha fields only, a length. The same key names recur across lists: Doroga, NDist and NKr
 * are Short in most layouts, while one layout each holds N, NDist or NKr as AutoInc. Names keep
 * the letter case of their own table, so the same word may be spelled differently in two lists.
 */
#pragma once
// Field layouts of every table the program reads or writes, in the order of its field list.

#include <vector>

#include "db/paradoxfile.h"

namespace site::layouts {

using db::FieldSpec;
using db::FieldType;

// The third value is the Alpha length in characters. The other types take none.
inline std::vector<FieldSpec> railways() {
    return {{"N", FieldType::AutoInc}, {"KodDor", FieldType::Alpha, 1}, {"NameDor", FieldType::Alpha, 50}};
}
// NDist is AutoInc here, while every later layout that carries NDist holds it as a Short.
inline std::vector<FieldSpec> districts() {
    return {{"Doroga", FieldType::Short},       {"NDist", FieldType::AutoInc},
            {"NPP", FieldType::Short},          {"KodDor", FieldType::Alpha, 1},
            {"NameDist", FieldType::Alpha, 50}, {"NameDistPoln", FieldType::Alpha, 100}};
}
// NKr is the AutoInc field here. The station, substation and switchgear layouts hold NKr as a
// Short beside Doroga and NDist.
inline std::vector<FieldSpec> circuits() {
    return {{"Doroga", FieldType::Short},
            {"NDist", FieldType::Short},
            {"NKr", FieldType::AutoInc},
            {"KodKr", FieldType::Alpha, 10},
            {"NameKr", FieldType::Alpha, 150}};
}
// MKS and MLEP are Long here but Short in circuitStations, whose X field is spelled XKs. Each list
// follows its own table, not the others.
inline std::vector<FieldSpec> stationList() {
    return {{"Doroga", FieldType::Short},    {"NDist", FieldType::Short},      {"NKr", FieldType::Short},
            {"KodKr", FieldType::Alpha, 10}, {"NameSt", FieldType::Alpha, 80}, {"XKS", FieldType::Long},
            {"YKS", FieldType::Long},        {"MKS", FieldType::Long},         {"N", FieldType::Short},
            {"XLEP", FieldType::Long},       {"YLEP", FieldType::Long},        {"MLEP", FieldType::Long}};
}
// Substations add NKp to the Doroga, NDist, NKr and N keys. switchgearList carries the same five
// Short fields first.
inline std::vector<FieldSpec> substationList() {
    return {{"Doroga", FieldType::Short},
            {"NDist", FieldType::Short},
            {"NKr", FieldType::Short},
            {"N", FieldType::Short},
            {"NKp", FieldType::Short},
            {"KodKr", FieldType::Alpha, 10},
            {"OboznPods", FieldType::Alpha, 10},
            {"NamePods", FieldType::Alpha, 80},
            {"XVNE", FieldType::Long},
            {"YVNE", FieldType::Long},
            {"MVNE", FieldType::Long}};
}
// NameRU allows 80 characters here, while circuitSwitchgears spells it NameRu and allows 20.
inline std::vector<FieldSpec> switchgearList() {
    return {{"Doroga", FieldType::Short},     {"NDist", FieldType::Short}, {"NKr", FieldType::Short},
            {"N", FieldType::Short},          {"NKp", FieldType::Short},   {"KodKr", FieldType::Alpha, 10},
            {"NameRU", FieldType::Alpha, 80}, {"XP", FieldType::Long},     {"YP", FieldType::Long},
            {"MP", FieldType::Long}};
}
// Kod holds a single character and Sost holds up to 255, the longest Alpha field in these layouts.
inline std::vector<FieldSpec> equipmentStates() {
    return {{"Kod", FieldType::Alpha, 1}, {"Num", FieldType::Short}, {"Sost", FieldType::Alpha, 255}};
}
inline std::vector<FieldSpec> circuitStations() {
    return {{"Num", FieldType::Short},          {"Naim", FieldType::Alpha, 40},
            {"XKs", FieldType::Long},           {"YKS", FieldType::Long},
            {"XLep", FieldType::Long},          {"YLep", FieldType::Long},
            {"XVNE", FieldType::Long},          {"YVNE", FieldType::Long},
            {"MKS", FieldType::Short},          {"MLEP", FieldType::Short},
            {"MVNE", FieldType::Short},         {"ECHK_Obsl", FieldType::Alpha, 10},
            {"ECHS_Obsl", FieldType::Alpha, 10}};
}
// Coordinate fields here are Long and the scale-like M fields are Short, as in circuitStations.
inline std::vector<FieldSpec> controlPoints() {
    return {{"NumKP", FieldType::Short},
            {"Name", FieldType::Alpha, 10},
            {"MestoNah", FieldType::Alpha, 50},
            {"MestoKod", FieldType::Alpha, 4},
            {"Xgr", FieldType::Long},
            {"Ygr", FieldType::Long},
            {"M", FieldType::Short},
            {"XGrLep", FieldType::Long},
            {"YGrLEP", FieldType::Long},
            {"XGrVNE", FieldType::Long},
            {"YGrVNE", FieldType::Long},
            {"MLEP", FieldType::Short},
            {"MVne", FieldType::Short},
            {"MyName", FieldType::Alpha, 20},
            {"NomerInt", FieldType::Short}};
}
// Field names with underscores (X_P, Y_P) differ from switchgearList's XP and YP, and both
// spellings must match their tables exactly.
inline std::vector<FieldSpec> circuitSwitchgears() {
    return {{"Nkp", FieldType::Short}, {"NRu", FieldType::Short}, {"NameRu", FieldType::Alpha, 20},
            {"X_P", FieldType::Long},  {"Y_P", FieldType::Long},  {"M", FieldType::Short}};
}

}  // namespace site::layouts
