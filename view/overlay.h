#pragma once
// What the scheme windows draw over a scheme for the operator and never print or export: the
// halo of a traced network under the objects, and the frame round the match that find stepped
// to. Drawn in pixels, so that both keep their width at every zoom.

#include <QColor>
#include <optional>
#include <vector>

#include "platform/geom.h"
#include "view/viewport.h"

class QPainter;
class QRect;

namespace scheme {
class TShemList;
}

namespace view {

/// Indexes, in list order, of the objects electrically connected to object `start` (itself
/// included), found by the list's own connectivity walk. The objects' flags are left as they
/// were, so that nothing drawn or printed changes. The drawing context must hold the scheme's
/// fragments (blocks answer from their fragments). An index outside the list finds nothing.
std::vector<int> traceConnected(scheme::TShemList& objects, int start);

struct ViewOverlay {
    /// Objects of the traced network, list indexes.
    std::vector<int> traced;
    /// The match find stepped to, scheme units.
    std::optional<platform::Rect> mark;

    static constexpr int kHaloWidth = 12;  ///< pixels
    static constexpr int kMarkWidth = 3;
    static constexpr int kMarkGap = 6;
    static inline const QColor kHaloColor{255, 190, 0, 120};
    static inline const QColor kMarkColor{255, 0, 255};

    [[nodiscard]] bool empty() const { return traced.empty() && !mark; }
    /// The halos of the traced objects that reach the pixel area: drawn before the objects.
    void paintUnder(QPainter& painter, const scheme::TShemList& objects, const Viewport& view,
                    const QRect& area) const;
    /// The mark: drawn after the objects.
    void paintOver(QPainter& painter, const Viewport& view) const;
};

}  // namespace view
