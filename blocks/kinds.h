/*
 * Declares the block classes that sit on a scheme and refer to a fragment by number. Equipment
 * blocks carry a code, a number and a positioned label. Manual blocks add a state code, control
 * blocks add nothing stored, and two further kinds extend these with AuxFields. The number,
 * title-line, tag and reference blocks derive directly from TBlockFragment. Most classes override
 * the same hooks of their base: AssignTo copies fields into another object, Store and Load write
 * and read them, and Draw, CalcBounds, ShowOutline and AddInk serve display.
 */
#pragma once
// The block kinds: equipment with a label, manual and remote-controlled devices with their state
// square, and blocks with numbers, title lines, marks and references.

#include "blocks/block.h"

namespace blocks {

// The base of every device block; the EqCode and EqNum pair is what FindEquipment matches on, and
// the label is drawn at LabelPos.
class TBlockEquipment : public TBlockFragment {
    SKORNA_STREAMABLE(TBlockEquipment, TBlockFragment)
public:
    int32_t EqCode = 0;
    int32_t EqNum = 0;
    Point LabelPos{};
    std::string Label;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void Draw() override;
    void CalcBounds() override;
    void ShowOutline() override;
    [[nodiscard]] ColorRef GetColorText() const override;
    [[nodiscard]] Rect GetTextRect() const override;

protected:
    void AddInk(scheme::ObjectExtent& e) const override;
};

// Inherits the equipment code, number and label and adds one state byte; stateColor is static, so
// a state's colour can be looked up without a block.
class TBlockManual : public TBlockEquipment {
    SKORNA_STREAMABLE(TBlockManual, TBlockEquipment)
public:
    uint8_t StateCode = 0;  ///< 254 on ("1"), 255 off ("0"), anything else undetermined

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void Draw() override;
    [[nodiscard]] ColorRef GetColorText() const override;
    /// The colour of the state square for a state code.
    static ColorRef stateColor(uint32_t state);

protected:
    void AddInk(scheme::ObjectExtent& e) const override;
};

// Adds no fields and overrides none of the stream or drawing methods, so all of those come from
// TBlockManual.
class TBlockControl : public TBlockManual {
    SKORNA_STREAMABLE(TBlockControl, TBlockManual)
public:
    void GetKP() {}
};

/// The byte and two short texts that some kinds carry; stored and copied, never drawn.
struct AuxFields {
    // The store and load pair is shared by TBlockN6_N8 and TBlockN9, so both kinds lay these three
    // fields out the same way although their bases differ.
    uint8_t AuxByte = 0;
    std::string AuxText1;
    std::string AuxText2;
    void store(stream::TacObjStream& s) const;
    void load(stream::TacObjStream& s);
};

// Differs from TBlockN9 only in its base: this one derives from TBlockManual, the other from
// TBlockControl, and each overrides AssignTo, Store and Load to carry Aux as well.
class TBlockN6_N8 : public TBlockManual {
    SKORNA_STREAMABLE(TBlockN6_N8, TBlockManual)
public:
    AuxFields Aux;
    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
};

class TBlockN9 : public TBlockControl {
    SKORNA_STREAMABLE(TBlockN9, TBlockControl)
public:
    AuxFields Aux;
    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
};

// Overrides neither CalcBounds nor GetTextRect, so both come from TBlockFragment, unlike the
// title-line and tag kinds.
class TBlockN1 : public TBlockFragment {
    SKORNA_STREAMABLE(TBlockN1, TBlockFragment)
public:
    int32_t Number1 = 0;
    Point NumberPos1{};
    int32_t Number2 = 0;
    Point NumberPos2{};
    std::string Tag;  ///< at most 5 characters
    Point TagPos{};
    int32_t Spare = 0;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void Draw() override;
    void ShowOutline() override;

protected:
    void AddInk(scheme::ObjectExtent& e) const override;
};

class TBlockN201 : public TBlockFragment {
    SKORNA_STREAMABLE(TBlockN201, TBlockFragment)
public:
    // Lines[i] is drawn at LinePos[i]; the two arrays are paired by index.
    std::array<std::string, 3> Lines;  ///< Line1..Line3, at most 80 characters each
    std::array<Point, 3> LinePos{};
    int32_t Spare = 0;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void Draw() override;
    void CalcBounds() override;
    void ShowOutline() override;
    [[nodiscard]] Rect GetTextRect() const override;

protected:
    void AddInk(scheme::ObjectExtent& e) const override;
};

class TBlockN3 : public TBlockFragment {
    SKORNA_STREAMABLE(TBlockN3, TBlockFragment)
public:
    std::string Tag;
    Point TagPos{};
    std::string Note;  ///< stored and copied, never drawn
    int32_t Spare = 0;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void Draw() override;
    void CalcBounds() override;
    void ShowOutline() override;
    [[nodiscard]] Rect GetTextRect() const override;

protected:
    void AddInk(scheme::ObjectExtent& e) const override;
};

class TBlockN11 : public TBlockFragment {
    SKORNA_STREAMABLE(TBlockN11, TBlockFragment)
public:
    std::string Tag;
    Point TagPos{};
    int32_t Spare = 0;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void Draw() override;
    void CalcBounds() override;
    void ShowOutline() override;
    [[nodiscard]] Rect GetTextRect() const override;

protected:
    void AddInk(scheme::ObjectExtent& e) const override;
};

// Has no position field of its own and does not override CalcBounds, so its bounds come from
// TBlockFragment.
class TBlockRef : public TBlockFragment {
    SKORNA_STREAMABLE(TBlockRef, TBlockFragment)
public:
    int32_t Spare = 0;
    char RefKind = 0;
    int32_t RefNumber = 0;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void Draw() override;
    [[nodiscard]] ColorRef GetColorText() const override;

protected:
    void AddInk(scheme::ObjectExtent& e) const override;
};

/// The first equipment block with this code and number, or null.
TBlockEquipment* FindEquipment(const std::vector<std::unique_ptr<TShemObject>>& objects, int32_t code, int32_t number);

/// Registers every stored class of the program: scheme objects, document, elements, fragments, blocks.
void registerAllClasses();

}  // namespace blocks
