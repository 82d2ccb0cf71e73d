#include "view/painthelper.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace view {

struct PaintHelper::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    const std::function<void()>* job = nullptr;
    bool finished = false;
};

PaintHelper* PaintHelper::instance() {
    // Never destroyed: the thread waits for work until the process ends, and nothing it uses may
    // go away under it while static objects are torn down.
    static PaintHelper* helper = []() -> PaintHelper* {
        const char* env = std::getenv("SKORNA_PAINT_THREADS");
        if (env && std::strcmp(env, "1") == 0) return nullptr;
        if (std::thread::hardware_concurrency() < 2) return nullptr;
        return new PaintHelper;
    }();
    return helper;
}

PaintHelper::PaintHelper() : m_state(new State) {
    std::thread([this] { loop(); }).detach();
}

void PaintHelper::loop() {
    State& s = *m_state;
    for (;;) {
        const std::function<void()>* job = nullptr;
        {
            std::unique_lock lock(s.mutex);
            s.wake.wait(lock, [&s] { return s.job != nullptr; });
            job = s.job;
        }
        try {
            (*job)();
        } catch (...) {
            // The job's own business; the caller must not wait forever for it.
        }
        {
            std::lock_guard lock(s.mutex);
            s.job = nullptr;
            s.finished = true;
        }
        s.done.notify_all();
    }
}

void PaintHelper::run(const std::function<void()>& beside, const std::function<void()>& own) {
    State& s = *m_state;
    // One job at a time: a second caller (another thread) waits for the first to be done.
    static std::mutex callers;
    std::lock_guard serial(callers);
    {
        std::lock_guard lock(s.mutex);
        s.job = &beside;
        s.finished = false;
    }
    s.wake.notify_one();
    try {
        own();
    } catch (...) {
    }
    std::unique_lock lock(s.mutex);
    s.done.wait(lock, [&s] { return s.finished; });
}

}  // namespace view
