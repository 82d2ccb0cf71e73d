/*
 * Block kinds that draw a fragment and add text, numbers or a state marker of their own. Every
 * class copies, stores and loads the same way: the base class first, then its own fields in one
 * fixed order that Store and Load must share. Most Load methods end with CalcBounds, so Bounds
 * includes the texts just read. Draw lets TBlock draw the fragment and then writes the texts over
 * it, while ShowOutline, CalcBounds and AddInk cover those text positions for outlines, bounds and
 * ink. TBlockManual replaces its stored state from the state table and marks it with a coloured
 * square, and TBlockRef picks its colours from a one-letter kind.
 */
#include "blocks/kinds.h"

#include "blocks/equipmentstate.h"
#include "scheme/geometry.h"
#include "scheme/pointio.h"
#include "scheme/registry.h"

namespace blocks {

using scheme::readPoint;
using scheme::writePoint;

using platform::Brush;
using platform::Pen;
using scheme::DC;
using scheme::sfColorOverride;
using scheme::sfHighlighted;
using scheme::sfPrinting;

namespace {

// Text colour of the equipment kinds: green when highlighted, the substitute colour while one is
// drawn, else the kind's own; print-mapped while printing.
ColorRef equipmentTextColor(const TBlock& b, ColorRef ownDefault) {
    // Highlight wins over the override, and the override wins over the kind's own colour; print
    // mapping then applies to whichever was chosen.
    ColorRef c = ownDefault;
    if (b.HasFlag(sfHighlighted))
        c = platform::kGreen;
    else if (b.HasFlag(sfColorOverride))
        c = b.Color;
    return b.HasFlag(sfPrinting) ? scheme::PrintColor(c) : c;
}

}  // namespace

// ----- TBlockEquipment --------------------------------------------------------------------------

void TBlockEquipment::AssignTo(stream::TacStreamable& dest) const {
    // The base copies first; a dest that is not a TBlockEquipment gets only the base fields.
    TBlockFragment::AssignTo(dest);
    if (!canAssignTo(dest, kClassInfo)) return;
    auto& d = static_cast<TBlockEquipment&>(dest);
    d.EqCode = EqCode;
    d.EqNum = EqNum;
    d.LabelPos = LabelPos;
    d.Label = Label;
}

void TBlockEquipment::Store(stream::TacObjStream& s) const {
    TBlockFragment::Store(s);
    // The order must match Load: code, number, label position, then label.
    s.writeI32(EqCode);
    s.writeI32(EqNum);
    writePoint(s, LabelPos);
    s.writeLongString(Label);
}

void TBlockEquipment::Load(stream::TacObjStream& s) {
    TBlockFragment::Load(s);
    EqCode = s.readI32();
    EqNum = s.readI32();
    readPoint(s, LabelPos);
    Label = s.readLongString();
    // Again, now that the label counts: a missing fragment is reported a second time.
    CalcBounds();
}

void TBlockEquipment::Draw() {
    // The label is drawn after the fragment so it sits on top.
    TBlock::Draw();
    if (!Label.empty()) drawText(LabelPos, Label, GetColorText());
}

void TBlockEquipment::CalcBounds() {
    TBlock::CalcBounds();
    // The label box is united only when there is a label, so an empty label never stretches
    // Bounds.
    if (!Label.empty()) Bounds = platform::unite(Bounds, GetTextRect());
}

void TBlockEquipment::ShowOutline() {
    TBlock::ShowOutline();
    if (!Label.empty()) outlineRect(GetTextRect());
}

// Silver is only the fallback; highlight and override come first in equipmentTextColor.
ColorRef TBlockEquipment::GetColorText() const { return equipmentTextColor(*this, platform::kSilver); }

Rect TBlockEquipment::GetTextRect() const { return textRect(LabelPos, Label); }

void TBlockEquipment::AddInk(scheme::ObjectExtent& e) const {
    if (!Label.empty()) addTextInk(e, LabelPos, Label);
}

// ----- TBlockManual -----------------------------------------------------------------------------

void TBlockManual::AssignTo(stream::TacStreamable& dest) const {
    TBlockEquipment::AssignTo(dest);
    if (canAssignTo(dest, kClassInfo)) static_cast<TBlockManual&>(dest).StateCode = StateCode;
}

void TBlockManual::Store(stream::TacObjStream& s) const {
    TBlockEquipment::Store(s);
    s.writeU8(StateCode);
}

void TBlockManual::Load(stream::TacObjStream& s) {
    TBlockEquipment::Load(s);
    // The stored byte is still read so the stream stays aligned with what Store wrote; only its
    // value is discarded.
    StateCode = s.readU8();
    // The stored state is stale by design: the current one comes from the state table.
    StateCode = static_cast<uint8_t>(LookupEquipmentState(EqNum, EqCode) & 0xFF);
}

ColorRef TBlockManual::stateColor(uint32_t state) {
    // Any state other than on and off, unknown ones included, shows silver.
    if (state == kStateOn) return platform::kRed;
    if (state == kStateOff) return platform::kGreen;
    return platform::kSilver;
}

void TBlockManual::Draw() {
    ColorRef k = stateColor(StateCode);
    // A colour printout shows the states the screen shows: those the scheme's blocks took from
    // their version of the state table, keyed by the scheme's own kind letter.
    if (HasFlag(sfPrinting) && !DC().ColorPrint) k = scheme::PrintColor(k);
    auto& dc = scheme::curDC();
    // The fragment is fetched before drawing, so the square is placed by the same fragment the
    // block draws.
    const TFragment* f = fragment();
    TBlockEquipment::Draw();
    if (!f) return;  // no fragment: the label only, no square
    // The mark point turns with the block and is offset by Origin: with Origin (100,50) and a
    // turned mark (10,-4), the square spans 108..112 by 44..48.
    const Point m = scheme::RotateByStep(rotationStep(), f->MarkPoint);
    // Pen and brush both take the state colour, so the square is filled solid.
    dc.selectPen(Pen{k, 1, platform::psSolid});
    dc.selectBrush(Brush{k, platform::bsSolid});
    dc.rectangle(Origin.x + m.x - 2, Origin.y + m.y - 2, Origin.x + m.x + 2, Origin.y + m.y + 2);
}

// Manual blocks fall back to aqua instead of silver.
ColorRef TBlockManual::GetColorText() const { return equipmentTextColor(*this, platform::kAqua); }

void TBlockManual::AddInk(scheme::ObjectExtent& e) const {
    TBlockEquipment::AddInk(e);
    if (const TFragment* f = fragment()) {
        const Point m = scheme::RotateByStep(rotationStep(), f->MarkPoint);
        const int32_t x = Origin.x + m.x;
        const int32_t y = Origin.y + m.y;
        // One unit wider on each side than the drawn square: 107..113 by 43..49 in the example
        // above.
        e.ink = scheme::BoxUnion(e.ink, Rect{x - 3, y - 3, x + 3, y + 3});
    }
}

// ----- TBlockN6_N8, TBlockN9 --------------------------------------------------------------------

void AuxFields::store(stream::TacObjStream& s) const {
    // A byte, then two short strings with 40 as their length; load reads the same three in the
    // same order.
    s.writeU8(AuxByte);
    s.writeShortString(AuxText1, 40);
    s.writeShortString(AuxText2, 40);
}

void AuxFields::load(stream::TacObjStream& s) {
    AuxByte = s.readU8();
    AuxText1 = s.readShortString(40);
    AuxText2 = s.readShortString(40);
}

void TBlockN6_N8::AssignTo(stream::TacStreamable& dest) const {
    // N6_N8 builds on TBlockManual, so its Aux follows the manual fields and its state is looked
    // up the same way.
    TBlockManual::AssignTo(dest);
    if (canAssignTo(dest, kClassInfo)) static_cast<TBlockN6_N8&>(dest).Aux = Aux;
}

void TBlockN6_N8::Store(stream::TacObjStream& s) const {
    TBlockManual::Store(s);
    Aux.store(s);
}

void TBlockN6_N8::Load(stream::TacObjStream& s) {
    TBlockManual::Load(s);
    Aux.load(s);
}

void TBlockN9::AssignTo(stream::TacStreamable& dest) const {
    // N9 builds on TBlockControl instead; the same AuxFields layout follows that base's fields.
    TBlockControl::AssignTo(dest);
    if (canAssignTo(dest, kClassInfo)) static_cast<TBlockN9&>(dest).Aux = Aux;
}

void TBlockN9::Store(stream::TacObjStream& s) const {
    TBlockControl::Store(s);
    Aux.store(s);
}

void TBlockN9::Load(stream::TacObjStream& s) {
    TBlockControl::Load(s);
    Aux.load(s);
}

// ----- TBlockN1 ---------------------------------------------------------------------------------

void TBlockN1::AssignTo(stream::TacStreamable& dest) const {
    TBlockFragment::AssignTo(dest);
    if (!canAssignTo(dest, kClassInfo)) return;
    auto& d = static_cast<TBlockN1&>(dest);
    d.Number1 = Number1;
    d.NumberPos1 = NumberPos1;
    d.Number2 = Number2;
    d.NumberPos2 = NumberPos2;
    d.Tag = Tag;
    d.TagPos = TagPos;
    d.Spare = Spare;
}

void TBlockN1::Store(stream::TacObjStream& s) const {
    TBlockFragment::Store(s);
    s.writeI32(Number1);
    writePoint(s, NumberPos1);
    s.writeI32(Number2);
    writePoint(s, NumberPos2);
    // The tag uses 5 as its short-string length on both sides.
    s.writeShortString(Tag, 5);
    writePoint(s, TagPos);
    s.writeI32(Spare);
}

void TBlockN1::Load(stream::TacObjStream& s) {
    TBlockFragment::Load(s);
    Number1 = s.readI32();
    readPoint(s, NumberPos1);
    Number2 = s.readI32();
    readPoint(s, NumberPos2);
    Tag = s.readShortString(5);
    readPoint(s, TagPos);
    Spare = s.readI32();
    // Bounds are recomputed once the numbers and tag are known.
    CalcBounds();
}

void TBlockN1::Draw() {
    TBlock::Draw();
    const ColorRef c = GetColorText();
    // A zero number counts as absent and is not drawn; a Number1 of 42 is drawn as the text 42.
    if (Number1 != 0) drawText(NumberPos1, std::to_string(Number1), c);
    if (Number2 != 0) drawText(NumberPos2, std::to_string(Number2), c);
    // A tag of "0" is not drawn; on screen the tag is aqua, and on paper it takes the text colour.
    if (!Tag.empty() && Tag != "0") drawText(TagPos, Tag, DC().Printing ? c : platform::kAqua);
}

void TBlockN1::ShowOutline() {
    TBlock::ShowOutline();
    if (Number1 != 0) outlineRect(textRect(NumberPos1, std::to_string(Number1)));
    if (Number2 != 0) outlineRect(textRect(NumberPos2, std::to_string(Number2)));
    if (!Tag.empty()) outlineRect(textRect(TagPos, Tag));
}

void TBlockN1::AddInk(scheme::ObjectExtent& e) const {
    if (Number1 != 0) addTextInk(e, NumberPos1, std::to_string(Number1));
    if (Number2 != 0) addTextInk(e, NumberPos2, std::to_string(Number2));
    if (!Tag.empty()) addTextInk(e, TagPos, Tag);
}

// ----- TBlockN201 -------------------------------------------------------------------------------

void TBlockN201::AssignTo(stream::TacStreamable& dest) const {
    TBlockFragment::AssignTo(dest);
    if (!canAssignTo(dest, kClassInfo)) return;
    auto& d = static_cast<TBlockN201&>(dest);
    d.Lines = Lines;
    d.LinePos = LinePos;
    d.Spare = Spare;
}

void TBlockN201::Store(stream::TacObjStream& s) const {
    TBlockFragment::Store(s);
    // Each line is written with its position before the next line, three times, then Spare.
    for (size_t i = 0; i < 3; ++i) {
        s.writeShortString(Lines[i], 80);
        writePoint(s, LinePos[i]);
    }
    s.writeI32(Spare);
}

void TBlockN201::Load(stream::TacObjStream& s) {
    TBlockFragment::Load(s);
    for (size_t i = 0; i < 3; ++i) {
        Lines[i] = s.readShortString(80);
        readPoint(s, LinePos[i]);
    }
    Spare = s.readI32();
    CalcBounds();
}

void TBlockN201::Draw() {
    TBlock::Draw();
    const ColorRef c = GetColorText();
    for (size_t i = 0; i < 2; ++i)
        if (!Lines[i].empty() && Lines[i][0] != '*') drawText(LinePos[i], Lines[i], c);
    // The third line keeps its colour on paper too.
    if (!Lines[2].empty() && Lines[2] != "0") drawText(LinePos[2], Lines[2], platform::kAqua);
}

void TBlockN201::CalcBounds() {
    TBlock::CalcBounds();
    Bounds = platform::unite(Bounds, GetTextRect());
}

Rect TBlockN201::GetTextRect() const {
    // Starts empty, so with both lines empty the result is that empty rect.
    Rect r{};
    for (size_t i = 0; i < 2; ++i)
        if (!Lines[i].empty()) r = platform::unite(r, textRect(LinePos[i], Lines[i]));
    return r;
}

void TBlockN201::AddInk(scheme::ObjectExtent& e) const {
    for (size_t i = 0; i < 3; ++i)
        if (!Lines[i].empty()) addTextInk(e, LinePos[i], Lines[i]);
}

void TBlockN201::ShowOutline() {
    TBlock::ShowOutline();
    for (size_t i = 0; i < 3; ++i)
        if (!Lines[i].empty()) outlineRect(textRect(LinePos[i], Lines[i]));
}

// ----- TBlockN3, TBlockN11 ----------------------------------------------------------------------

void TBlockN3::AssignTo(stream::TacStreamable& dest) const {
    TBlockFragment::AssignTo(dest);
    if (!canAssignTo(dest, kClassInfo)) return;
    auto& d = static_cast<TBlockN3&>(dest);
    d.Tag = Tag;
    d.TagPos = TagPos;
    // Note is copied and stored but not drawn by this class.
    d.Note = Note;
    d.Spare = Spare;
}

void TBlockN3::Store(stream::TacObjStream& s) const {
    TBlockFragment::Store(s);
    s.writeShortString(Tag, 5);
    writePoint(s, TagPos);
    s.writeLongString(Note);
    s.writeI32(Spare);
}

void TBlockN3::Load(stream::TacObjStream& s) {
    TBlockFragment::Load(s);
    Tag = s.readShortString(5);
    readPoint(s, TagPos);
    Note = s.readLongString();
    Spare = s.readI32();
    CalcBounds();
}

void TBlockN3::Draw() {
    TBlock::Draw();
    if (Tag.empty()) return;
    // On screen the tag is silver; on paper it takes the text colour.
    if (Tag != "0") drawText(TagPos, Tag, DC().Printing ? GetColorText() : platform::kSilver);
}

void TBlockN3::CalcBounds() {
    TBlock::CalcBounds();
    Bounds = platform::unite(Bounds, GetTextRect());
}

Rect TBlockN3::GetTextRect() const { return textRect(TagPos, Tag); }

void TBlockN3::ShowOutline() {
    TBlock::ShowOutline();
    outlineRect(GetTextRect());
}

void TBlockN3::AddInk(scheme::ObjectExtent& e) const {
    if (!Tag.empty()) addTextInk(e, TagPos, Tag);
}

void TBlockN11::AssignTo(stream::TacStreamable& dest) const {
    TBlockFragment::AssignTo(dest);
    if (!canAssignTo(dest, kClassInfo)) return;
    auto& d = static_cast<TBlockN11&>(dest);
    d.Tag = Tag;
    d.TagPos = TagPos;
    d.Spare = Spare;
}

void TBlockN11::Store(stream::TacObjStream& s) const {
    TBlockFragment::Store(s);
    s.writeShortString(Tag, 5);
    writePoint(s, TagPos);
    s.writeI32(Spare);
}

void TBlockN11::Load(stream::TacObjStream& s) {
    TBlockFragment::Load(s);
    Tag = s.readShortString(5);
    readPoint(s, TagPos);
    Spare = s.readI32();
    CalcBounds();
}

void TBlockN11::Draw() {
    TBlock::Draw();
    if (!Tag.empty()) drawText(TagPos, Tag, GetColorText());
}

void TBlockN11::CalcBounds() {
    TBlock::CalcBounds();
    Bounds = platform::unite(Bounds, GetTextRect());
}

// An empty tag gives an empty box, so CalcBounds and ShowOutline add nothing for it.
Rect TBlockN11::GetTextRect() const { return Tag.empty() ? Rect{} : textRect(TagPos, Tag); }

void TBlockN11::ShowOutline() {
    TBlock::ShowOutline();
    outlineRect(GetTextRect());
}

void TBlockN11::AddInk(scheme::ObjectExtent& e) const {
    if (!Tag.empty()) addTextInk(e, TagPos, Tag);
}

// ----- TBlockRef --------------------------------------------------------------------------------

void TBlockRef::AssignTo(stream::TacStreamable& dest) const {
    TBlockFragment::AssignTo(dest);
    if (!canAssignTo(dest, kClassInfo)) return;
    auto& d = static_cast<TBlockRef&>(dest);
    d.Spare = Spare;
    d.RefKind = RefKind;
    d.RefNumber = RefNumber;
}

void TBlockRef::Store(stream::TacObjStream& s) const {
    TBlockFragment::Store(s);
    s.writeI32(Spare);
    // RefKind takes a single byte in the stream.
    s.writeU8(static_cast<uint8_t>(RefKind));
    s.writeI32(RefNumber);
}

void TBlockRef::Load(stream::TacObjStream& s) {
    TBlockFragment::Load(s);
    Spare = s.readI32();
    RefKind = static_cast<char>(s.readU8());
    RefNumber = s.readI32();
    CalcBounds();
}

void TBlockRef::Draw() {
    // The kind colour sticks to the block, on paper too: connectivity then sees it as well.
    switch (RefKind) {
        case 'P':
            Color = 0xFFFF00;
            break;
        case 'Q':
            Color = 0x00FFFF;
            break;
        case 'S':
        case 'Z':
            Color = 0xFF0000;
            break;
        case 'V':
            Color = 0x000000;
            break;
        // Any other letter keeps the block's own Color.
        default: break;
    }
    // Color is set before the base draws, so the fragment uses the kind colour, and so does the
    // number under sfColorOverride.
    TBlock::Draw();
    auto& dc = scheme::curDC();
    platform::LogFont font = dc.font();
    // The current font is kept and selected again after the number, so later drawing is not
    // affected.
    const platform::LogFont old = font;
    font.height = -19;  // 14 points on a 96-dpi canvas
    dc.selectFont(font);
    // The number is drawn at the fixed position (5, 0) in the enlarged font.
    drawText({5, 0}, std::to_string(RefNumber), GetColorText());
    dc.selectFont(old);
}

// The ink is measured at the same position where Draw writes the number.
void TBlockRef::AddInk(scheme::ObjectExtent& e) const { addTextInk(e, {5, 0}, std::to_string(RefNumber)); }

ColorRef TBlockRef::GetColorText() const {
    ColorRef c;
    // Highlight comes first, then the override with the block's Color, then a colour chosen by
    // kind.
    if (HasFlag(sfHighlighted)) {
        c = 0x000000;
    } else if (HasFlag(sfColorOverride)) {
        c = Color;
    } else {
        switch (RefKind) {
            case 'P': c = 0xFF0000; break;
            case 'Q': c = 0x003F7F; break;
            case 'S':
            case 'Z': c = 0xFFFF00; break;
            case 'V': c = 0x7F7F00; break;
            default: c = Color; break;  // an unknown kind shows its number in the block's colour
        }
    }
    // Print mapping applies to every branch above.
    return HasFlag(sfPrinting) ? scheme::PrintColor(c) : c;
}

// ----- lookup and registration -------------------------------------------------------------------

TBlockEquipment* FindEquipment(const std::vector<std::unique_ptr<TShemObject>>& objects, int32_t code,
                               int32_t number) {
    // A linear search returns the first object matching both code and number, or null when none
    // does.
    for (const auto& o : objects)
        if (o->isA(TBlockEquipment::kClassInfo)) {
            auto* e = static_cast<TBlockEquipment*>(o.get());
            if (e->EqCode == code && e->EqNum == number) return e;
        }
    return nullptr;
}

void registerBlockClasses() {
    stream::registerClass<TBlock>();
    stream::registerClass<TBlockFragment>();
    stream::registerClass<TBlockEquipment>();
    stream::registerClass<TBlockManual>();
    stream::registerClass<TBlockControl>();
    stream::registerClass<TBlockN1>();
    stream::registerClass<TBlockN201>();
    stream::registerClass<TBlockN3>();
    stream::registerClass<TBlockN6_N8>();
    stream::registerClass<TBlockN9>();
    stream::registerClass<TBlockN11>();
    stream::registerClass<TBlockRef>();
}

void registerAllClasses() {
    // Scheme, element, fragment and block classes are registered together, so this one call covers
    // every class registered in these files.
    scheme::registerClasses();
    registerElementClasses();
    registerFragmentClasses();
    registerBlockClasses();
}

}  // namespace blocks
