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

    /// An index filled one object at a time while a list loads (possibly on another thread than
    /// the one loading): add every object in list order, then layOut, then bind to the list.
    explicit SpatialIndex(size_t expected);
    void add(const TShemObject& object);
    /// Lays out the grid over the objects added.
    void layOut();
    /// The same in steps, so that two threads can share the work: beginLayOut splits the
    /// objects into runs (false: nothing has a place, nothing more to do), countPart for every
    /// run (at once, on any threads), placeParts, placePart for every run (at once), endLayOut.
    bool beginLayOut(size_t parts);
    void countPart(size_t k) noexcept;
    void placeParts();
    void placePart(size_t k) noexcept;
    void endLayOut();
    /// Ties the index to the list and to the geometry and fragments as they are now; the list
    /// must hold exactly the objects added.
    void bind(const Items& items);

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
    // While the grid is laid out: runs of objects, each with a count per cell (then where its
    // next entry in the cell goes) and of its objects too large for the grid (then where the
    // first of them goes).
    struct Part {
        size_t begin = 0, end = 0;
        std::unique_ptr<uint32_t[]> cells;
        size_t large = 0;
    };
    std::vector<Part> m_parts;
    // While the grid is laid out: each object's only cell, or kNoCell.
    static constexpr uint32_t kNoCell = UINT32_MAX;
    std::unique_ptr<uint32_t[]> m_single;
    // Objects with an aspect the index knows nothing of, per aspect: always candidates.
    std::vector<uint32_t> m_unknownView, m_unknownHit, m_unknownInk, m_unknownLink;
    uint16_t m_maxInkChars = 0;
    std::vector<uint32_t> m_stamp;
    uint32_t m_stampValue = 0;
};

}  // namespace scheme
