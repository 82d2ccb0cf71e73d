#pragma once
// A uniform grid over the extents of a list's objects, so that painting, hit tests and the
// connectivity walk look only at the objects near a place instead of at every object. The grid
// only narrows the search: every answer is still the objects' own (IsVisible, ContainsPoint,
// IsConnectedTo), asked in list order, so the results are those of the plain walks over the list.

#include <cstdint>
#include <memory>
#include <vector>

#include "scheme/shemobject.h"

namespace scheme {

class SpatialIndex {
public:
    using Items = std::vector<std::unique_ptr<TShemObject>>;

    /// Indexes the objects as they are now; fragments and the device context of the drawing
    /// context count (blocks reach as far as their fragments, texts as far as they measure).
    explicit SpatialIndex(const Items& items);

    /// Whether the index still describes these objects: same list storage and size, no geometry
    /// changed since, the same fragment table current.
    [[nodiscard]] bool matches(const Items& items) const;

    /// Indices, ascending, of every object that may be visible in the view rectangle (scheme units,
    /// right and bottom excluded, as IsVisible tests it).
    void visibleIn(const Rect& view, std::vector<uint32_t>& out);
    /// Of those, the ones that may draw into the area (scheme units, edges included), their ink
    /// grown by charReach units for each character of their longest text.
    void visibleIn(const Rect& view, const Rect& area, int64_t charReach, std::vector<uint32_t>& out);
    /// Indices, descending, of every object whose ContainsPoint may hold at p.
    void hitCandidates(Point p, std::vector<uint32_t>& out);
    /// Indices, ascending, of every object whose IsConnectedTo(other) may hold, other having this
    /// extent (it need not be in the list).
    void linkCandidates(const ObjectExtent& other, std::vector<uint32_t>& out);

    [[nodiscard]] const ObjectExtent& extent(size_t i) const { return m_extents[i]; }
    [[nodiscard]] size_t size() const { return m_extents.size(); }

private:
    void add(const TShemObject& object);
    /// Lays out the grid over the objects added.
    void layOut();
    // A closed box in wide integers, so that growing never overflows.
    struct Box {
        int64_t l, t, r, b;
    };
    template <class Accept>
    void collect(const Box& q, Accept accept, std::vector<uint32_t>& out);
    // Each object's box over all its known aspects; l > r when it has none.
    struct Envelope {
        int32_t l, t, r, b;
    };
    // The cells a box covers.
    struct Cells {
        int32_t x0, y0, x1, y1;
    };
    [[nodiscard]] Cells cellsOf(const Envelope& env) const {
        return Cells{
            static_cast<int32_t>((env.l - m_x0) >> m_shift), static_cast<int32_t>((env.t - m_y0) >> m_shift),
            static_cast<int32_t>((env.r - m_x0) >> m_shift), static_cast<int32_t>((env.b - m_y0) >> m_shift)};
    }
    // An object covering more cells than this is kept apart and looked at by every query.
    static constexpr int64_t kMaxCellsPerObject = 64;
    [[nodiscard]] static bool isLarge(const Cells& c) {
        return int64_t{c.x1 - c.x0 + 1} * (c.y1 - c.y0 + 1) > kMaxCellsPerObject;
    }
    void nextStamp();
    [[nodiscard]] size_t cellCount() const { return static_cast<size_t>(m_nx * m_ny); }

    const void* m_data = nullptr;
    size_t m_count = 0;
    uint64_t m_epoch = 0;
    const void* m_fragments = nullptr;
    // The box over every object with a place, while objects are added.
    Box m_all{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};

    std::vector<ObjectExtent> m_extents;
    // The grid: cells of 2^m_shift units from (m_x0, m_y0), m_nx by m_ny, entries in CSR form.
    int64_t m_x0 = 0, m_y0 = 0;
    int m_shift = 0;
    int64_t m_nx = 0, m_ny = 0;
    std::vector<uint32_t> m_cellStart;
    std::unique_ptr<uint32_t[]> m_entries;
    // Objects too large for the grid, looked at by every query that their box meets.
    std::vector<uint32_t> m_large;
    std::vector<Envelope> m_envelope;
    // Objects with an aspect the index knows nothing of, per aspect: always candidates.
    std::vector<uint32_t> m_unknownView, m_unknownHit, m_unknownInk, m_unknownLink;
    uint16_t m_maxInkChars = 0;
    std::vector<uint32_t> m_stamp;
    uint32_t m_stampValue = 0;
};

}  // namespace scheme
