#include "scheme/shemobject.h"

#include <stdexcept>
#include <utility>

namespace scheme {

namespace {
uint64_t g_geometryEpoch = 1;
thread_local bool t_boundsLater = false;
thread_local bool t_quietGeometry = false;
}  // namespace

BoundsLaterScope::BoundsLaterScope() : m_previous(std::exchange(t_boundsLater, true)) {}
BoundsLaterScope::~BoundsLaterScope() {
    t_boundsLater = m_previous;
}

void TShemObject::BoundsDue() {
    if (!t_boundsLater || !BoundsCanWait()) CalcBounds();
}

uint64_t geometryEpoch() { return g_geometryEpoch; }
void touchGeometry() {
    if (!t_quietGeometry) ++g_geometryEpoch;
}
QuietGeometryScope::QuietGeometryScope() : m_previous(std::exchange(t_quietGeometry, true)) {}
QuietGeometryScope::~QuietGeometryScope() {
    t_quietGeometry = m_previous;
}

TShemObject::~TShemObject() = default;

void TShemObject::AssignTo(stream::TacStreamable& dest) const {
    if (!canAssignTo(dest, kClassInfo)) return TacStreamable::AssignTo(dest);
    static_cast<TShemObject&>(dest).flags = flags;
    touchGeometry();
}

void TShemObject::Store(stream::TacObjStream& s) const { s.writeU16(flags); }

void TShemObject::Load(stream::TacObjStream& s) {
    flags = s.readU16();
    touchGeometry();
}

void TShemObject::Refit() {
    touchGeometry();
    if (HasFlag(sfMarked)) {
        Unmark();
        Mark();
    }
}

platform::Dc& curDC() {
    if (!DC().CurDC) throw std::logic_error("no device context is prepared for drawing");
    return *DC().CurDC;
}

}  // namespace scheme
