#pragma once
// The base of every object on a scheme: draw on screen, draw for print, bounds, hit test, marks,
// moving, electrical connectivity and section numbers.

#include <cstdint>
#include <string>

#include "scheme/drawcontext.h"
#include "stream/objstream.h"

namespace scheme {

enum ShemFlag : uint16_t {
    sfHighlighted = 1,
    sfHidden = 8,
    sfEnd1 = 16,
    sfEnd2 = 32,
    sfMarked = 64,
    sfPrinting = 128,
    sfColorOverride = 256,
};

/// What a scheme line needs to know of an equipment block to test whether it touches it.
class LineConnectable {
public:
    virtual ~LineConnectable() = default;
    [[nodiscard]] virtual ColorRef connectColor() const = 0;
    [[nodiscard]] virtual Point connectOrigin() const = 0;
    /// Whether the segment p1-p2 (relative to the block's origin) of the given width touches it.
    virtual bool TouchesLine(Point p1, Point p2, int32_t width) const = 0;
};

/// Where an object can be seen, hit, drawn and connected, for the spatial index of its list.
/// Rectangles are in scheme units. An aspect whose bit is clear in `known` is unbounded: the
/// index always asks the object itself. For a known aspect:
///  - view: IsVisible() holds only when `view` intersects ViewRect (the rectangle IsVisible tests);
///  - hit: ContainsPoint(p) holds only for p inside `hit` with its right and bottom edges included;
///  - ink: Draw() puts nothing outside `ink`, up to a few pixels of rounding and, for objects
///    with texts, up to a pixel and a unit per character of their longest text (`inkChars`):
///    texts are measured once, at one size, and their glyphs round differently at others;
///  - link: for two objects whose link is known, a.IsConnectedTo(b) holds only when their `link`
///    rectangles meet (edges included); with kNeverLinks, the object answers false to everybody
///    and nobody with a known link answers true about it.
struct ObjectExtent {
    enum : uint8_t { kView = 1, kHit = 2, kInk = 4, kLink = 8, kNeverLinks = 16 };
    uint8_t known = 0;
    uint16_t inkChars = 0;
    Rect view{}, hit{}, ink{}, link{};
};

class TShemObject : public stream::TacStreamable {
    SKORNA_STREAMABLE(TShemObject, TacStreamable)
public:
    uint16_t flags = 0;

    ~TShemObject() override;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;

    virtual void Draw() = 0;
    [[nodiscard]] virtual bool IsVisible() const { return !HasFlag(sfHidden); }
    virtual void Print() { Paint(); }
    virtual void CalcBounds() {}
    virtual void GetRect(Rect& r) const { (void)r; }
    virtual void GetOrigin(Point& p) const { (void)p; }
    virtual ColorRef SetColor(ColorRef color) = 0;
    virtual bool ContainsPoint(Point p) const = 0;
    [[nodiscard]] bool HasFlag(uint16_t mask) const { return (flags & mask) == mask; }
    void SetFlag(uint16_t mask, bool on) {
        flags = on ? static_cast<uint16_t>(flags | mask) : static_cast<uint16_t>(flags & ~mask);
    }
    virtual void ShowOutline() {}
    virtual void HideOutline() {}
    virtual void Refit();
    virtual void MoveCenterTo(Point p, Point& oldCentre) { (void)p; (void)oldCentre; }
    virtual void Shift(int32_t dx, int32_t dy) { (void)dx; (void)dy; }
    virtual void Mark() { SetFlag(sfMarked, true); }
    virtual void Unmark() { SetFlag(sfMarked, false); }
    virtual bool IsConnectedTo(TShemObject& other) { (void)other; return false; }
    virtual void SetSections(int32_t first, int32_t second) = 0;
    virtual void GetSections(int32_t& first, int32_t& second) const { first = second = 0; }
    virtual void GetText(std::string& text) const { text.clear(); }
    /// The object's extent for the list's spatial index; the base knows nothing.
    virtual void GetExtent(ObjectExtent& e) const { e = {}; }

    /// Equipment blocks answer themselves; every other object null.
    [[nodiscard]] virtual const LineConnectable* asConnectable() const { return nullptr; }

    /// Draw when visible.
    void Paint() {
        if (IsVisible()) Draw();
    }
    [[nodiscard]] Rect rect() const {
        Rect r{};
        GetRect(r);
        return r;
    }
};

/// Bumped whenever an object that may already be in a list moves or changes shape through its own
/// operations (shifting, refitting, assigning into it), so that the spatial indexes over lists
/// know to rebuild. Making objects (loading them, working their bounds out) leaves it alone: a
/// list that loads drops its own index, and no other list holds its new objects.
uint64_t geometryEpoch();
void touchGeometry();

/// The device context objects draw on; throws when nobody prepared one.
platform::Dc& curDC();

}  // namespace scheme
