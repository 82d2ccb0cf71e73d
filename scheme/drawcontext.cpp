/*
 * Holds the one process-wide drawing context behind DC() and DrawScope.
 */
#include "scheme/drawcontext.h"

namespace scheme {

constinit DrawContext detail::g_drawContext;

}  // namespace scheme
