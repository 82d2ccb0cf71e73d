#pragma once
// The drawing state every scheme object reads while it draws, measures or prints, one for the
// process. Whoever draws sets the members it needs first; DrawScope puts them back afterwards.

#include <cstdint>

#include "platform/dc.h"

namespace blocks {
class FragmentTable;
}

namespace scheme {

using platform::ColorRef;
using platform::Point;
using platform::Rect;

/// Something that applies a view's zoom and scroll mapping to a device context (a scheme panel).
class MappingSource {
public:
    virtual ~MappingSource() = default;
    virtual void SetMapping(platform::Dc& dc, bool scale, bool origin) const = 0;
};

struct DrawContext {
    /// The device context (and canvas) drawing goes to; not owned.
    platform::Dc* CurDC = nullptr;
    /// The view that prepared the context last; not owned.
    const MappingSource* CurPanel = nullptr;
    /// The visible area in scheme units; objects outside it are not drawn.
    Rect ViewRect{};
    ColorRef CurrentColor = 0;
    /// The fragment table blocks draw from; borrowed from the view that prepared the context.
    const blocks::FragmentTable* Fragments = nullptr;
    /// The font selected while schemes are drawn.
    platform::LogFont SchemeFont = defaultSchemeFont();
    bool ColorPrint = false;
    bool Printing = false;
    int32_t ExtraLineWidth = 0;
    int32_t ExtraFragmentWidth = 0;

    /// Height 16, bold, "MS San Serif" (a face no system has: it falls back to a sans-serif).
    static constexpr platform::LogFont defaultSchemeFont() {
        platform::LogFont f;
        f.height = 16;
        f.weight = 700;
        f.outPrecision = 7;
        f.quality = 1;
        f.setFace("MS San Serif");
        return f;
    }
};

namespace detail {
extern constinit DrawContext g_drawContext;
}  // namespace detail

/// The process's drawing context.
inline DrawContext& DC() {
    return detail::g_drawContext;
}

/// Saves the whole context and restores it when the scope ends, also when an exception passes.
class DrawScope {
public:
    DrawScope() : m_saved(DC()) {}
    ~DrawScope() { DC() = m_saved; }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;

private:
    DrawContext m_saved;
};

}  // namespace scheme
