#include "scheme/drawcontext.h"

namespace scheme {

platform::LogFont DrawContext::defaultSchemeFont() {
    platform::LogFont f;
    f.height = 16;
    f.weight = 700;
    f.outPrecision = 7;
    f.quality = 1;
    f.setFace("MS San Serif");
    return f;
}

DrawContext& DC() {
    // One per thread: a helper thread that paints part of a picture sets up its own.
    thread_local DrawContext context;
    return context;
}

}  // namespace scheme
