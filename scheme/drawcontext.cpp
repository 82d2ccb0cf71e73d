#include "scheme/drawcontext.h"

#include <type_traits>

namespace scheme {

static_assert(std::is_trivially_destructible_v<DrawContext>, "a thread's context needs no clean-up");

// One per thread: a helper thread that paints part of a picture sets up its own.
thread_local constinit DrawContext detail::t_drawContext;

}  // namespace scheme
