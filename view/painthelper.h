#pragma once
// A second thread beside the GUI thread. A repaint splits its area in two parts that draw at the
// same time, each with its own painter and drawing context, and a large scheme's spatial index is
// built on it while the objects load; on a one-core machine there is no helper and everything
// runs on the caller's thread.

#include <functional>

namespace view {

class PaintHelper {
public:
    /// The process's helper, started on first use; null where it would not help (one core, or
    /// SKORNA_PAINT_THREADS=1 in the environment).
    static PaintHelper* instance();

    /// Runs `beside` on the helper thread and `own` on the caller's, and returns when both are
    /// done. Neither may throw; an exception that gets out anyway is dropped.
    void run(const std::function<void()>& beside, const std::function<void()>& own);
    /// A job is about to come (a large scheme starts to load): the helper wakes now and waits for
    /// it awake for a few milliseconds, instead of waking only when it comes.
    void expect();

    PaintHelper(const PaintHelper&) = delete;
    PaintHelper& operator=(const PaintHelper&) = delete;

private:
    PaintHelper();
    void loop();

    struct State;
    State* m_state;
};

}  // namespace view
