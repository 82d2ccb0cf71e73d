#pragma once
// Equipment blocks: a fragment of the library put on a scheme at an origin, turned by a rotation
// index in steps of 30 degrees and drawn in the block's colour; the kinds add texts and the
// state square of switching equipment.

#include "blocks/fragment.h"
#include "scheme/shemobject.h"

namespace blocks {

using platform::ColorRef;
using scheme::TShemObject;

namespace msg {
inline constexpr const char* kMissingFragment = "ВНИМАНИЕ! В библиотеке фрагментов нет фрагмента №";
}

class TBlock : public TShemObject, public scheme::LineConnectable {
    SKORNA_STREAMABLE(TBlock, TShemObject)
public:
    ColorRef Color = 0;
    int32_t FragmentNo = 0;
    Point Origin{};
    int32_t Rotation = 0;
    Rect Bounds{};
    int32_t Section1 = 0;
    int32_t Section2 = 0;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;
    void Draw() override;
    [[nodiscard]] bool IsVisible() const override;
    void Print() override;
    void CalcBounds() override;
    void GetRect(Rect& r) const override { r = Bounds; }
    void GetOrigin(Point& p) const override { p = Origin; }
    ColorRef SetColor(ColorRef color) override;
    bool ContainsPoint(Point p) const override { return Bounds.contains(p); }
    void ShowOutline() override;
    void HideOutline() override { ShowOutline(); }
    void Refit() override;
    void MoveCenterTo(Point p, Point& oldCentre) override;
    void Shift(int32_t dx, int32_t dy) override;
    bool IsConnectedTo(TShemObject& other) override;
    void SetSections(int32_t first, int32_t second) override;
    void GetSections(int32_t& first, int32_t& second) const override {
        first = Section1;
        second = Section2;
    }
    [[nodiscard]] const scheme::LineConnectable* asConnectable() const override { return this; }
    void GetExtent(scheme::ObjectExtent& e) const override;

    void DrawInColor(ColorRef color);
    bool TouchesLine(Point p1, Point p2, int32_t width) const override;
    [[nodiscard]] virtual ColorRef GetColorText() const;
    /// Rectangle of the kind's texts in scheme units; empty for kinds without counted texts.
    [[nodiscard]] virtual Rect GetTextRect() const { return {}; }

    [[nodiscard]] ColorRef connectColor() const override { return Color; }
    [[nodiscard]] Point connectOrigin() const override { return Origin; }
    /// The rotation index the transform takes: the low 16 bits, modulo 12.
    [[nodiscard]] int rotationStep() const;
    [[nodiscard]] const TFragment* fragment() const;

protected:
    /// Adds to e.ink where the kind draws besides its fragment (its texts and marks), scheme units.
    virtual void AddInk(scheme::ObjectExtent& e) const { (void)e; }
    /// Adds where a text drawn at Origin + offset may go, with room for a wider font than measured.
    void addTextInk(scheme::ObjectExtent& e, Point offset, std::string_view text) const;
    /// Draws a text at Origin + offset in the given colour, transparent, in the current font.
    void drawText(Point offset, std::string_view text, ColorRef color) const;
    /// The text's rectangle at Origin + offset, measured in the current font.
    [[nodiscard]] Rect textRect(Point offset, std::string_view text) const;
    /// XOR rectangle around a text rectangle, silver, 1 unit, hollow.
    void outlineRect(const Rect& r) const;
};

/// A block that draws nothing but its fragment.
class TBlockFragment : public TBlock {
    SKORNA_STREAMABLE(TBlockFragment, TBlock)
};

void registerBlockClasses();

}  // namespace blocks
