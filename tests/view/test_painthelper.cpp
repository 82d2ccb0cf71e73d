// The paint helper runs one part of a job beside the caller's: run returns only once both parts
// are done, with everything the helper wrote seen by the caller, however the parts' lengths and
// the helper's waking ahead of the job (expect) fall.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "view/painthelper.h"

namespace {

using namespace std::chrono_literals;

TEST(PaintHelper, RunReturnsWithBothPartsDone) {
    view::PaintHelper* helper = view::PaintHelper::instance();
    if (!helper) GTEST_SKIP() << "no helper on this machine";
    struct Case {
        const char* what;
        std::chrono::microseconds beside, own, expectedAhead;
        bool expect;
    };
    const Case cases[] = {
        {"both short", 0us, 0us, 0us, false},
        {"the helper's part outlasts the caller's wait", 3000us, 0us, 0us, false},
        {"the caller's part is the longer", 0us, 3000us, 0us, false},
        {"expected just before", 100us, 0us, 0us, true},
        {"expected long before (the helper went back to sleep)", 100us, 0us, 20000us, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 20; ++round) {
            if (c.expect) {
                helper->expect();
                std::this_thread::sleep_for(c.expectedAhead);
            }
            // Plain values: the caller reads them after run without any synchronisation of its
            // own, so a thread checker reports it if run does not provide it.
            int besideWrote = 0;
            int ownWrote = 0;
            std::thread::id besideThread;
            helper->run(
                [&] {
                    std::this_thread::sleep_for(c.beside);
                    besideThread = std::this_thread::get_id();
                    besideWrote = round + 1;
                },
                [&] {
                    std::this_thread::sleep_for(c.own);
                    ownWrote = round + 1;
                });
            ASSERT_EQ(besideWrote, round + 1);
            ASSERT_EQ(ownWrote, round + 1);
            ASSERT_NE(besideThread, std::this_thread::get_id());
        }
    }
}

}  // namespace
