/*
 * Builds a uniform grid over the extents a list's objects report and answers painting, hit and
 * connectivity queries with candidate indices, which callers still test through the objects' own
 * methods. Every query runs through collect, which walks the covered cells or makes one full pass,
 * then offers the objects too large for the grid. Objects with an unknown aspect are added
 * afterwards, and sorting restores list order.
 */
#include "scheme/spatialindex.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scheme/geometry.h"

namespace scheme {

namespace {

// Cells are never smaller than this many scheme units.
constexpr int64_t kMinCell = 8;

bool hasBit(const ObjectExtent& e, uint8_t bit) { return (e.known & bit) != 0; }

// Closed rectangles (edges included) that share at least a point.
bool meet(const Rect& a, const Rect& b) {
    return std::max(a.left, b.left) <= std::min(a.right, b.right) && std::max(a.top, b.top) <= std::min(a.bottom, b.bottom);
}

bool closedContains(const Rect& r, Point p) {
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

}  // namespace

SpatialIndex::SpatialIndex(const Items& items) {
    m_extents.reserve(items.size());
    m_envelope.reserve(items.size());
    for (const auto& o : items) add(*o);
    layOut();
    // Kept only for matches: a push or erase changes the size and a reallocation changes the
    // address, and either makes the index stale.
    m_data = items.data();
    m_count = items.size();
    m_epoch = geometryEpoch();
    m_fragments = DC().Fragments;
}

void SpatialIndex::add(const TShemObject& object) {
    const auto idx = static_cast<uint32_t>(m_extents.size());
    ObjectExtent& e = m_extents.emplace_back();
    object.GetExtent(e);
    // An object that does not report an aspect joins that aspect's unknown list and is offered by
    // every query of that aspect.
    if (!hasBit(e, ObjectExtent::kView)) m_unknownView.push_back(idx);
    if (!hasBit(e, ObjectExtent::kHit)) m_unknownHit.push_back(idx);
    if (!hasBit(e, ObjectExtent::kInk)) m_unknownInk.push_back(idx);
    // kNeverLinks keeps an object off the link list: it answers false to everybody.
    if (!hasBit(e, ObjectExtent::kLink) && !hasBit(e, ObjectExtent::kNeverLinks))
        m_unknownLink.push_back(idx);
    Rect env{1, 1, 0, 0};  // holds no point until an aspect adds one
    if (hasBit(e, ObjectExtent::kView)) env = BoxUnion(env, e.view);
    if (hasBit(e, ObjectExtent::kHit)) env = BoxUnion(env, e.hit);
    if (hasBit(e, ObjectExtent::kInk)) env = BoxUnion(env, e.ink);
    m_maxInkChars = std::max(m_maxInkChars, e.inkChars);
    if (hasBit(e, ObjectExtent::kLink)) env = BoxUnion(env, e.link);
    m_envelope.push_back({env.left, env.top, env.right, env.bottom});
    // An object with no known aspect stays out of the grid and out of m_all.
    if (env.right < env.left) return;
    m_all = {std::min<int64_t>(m_all.l, env.left), std::min<int64_t>(m_all.t, env.top),
             std::max<int64_t>(m_all.r, env.right), std::max<int64_t>(m_all.b, env.bottom)};
}

void SpatialIndex::layOut() {
    const size_t n = m_extents.size();
    const Box all = m_all;
    if (all.l > all.r) return;  // nothing with a place

    // About one cell per object over the area the objects take; cells are a power of two units
    // wide, so that finding a cell is a shift.
    const double w = static_cast<double>(all.r - all.l + 1);
    const double h = static_cast<double>(all.b - all.t + 1);
    // Example: 50 objects over 1000 by 500 units want sqrt(500000 / 50) = 100, so the shift stops
    // at 7 and cells are 128 units, 8 by 4 of them. n is at least one here, because some object
    // gave m_all a place.
    const double want = std::max<double>(kMinCell, std::ceil(std::sqrt(w * h / static_cast<double>(n))));
    m_shift = 0;
    while (m_shift < 40 && static_cast<double>(int64_t{1} << m_shift) < want) ++m_shift;
    m_x0 = all.l;
    m_y0 = all.t;
    m_nx = ((all.r - all.l) >> m_shift) + 1;
    m_ny = ((all.b - all.t) >> m_shift) + 1;
    // A thin spread can still need too many cells: one object on a strip 1000000 by 1 wants 977
    // cells of 1024 units, and doubling stops at shift 14 with 62 cells.
    while (m_nx * m_ny > static_cast<int64_t>(4 * n + 64)) {
        ++m_shift;
        m_nx = ((all.r - all.l) >> m_shift) + 1;
        m_ny = ((all.b - all.t) >> m_shift) + 1;
    }

    // Compressed rows: each cell's entries follow the last cell's, in list order. A first pass
    // counts the entries of each cell, a second places them; objects too large for the grid are
    // kept apart.
    const auto eachCell = [this](const Envelope& env, auto visit) {
        const Cells c = cellsOf(env);
        for (int32_t cy = c.y0; cy <= c.y1; ++cy)
            for (int32_t cx = c.x0; cx <= c.x1; ++cx) visit(static_cast<size_t>(cy * m_nx + cx));
    };
    const size_t cells = cellCount();
    m_cellStart.assign(cells + 1, 0);
    // The counting and placing passes skip the same objects, empty and large, so every slot made
    // here is filled exactly once.
    for (const Envelope& env : m_envelope)
        if (env.l <= env.r && !isLarge(cellsOf(env)))
            eachCell(env, [this](size_t c) { ++m_cellStart[c + 1]; });
    for (size_t c = 0; c < cells; ++c) m_cellStart[c + 1] += m_cellStart[c];
    m_entries = std::make_unique_for_overwrite<uint32_t[]>(m_cellStart[cells]);  // every entry is placed
    std::vector<uint32_t> next(m_cellStart.begin(), m_cellStart.end() - 1);
    // Placing objects in ascending index keeps each cell's entries in list order.
    for (size_t i = 0; i < n; ++i) {
        const Envelope& env = m_envelope[i];
        if (env.l > env.r) continue;  // out of the grid
        if (isLarge(cellsOf(env))) {
            m_large.push_back(static_cast<uint32_t>(i));
            continue;
        }
        eachCell(env, [&](size_t c) { m_entries[next[c]++] = static_cast<uint32_t>(i); });
    }
}

// The index goes stale after any list resize or move, any touchGeometry, or a new fragment table.
bool SpatialIndex::matches(const Items& items) const {
    return items.data() == m_data && items.size() == m_count && geometryEpoch() == m_epoch &&
           DC().Fragments == m_fragments;
}

// An object covering several cells is met once per cell, so stamps mark objects already met in
// this query. After a wrap to zero all stamps are cleared, so no old stamp can match.
void SpatialIndex::nextStamp() {
    if (m_stamp.size() != m_extents.size()) {
        m_stamp.assign(m_extents.size(), 0);
        m_stampValue = 0;
    }
    if (++m_stampValue == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_stampValue = 1;
    }
}

template <class Accept>
void SpatialIndex::collect(const Box& q, Accept accept, std::vector<uint32_t>& out) {
    if (m_nx > 0 && q.l <= q.r && q.t <= q.b) {
        // A box wholly left of or above the grid gets a cx1 or cy1 of -1, and one wholly right of
        // or below it gets a start past the last cell; either case skips the grid.
        const int64_t cx0 = (std::max(q.l, m_x0) - m_x0) >> m_shift;
        const int64_t cy0 = (std::max(q.t, m_y0) - m_y0) >> m_shift;
        const int64_t cx1 = q.r < m_x0 ? -1 : std::min<int64_t>(m_nx - 1, (q.r - m_x0) >> m_shift);
        const int64_t cy1 = q.b < m_y0 ? -1 : std::min<int64_t>(m_ny - 1, (q.b - m_y0) >> m_shift);
        if (cx0 <= cx1 && cy0 <= cy1) {
            // Example: on an 8 by 4 grid, a query over 3 by 3 cells gives 36, at least 32, and
            // takes the full pass. That pass also meets the large objects, so it returns before
            // they could be added again.
            if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) * 4 >= m_nx * m_ny) {
                // Most of the grid: one pass over the objects is cheaper and already in order.
                for (size_t i = 0; i < m_extents.size(); ++i) {
                    const Envelope& env = m_envelope[i];
                    if (env.l <= env.r && env.l <= q.r && q.l <= env.r && env.t <= q.b && q.t <= env.b &&
                        accept(static_cast<uint32_t>(i)))
                        out.push_back(static_cast<uint32_t>(i));
                }
                return;
            }
            nextStamp();
            for (int64_t cy = cy0; cy <= cy1; ++cy) {
                const size_t row = static_cast<size_t>(cy * m_nx);
                for (size_t c = row + static_cast<size_t>(cx0); c <= row + static_cast<size_t>(cx1); ++c) {
                    for (uint32_t k = m_cellStart[c]; k < m_cellStart[c + 1]; ++k) {
                        const uint32_t i = m_entries[k];
                        if (m_stamp[i] == m_stampValue) continue;
                        m_stamp[i] = m_stampValue;
                        if (accept(i)) out.push_back(i);
                    }
                }
            }
        }
    }
    // Large objects are offered to every query, even one that missed the grid or finds no grid
    // laid out.
    for (uint32_t i : m_large)
        if (accept(i)) out.push_back(i);
}

void SpatialIndex::visibleIn(const Rect& view, std::vector<uint32_t>& out) {
    out.clear();
    // IsVisible needs a common area, so the right and bottom edges of the view do not count.
    const Box q{view.left, view.top, int64_t{view.right} - 1, int64_t{view.bottom} - 1};
    collect(q, [&](uint32_t i) {
        const ObjectExtent& e = m_extents[i];
        return hasBit(e, ObjectExtent::kView) && e.view.intersects(view);
    }, out);
    // Unknown-view objects fail the test above, so appending them adds no duplicate.
    out.insert(out.end(), m_unknownView.begin(), m_unknownView.end());
    std::sort(out.begin(), out.end());
}

void SpatialIndex::visibleIn(const Rect& view, const Rect& area, int64_t charReach, std::vector<uint32_t>& out) {
    out.clear();
    const auto viewOk = [&](const ObjectExtent& e) { return !hasBit(e, ObjectExtent::kView) || e.view.intersects(view); };
    // Growing the search box by the widest margin of any object keeps the envelope test from
    // missing one; each object is then held to its own margin.
    const int64_t most = int64_t{m_maxInkChars} * charReach;
    const Box q{area.left - most, area.top - most, area.right + most, area.bottom + most};
    collect(q, [&](uint32_t i) {
        const ObjectExtent& e = m_extents[i];
        if (!hasBit(e, ObjectExtent::kInk) || !viewOk(e)) return false;
        // Example: 5 characters at charReach 2 widen the ink by 10 units on every side.
        const int64_t g = int64_t{e.inkChars} * charReach;
        return std::max<int64_t>(e.ink.left - g, area.left) <= std::min<int64_t>(e.ink.right + g, area.right) &&
               std::max<int64_t>(e.ink.top - g, area.top) <= std::min<int64_t>(e.ink.bottom + g, area.bottom);
    }, out);
    for (uint32_t i : m_unknownInk)
        if (viewOk(m_extents[i])) out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void SpatialIndex::hitCandidates(Point p, std::vector<uint32_t>& out) {
    out.clear();
    const Box q{p.x, p.y, p.x, p.y};
    collect(q, [&](uint32_t i) {
        const ObjectExtent& e = m_extents[i];
        return hasBit(e, ObjectExtent::kHit) && closedContains(e.hit, p);
    }, out);
    out.insert(out.end(), m_unknownHit.begin(), m_unknownHit.end());
    // Descending order puts the last object in list order first, which is the one ObjectAt
    // returns.
    std::sort(out.begin(), out.end(), std::greater<>());
}

void SpatialIndex::linkCandidates(const ObjectExtent& other, std::vector<uint32_t>& out) {
    out.clear();
    if (hasBit(other, ObjectExtent::kLink)) {
        const Box q{other.link.left, other.link.top, other.link.right, other.link.bottom};
        collect(q, [&](uint32_t i) {
            const ObjectExtent& e = m_extents[i];
            return hasBit(e, ObjectExtent::kLink) && meet(e.link, other.link);
        }, out);
        out.insert(out.end(), m_unknownLink.begin(), m_unknownLink.end());
        std::sort(out.begin(), out.end());
    } else if (hasBit(other, ObjectExtent::kNeverLinks)) {
        // Nobody whose touch test we know answers true about it.
        out = m_unknownLink;
    } else {
        // An object we know nothing of: everybody who can answer true at all is asked.
        for (size_t i = 0; i < m_extents.size(); ++i)
            if (!hasBit(m_extents[i], ObjectExtent::kNeverLinks)) out.push_back(static_cast<uint32_t>(i));
    }
}

}  // namespace scheme
