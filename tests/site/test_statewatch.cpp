// When the watch of a state file asks its owner to look the states up again, and what it reports
// when a version cannot be read. The owner here only counts; the windows' tests show the squares.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "site/statewatch.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;

namespace {

// Runs the event loop until `done` or `ms` milliseconds passed; whether `done` came true.
bool pumpUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Another program's shell command, run to its end.
void shell(const std::string& command) {
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(command)}),
        0)
        << command;
}

std::string inQuotes(const std::string& path) {
    return "'" + path + "'";
}

struct Watched {
    fixtures::TempDir tmp;
    std::string dir = tmp.path().string();
    std::string file = dir + "/NPO.DB";
    int asked = 0;
    std::function<bool()> answer = [] { return true; };
    std::vector<QString> reports;
    site::StateWatch watch{[this] {
                               ++asked;
                               return answer();
                           },
                           [this](const QString& text) { reports.push_back(text); }};

    Watched() {
        put(file, "states, version 1");
        // The file's time a while back, so that a write now always moves it.
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(10));
        watch.watch(file);
    }
};

}  // namespace

// The look every two seconds compares the file's stamp: any change of its size, its time or the
// file itself (replaced by another) asks for the states; a look at an unchanged file does not.
TEST(StateWatch, ALookAsksOnlyWhenTheFileChanged) {
    const struct Case {
        const char* name;
        std::function<void(Watched&)> change;
        int asked;
    } cases[] = {
        {"nothing changed", [](Watched&) {}, 0},
        {"another file of the folder written", [](Watched& w) { put(w.dir + "/PST.DB", "x"); }, 0},
        {"longer", [](Watched& w) { std::ofstream(w.file, std::ios::app) << "!"; }, 1},
        {"same size, newer time",
         [](Watched& w) {
             fs::last_write_time(w.file, fs::last_write_time(w.file) + std::chrono::seconds(1));
         },
         1},
        {"replaced by a file of the same size and time",
         [](Watched& w) {
             const std::string next = w.dir + "/npo.tmp";
             put(next, "states, version 2");
             fs::last_write_time(next, fs::last_write_time(w.file));
             fs::rename(next, w.file);
         },
         1},
        {"removed", [](Watched& w) { fs::remove(w.file); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w;
        c.change(w);
        w.watch.check();
        EXPECT_EQ(w.asked, c.asked);
        w.watch.check();  // the change was taken
        EXPECT_EQ(w.asked, c.asked);
        EXPECT_TRUE(w.reports.empty());
    }
}

// Notifications of the file and its folder bring a change within a second, long before the
// two-second look; a replaced file stays watched for the next write.
TEST(StateWatch, WritesOfAnotherProgramAreSeenWithinASecond) {
    const struct Case {
        const char* name;
        std::function<std::string(const Watched&)> command;
    } cases[] = {
        {"written in place",
         [](const Watched& w) { return "printf 'states, version 2' > " + inQuotes(w.file); }},
        {"appended", [](const Watched& w) { return "printf '!' >> " + inQuotes(w.file); }},
        {"replaced",
         [](const Watched& w) {
             return "printf 'states, version 2' > " + inQuotes(w.dir + "/n.tmp") + " && mv " +
                    inQuotes(w.dir + "/n.tmp") + " " + inQuotes(w.file);
         }},
        {"removed and written again",
         [](const Watched& w) { return "rm " + inQuotes(w.file) + " && printf 'v3' > " + inQuotes(w.file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watched w;
        shell(c.command(w));
        EXPECT_TRUE(pumpUntil([&] { return w.asked > 0; }, 1000));
        // Once more, on the file as it is now.
        const int before = w.asked;
        shell("printf 'states, version 4, longer' > " + inQuotes(w.file));
        EXPECT_TRUE(pumpUntil([&] { return w.asked > before; }, 1000));
    }
}

// A version that cannot be used is reported once, with the reason and the time of the states on
// screen; while it stands, every look tries again without a new report; a good version clears it.
TEST(StateWatch, AnUnusableVersionIsReportedOnceUntilAGoodOneComes) {
    Watched w;
    w.answer = []() -> bool { throw std::runtime_error("NPO.DB: the file is truncated"); };
    put(w.file, "half");
    w.watch.check();
    ASSERT_EQ(w.reports.size(), 1u);
    EXPECT_TRUE(
        w.reports[0].startsWith(QStringLiteral("NPO.DB: the file is truncated На схеме состояния на ")))
        << w.reports[0].toStdString();
    EXPECT_EQ(w.watch.problem(), w.reports[0]);
    w.watch.check();
    w.watch.check();
    EXPECT_EQ(w.asked, 3);  // a lock that goes away leaves the file as it was: it is tried again
    EXPECT_EQ(w.reports.size(), 1u);

    w.answer = [] { return true; };
    put(w.file, "states, version 2");
    w.watch.check();
    ASSERT_EQ(w.reports.size(), 2u);
    EXPECT_TRUE(w.reports[1].isEmpty());
    EXPECT_TRUE(w.watch.problem().isEmpty());
    w.watch.check();
    EXPECT_EQ(w.asked, 4);

    // Stopping clears a problem and ends the watch.
    w.answer = []() -> bool { throw std::runtime_error("locked"); };
    put(w.file, "states, version 3, locked");
    w.watch.check();
    EXPECT_FALSE(w.watch.problem().isEmpty());
    w.watch.stop();
    EXPECT_TRUE(w.watch.problem().isEmpty());
    EXPECT_TRUE(w.reports.back().isEmpty());
    const int asked = w.asked;
    shell("printf 'v5' > " + inQuotes(w.file));
    pumpUntil([] { return false; }, 300);
    w.watch.check();
    EXPECT_EQ(w.asked, asked);
}

// An owner that cannot look the states up now (its table serves another circuit) is asked again
// at the next look, without a report, until it can.
TEST(StateWatch, AnOwnerThatCannotRefreshNowIsAskedAgain) {
    Watched w;
    w.answer = [] { return false; };
    put(w.file, "states, version 2");
    w.watch.check();
    w.watch.check();
    EXPECT_EQ(w.asked, 2);
    w.answer = [] { return true; };
    w.watch.check();
    w.watch.check();
    EXPECT_EQ(w.asked, 3);
    EXPECT_TRUE(w.reports.empty());
}
