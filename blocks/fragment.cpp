/*
 * Fragment pictures and the table they are loaded into. A TFragment owns its drawing elements
 * through a TListElem and stores its flags, kind and three points ahead of that list. It draws,
 * outlines or hit-tests by handing each element the offset and rotation. Reach is cached per
 * rotation until the next Load, and the plain and turned bounds are kept for as long as one
 * FragmentBoundsScope id stays current. A library is a count followed by number and fragment
 * pairs; LoadFragmentLibrary resolves the path, may ask the operator for another, fills the table
 * through ReadFragmentLibrary, and turns any exception into a notice and a false result.
 */
#include "blocks/fragment.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/notice.h"
#include "platform/paths.h"
#include "scheme/geometry.h"
#include "scheme/shemobject.h"

namespace blocks {

void TListElem::AssignTo(stream::TacStreamable& dest) const {
    // A destination of another class gets only what the base class copies.
    if (!canAssignTo(dest, kClassInfo)) return TacStreamable::AssignTo(dest);
    auto& d = static_cast<TListElem&>(dest);
    if (&d == this) return;
    // Each element is copied into a fresh list before the destination's list is replaced, so the
    // two objects never share elements.
    std::vector<std::unique_ptr<TBaseElement>> copies;
    for (const auto& e : List) copies.push_back(stream::CreateCopyAs(*e));
    d.List = std::move(copies);
}

void TListElem::Store(stream::TacObjStream& s) const {
    // The count goes first as a 32-bit value; Load reads it back before the objects.
    s.writeI32(static_cast<int32_t>(List.size()));
    for (const auto& e : List) s.WriteObject(e.get());
}

void TListElem::Load(stream::TacObjStream& s) {
    // Cleared first, so loading into a used list replaces its elements rather than appending to
    // them.
    List.clear();
    const size_t n = s.readCount(4);
    List.reserve(n);
    for (size_t i = 0; i < n; ++i) List.push_back(s.ReadObjectAs<TBaseElement>());
}

void TFragment::Init() {
    FragFlags = 0;
    Kind = 3;
    LinkPoint = MarkPoint = SparePoint = {};
}

void TFragment::Store(stream::TacObjStream& s) const {
    // The layout is 2 + 2 bytes of flags and kind, then six 32-bit coordinates (28 bytes in all),
    // then the element list as one object; ReadFragmentLibrary's size floor counts on these 28
    // bytes.
    s.writeU16(FragFlags);
    s.writeI16(Kind);
    for (const Point& p : {LinkPoint, MarkPoint, SparePoint}) {
        s.writeI32(p.x);
        s.writeI32(p.y);
    }
    s.WriteObject(&Elements);
}

void TFragment::Load(stream::TacObjStream& s) {
    FragFlags = s.readU16();
    Kind = s.readI16();
    for (Point* p : {&LinkPoint, &MarkPoint}) {
        p->x = s.readCoord();
        p->y = s.readCoord();
    }
    SparePoint.x = s.readI32();  // stored only: never checked, never used
    SparePoint.y = s.readI32();
    // The list arrives as an object of its own, and only its elements are moved over.
    auto list = s.ReadObjectAs<TListElem>();
    Elements.List = std::move(list->List);
    // Reach and bounds caches describe the old elements, so all three are reset; a zeroed
    // ScopedBox has scope 0 and is made again on its next get.
    m_reachReady = {};
    m_bounds = {};
    m_turned = {};
}

const TFragment::Reach& TFragment::reach(int rotation) const {
    // rotation must lie in 0..11, since it indexes the twelve cached entries without a check.
    const auto step = static_cast<size_t>(rotation);
    Reach& r = m_reach[step];
    if (m_reachReady[step]) return r;
    const auto add = [](Rect& to, const Rect& box) {
        to = {std::min(to.left, box.left), std::min(to.top, box.top), std::max(to.right, box.right),
              std::max(to.bottom, box.bottom)};
    };
    const Point link = scheme::RotateByStep(rotation, LinkPoint);
    // Starting from an all-zero rect puts the block's origin in both link and ink.
    r = {};
    add(r.link, {link.x, link.y, link.x, link.y});
    for (const auto& el : Elements.List) {
        if (el->isA(TLine::kClassInfo)) {
            const auto& line = static_cast<const TLine&>(*el);
            const Point a = scheme::RotateByStep(rotation, line.P1);
            const Point b = scheme::RotateByStep(rotation, line.P2);
            // The touch box grows by the pen width but by at least 4, so a zero or negative pen
            // still gets 4 units.
            add(r.link, scheme::GrownBox(a, b, std::max<int64_t>(line.PenWidth, 4)));
            // Lines, rectangles, circles and half arcs draw inside their box and pen; turned
            // about anything, that stays within the circle through the box's corners.
            const int64_t w = line.PenWidth < 0 ? -int64_t{line.PenWidth} : int64_t{line.PenWidth};
            // Worked: P1 (0,0), P2 (30,40) and pen 5 give dx 40 and dy 50. The diagonal is about
            // 64.03, half of it rounds up to 33, and adding 2 makes a radius of 35 around the
            // turned midpoint (15,20).
            const double dx = std::abs(double(line.P2.x) - line.P1.x) + 2.0 * double(w);
            const double dy = std::abs(double(line.P2.y) - line.P1.y) + 2.0 * double(w);
            const auto radius = static_cast<int64_t>(std::ceil(std::sqrt(dx * dx + dy * dy) / 2)) + 2;
            // The midpoint is summed in 64 bits, so two large coordinates cannot overflow before
            // halving.
            const Point mid = scheme::RotateByStep(
                rotation, Point{static_cast<int32_t>((int64_t{line.P1.x} + line.P2.x) / 2),
                                static_cast<int32_t>((int64_t{line.P1.y} + line.P2.y) / 2)});
            add(r.ink, scheme::GrownBox(mid, mid, radius));
        } else if (el->isA(TText::kClassInfo)) {
            // Only the anchor of a text turns; the text runs to the right of it, not measured
            // here: the scheme font stays well inside 20 units a character and 32 a line.
            const auto& text = static_cast<const TText&>(*el);
            const Point a = scheme::RotateByStep(rotation, text.Pos);
            // A 5-character text reaches from a.x-1 to a.x+101 and from a.y-1 to a.y+32; lengths
            // above 1000 count as 1000.
            const auto n = static_cast<int32_t>(std::min<size_t>(text.Text.size(), 1000));
            add(r.ink, {a.x - 1, a.y - 1, a.x + 20 * n + 1, a.y + 32});
            r.inkChars = static_cast<uint16_t>(std::max(int32_t{r.inkChars}, n));
        } else if (el->classInfo() != &TBaseElement::kClassInfo) {
            r.linkKnown = false;  // a touch test that is not ours
        }
    }
    // Marked only after r is complete; later calls return this entry until Load clears the flags.
    m_reachReady[step] = true;
    return r;
}

namespace {
// Id of the scope in force, 0 when none; g_boundsScopes counts every scope ever opened, so each
// one gets a new id.
uint64_t g_boundsScope = 0;
uint64_t g_boundsScopes = 0;
}  // namespace

// Ids start at 1 and are never reused, so a box kept under an ended scope never matches a later
// one. A nested scope restores the outer id on exit, and boxes cached inside it then no longer
// match, so they are measured again.
FragmentBoundsScope::FragmentBoundsScope() : m_previous(g_boundsScope) { g_boundsScope = ++g_boundsScopes; }
FragmentBoundsScope::~FragmentBoundsScope() { g_boundsScope = m_previous; }
uint64_t FragmentBoundsScope::current() { return g_boundsScope; }

Rect TFragment::GetBounds() const {
    // With no scope in force, the union is recomputed on every call.
    return m_bounds.get(g_boundsScope, [this] {
        Rect r{};
        for (const auto& e : Elements.List) r = platform::unite(r, e->GetBounds());
        return r;
    });
}

Rect TFragment::TurnedBounds(int rotation) const {
    const auto turn = [&] {
        const Rect r = GetBounds();
        // All four corners are turned because after a turn any of them can be the extreme one;
        // their bounding box is the result.
        Point corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        scheme::RotateByStep(rotation, corners, 4);
        Rect b;
        scheme::PointsBounds(corners, 4, b);
        return b;
    };
    const auto step = static_cast<size_t>(rotation);
    // A rotation outside the twelve cache entries, including a negative one (it converts to a huge
    // size_t), is measured each time and not kept.
    return step < m_turned.size() ? m_turned[step].get(g_boundsScope, turn) : turn();
}

void TFragment::Draw(int32_t x, int32_t y, platform::Rop rop, int rotation) const {
    auto& dc = scheme::curDC();
    // The previous raster operation is put back after drawing, so the device context is left as it
    // was found.
    const platform::Rop old = dc.setRop(rop);
    for (const auto& e : Elements.List) e->Draw(x, y, rotation);
    dc.setRop(old);
}

void TFragment::DrawOutline(int32_t x, int32_t y, int rotation) const {
    auto& dc = scheme::curDC();
    // Drawing the same outline twice in XOR restores the pixels underneath.
    const platform::Rop old = dc.setRop(platform::Rop::Xor);
    for (const auto& e : Elements.List)
        if (!e->isA(TText::kClassInfo)) e->Draw(x, y, rotation);
    dc.setRop(old);
}

void TFragment::DrawCentered(int32_t x, int32_t y, platform::Rop rop, int rotation) const {
    const Rect b = GetBounds();
    // Centres the unrotated bounds on (x, y): bounds {10,20,50,60} have centre (30,40), so the
    // fragment is drawn at (x-30, y-40).
    Draw(x - (b.left + b.right) / 2, y - (b.top + b.bottom) / 2, rop, rotation);
}

bool TFragment::TouchesLine(Point p1, Point p2, int rotation, int32_t width) const {
    // True as soon as one element reports a common point; an empty fragment never touches.
    for (const auto& e : Elements.List)
        if (e->CommonPointWithLine(rotation, p1, width, p2)) return true;
    return false;
}

bool TFragment::GetKindName(std::string& text) const {
    static const char* const kNames[] = {"телеуправляемый", "ручной", "оборудование", "фрагмент ", "пустой",
                                         "специальный"};
    // Kinds 0 to 5 have names; any other kind leaves text as it was.
    if (Kind < 0 || Kind > 5) return false;
    text = kNames[Kind];
    return true;
}

int FragmentTable::count() const {
    int n = 0;
    for (const auto& s : m_slots) n += s ? 1 : 0;
    return n;
}

void ClearFragments(FragmentTable& table) {
    // Slots are numbered from 1, so 1..500 covers the whole array, and each owned fragment is
    // destroyed.
    for (int i = 1; i <= kFragmentSlots; ++i) table.set(i, nullptr);
}

std::vector<uint8_t> fragmentLibraryBytes(const std::vector<std::pair<int, const TFragment*>>& fragments) {
    stream::TacObjStream s;
    s.OpenWrite();
    // This is the layout ReadFragmentLibrary expects: a count, then each entry's number followed
    // by the fragment object.
    s.writeI32(static_cast<int32_t>(fragments.size()));
    for (const auto& [n, f] : fragments) {
        s.writeI32(n);
        s.WriteObject(f);
    }
    s.Close();
    return s.bytes();
}

void ReadFragmentLibrary(stream::TacObjStream& s, FragmentTable& table) {
    // Each entry is at least a number, a class index and the fixed fields of a fragment.
    const size_t n = s.readCount(4 + 4 + 28 + 4 + 4);
    for (size_t i = 0; i < n; ++i) {
        const int32_t k = s.readI32();
        // A number without a slot means the file is not what the editor writes.
        if (k < 1 || k > kFragmentSlots)
            throw stream::EacObjStreamInvalid(std::string(stream::msg::kInvalidFormat) + " (fragment number " +
                                              std::to_string(k) + ")");
        // A number seen twice keeps the later fragment, and entries read before a throw stay in
        // the table.
        table.set(k, s.ReadObjectAs<TFragment>());
    }
}

bool LoadFragmentLibrary(const std::string& pathIn, FragmentTable& table, std::string* why) {
    if (pathIn.empty()) {
        // An empty name leaves the table empty rather than holding the previous library.
        ClearFragments(table);
        if (why) *why = "no fragment library named";
        return false;
    }
    std::string path = platform::resolvePath(pathIn);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {  // a directory is no library either
        const auto answer =
            platform::notices().askText(msg::kLibraryNotFoundCaption, msg::kLibraryNotFoundPrompt, path);
        // A null answer means the operator gave up, and the table is left untouched.
        if (!answer) {
            if (why) *why = std::strerror(ENOENT);
            return false;
        }
        path = platform::resolvePath(*answer);
    }
    try {
        stream::TacFileObjStream s(path);
        s.OpenRead();
        // The table is cleared only after the file has opened, so if opening throws, the old
        // fragments stay in place.
        ClearFragments(table);
        ReadFragmentLibrary(s, table);
        s.Close();
        return true;
    } catch (const std::exception& e) {
        // The message ends in a blank; which file, and why, are its detail.
        platform::notices().showDetailed(platform::NoticeKind::Error, msg::kCannotLoadLibrary,
                                         path + ": " + e.what());
        // The operator may have named another file than the one asked for.
        if (why) *why = path == platform::resolvePath(pathIn) ? e.what() : path + ": " + e.what();
        return false;
    }
}

void registerFragmentClasses() {
    // Both classes a library file holds are registered with the stream here; registerAllClasses
    // calls this together with the others.
    stream::registerClass<TFragment>();
    stream::registerClass<TListElem>();
}

}  // namespace blocks
