#pragma once
// The plain walks over the whole list, as the list did them before it had an index: what the
// indexed hit test and connectivity walk are checked against and timed beside.

#include "scheme/shemfile.h"

namespace benchref {

/// The last object in list order that contains p, or -1.
int literalIndexAt(const scheme::TShemList& list, platform::Point p);
/// Every object of the list asked about every visited one, in list order.
void literalHighlightConnected(scheme::TShemList& list, scheme::TShemObject& start);

}  // namespace benchref
