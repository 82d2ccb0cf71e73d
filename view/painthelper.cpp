#include "view/painthelper.h"

#include <atomic>
#include <chrono>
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
    bool expecting = false;  // woken ahead of a job (expect)
    // Whether there is a job, and whether it is done: also read without the mutex, by a thread
    // that waits awake a little while before it sleeps.
    std::atomic<bool> jobPosted{false};
    std::atomic<bool> jobFinished{false};
};

namespace {

// Waiting a little costs less than sleeping: a thread woken from sleep starts again only a good
// tenth of a millisecond later on a busy machine, where a job or the end of one usually comes
// within that time.
template <class Ready>
bool waitBriefly(Ready ready, std::chrono::microseconds most) {
    const auto until = std::chrono::steady_clock::now() + most;
    for (unsigned k = 1;; ++k) {
        if (ready()) return true;
        if (k % 64 == 0) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::yield();
        }
    }
}

constexpr std::chrono::microseconds kAwaitJob{5000};  // after expect
constexpr std::chrono::microseconds kAwaitEnd{300};   // after the caller's own part

}  // namespace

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
            s.wake.wait(lock, [&s] { return s.job != nullptr || s.expecting; });
            if (!s.job) {
                // Woken ahead of a job: wait for it awake, for a while.
                s.expecting = false;
                lock.unlock();
                waitBriefly([&s] { return s.jobPosted.load(std::memory_order_acquire); }, kAwaitJob);
                lock.lock();
                if (!s.job) continue;
            }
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
            s.jobPosted.store(false, std::memory_order_relaxed);
            s.jobFinished.store(true, std::memory_order_release);
        }
        s.done.notify_all();
    }
}

void PaintHelper::expect() {
    State& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        if (s.job) return;
        s.expecting = true;
    }
    s.wake.notify_one();
}

void PaintHelper::run(const std::function<void()>& beside, const std::function<void()>& own) {
    State& s = *m_state;
    // One job at a time: a second caller (another thread) waits for the first to be done.
    static std::mutex callers;
    std::lock_guard serial(callers);
    {
        std::lock_guard lock(s.mutex);
        s.job = &beside;
        s.jobFinished.store(false, std::memory_order_relaxed);
        s.jobPosted.store(true, std::memory_order_release);
    }
    s.wake.notify_one();
    try {
        own();
    } catch (...) {
    }
    const auto finished = [&s] { return s.jobFinished.load(std::memory_order_acquire); };
    if (waitBriefly(finished, kAwaitEnd)) return;
    std::unique_lock lock(s.mutex);
    s.done.wait(lock, finished);
}

}  // namespace view
