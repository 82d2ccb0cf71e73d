#pragma once
// The base of every object on a scheme: draw on screen, draw for print, bounds, hit test, marks,
// moving, electrical connectivity and section numbers.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "scheme/drawcontext.h"
#include "scheme/objectheap.h"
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

    // Objects of a list that loads lie together (objectheap.h).
    static void* operator new(std::size_t size) { return objectheap::allocate(size); }
    static void operator delete(void* p) noexcept { objectheap::release(p); }
    static void* operator new(std::size_t, std::align_val_t) = delete;

    void AssignTo(stream::TacStreamable& dest) const override;
    void Store(stream::TacObjStream& s) const override;
    void Load(stream::TacObjStream& s) override;

    virtual void Draw() = 0;
    [[nodiscard]] virtual bool IsVisible() const { return !HasFlag(sfHidden); }
    virtual void Print() { Paint(); }
    virtual void CalcBounds() {}
    /// Whether this object's bounds may be worked out later and on another thread than its
    /// loading (nothing but the bounds comes of working them out).
    [[nodiscard]] virtual bool BoundsCanWait() const { return true; }
    /// Whether working this object's bounds out reads nothing but the object itself, the
    /// drawing context and what is safe to share (fragments keep their bounds safely for any
    /// thread), so that any thread may do it at any time; only for classes whose Load calls
    /// BoundsDue.
    [[nodiscard]] virtual bool BoundsOwnOnly() const { return false; }
    /// What Load calls where the bounds are due: CalcBounds, unless the loading thread leaves
    /// them to a helper for now (BoundsLaterScope) and they can wait.
    void BoundsDue();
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
    /// What drawing changes on the object itself, done on its own: before two threads draw parts
    /// of one picture, for the objects both will draw, so that drawing only reads the object.
    /// Draw does it too and leaves alone what is already so.
    virtual void ApplyDrawEffects() {}
    [[nodiscard]] Rect rect() const {
        Rect r{};
        GetRect(r);
        return r;
    }
};

/// While one lives, objects loaded on this thread leave the bounds that can wait for later:
/// whoever set it works them out (CalcBounds) for every object whose BoundsCanWait holds.
class BoundsLaterScope {
public:
    BoundsLaterScope();
    ~BoundsLaterScope();
    BoundsLaterScope(const BoundsLaterScope&) = delete;
    BoundsLaterScope& operator=(const BoundsLaterScope&) = delete;

private:
    bool m_previous;
};

/// Bumped whenever an object's geometry may have changed (loading, bounds, moving), so that
/// spatial indexes over lists of objects know to rebuild.
uint64_t geometryEpoch();
void touchGeometry();
/// While one lives, this thread's touches leave the epoch alone (a helper working out bounds for
/// the loading thread, whose own touches stand for the whole load).
class QuietGeometryScope {
public:
    QuietGeometryScope();
    ~QuietGeometryScope();
    QuietGeometryScope(const QuietGeometryScope&) = delete;
    QuietGeometryScope& operator=(const QuietGeometryScope&) = delete;

private:
    bool m_previous;
};

/// The device context objects draw on; throws when nobody prepared one.
platform::Dc& curDC();

}  // namespace scheme
