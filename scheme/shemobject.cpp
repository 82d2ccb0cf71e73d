/*
 * Holds the global counter that spatial indexes compare to notice changed geometry, and the base
 * object's flag copying, storing and loading.
 */
#include "scheme/shemobject.h"

#include <stdexcept>

namespace scheme {

namespace {
uint64_t g_geometryEpoch = 1;
}  // namespace

uint64_t geometryEpoch() { return g_geometryEpoch; }
void touchGeometry() {
    ++g_geometryEpoch;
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
}

// Bumps the counter, then unmarks and re-marks a marked object, so a subclass's virtual Unmark and
// Mark run after the change.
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
