#include "cli/cmd_rebuild.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "app/mainlogic.h"
#include "app/settings.h"
#include "app/tdm.h"
#include "db/session.h"
#include "platform/notice.h"
#include "platform/paths.h"

namespace cli {

namespace {

constexpr const char* kUsage =
    "usage: skorna-cli rebuild DIR --stations|--substations\n"
    "Rebuilds the station list (--stations) or the substation and switchgear lists (--substations)\n"
    "of the installation in DIR from its circuits' tables, as the main window's buttons do.\n";

// The window's message boxes, as lines on standard error.
class StderrSink : public platform::NoticeSink {
public:
    explicit StderrSink(bool terminal) : m_terminal(terminal) {}
    void show(platform::NoticeKind, const std::string& text) override {
        clearProgress();
        std::fprintf(stderr, "%s\n", text.c_str());
        ++count;
    }
    bool confirm(const std::string& text) override {
        show(platform::NoticeKind::Information, text);
        return false;
    }
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string&) override {
        show(platform::NoticeKind::Information, caption + prompt);
        return std::nullopt;
    }
    void progress(int done, int total) {
        if (!m_terminal) return;
        std::fprintf(stderr, "\rcircuits %d of %d", done, total);
        std::fflush(stderr);
        m_progressShown = true;
    }
    void clearProgress() {
        if (!m_progressShown) return;
        std::fputs("\r\033[K", stderr);
        m_progressShown = false;
    }
    int count = 0;

private:
    bool m_terminal;
    bool m_progressShown = false;
};

}  // namespace

int runRebuildCommand(const std::vector<std::string>& args) {
    std::string dir;
    int which = -1;  // 0 stations, 1 substations
    for (const auto& a : args) {
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--stations" || a == "--substations") {
            const int w = a == "--stations" ? 0 : 1;
            if (which >= 0 && which != w) {
                std::fprintf(stderr,
                             "skorna-cli rebuild: --stations and --substations are separate rebuilds\n%s",
                             kUsage);
                return 2;
            }
            which = w;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "skorna-cli rebuild: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else if (dir.empty()) {
            dir = a;
        } else {
            std::fprintf(stderr, "skorna-cli rebuild: one installation directory only\n%s", kUsage);
            return 2;
        }
    }
    if (dir.empty() || which < 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    StderrSink sink(::isatty(STDERR_FILENO) == 1);
    platform::NoticeSinkScope scope(sink);
    const char* list = which == 0 ? "the station list" : "the substation and switchgear lists";
    bool written = false;
    try {
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) throw std::runtime_error("no such directory: " + dir);
        std::string programDir = std::filesystem::absolute(dir, ec).string();
        if (programDir.back() != '/') programDir += '/';
        const std::string sessionFile = platform::resolvePath(db::Session::defaultConfigPath(programDir));
        if (!std::filesystem::is_regular_file(sessionFile, ec))
            throw std::runtime_error("session configuration missing: " + sessionFile);
        app::ProgramDir() = programDir;
        db::Session session(sessionFile);
        app::MainLogic logic(session, platform::resolvePath(app::settingsPath(programDir)), sink);
        logic.progress = [&sink](int done, int total) { sink.progress(done, total); };
        app::TDM dm(session, nullptr);
        logic.SelectDistrict(dm);
        written = which == 0 ? logic.RebuildStationList(dm) : logic.RebuildSubstationList(dm);
        sink.clearProgress();
        if (written && sink.count == 0) return 0;
        if (written) {
            const int rows = which == 0 ? logic.stationCounter : logic.substationCounter;
            std::fprintf(stderr, "skorna-cli rebuild: %s was written (%d rows), with the problems above\n",
                         list, rows);
            return 1;
        }
    } catch (const std::exception& e) {
        sink.clearProgress();
        std::fprintf(stderr, "%s\n", e.what());
    }
    std::fprintf(stderr, "skorna-cli rebuild: %s was not changed\n", list);
    return 1;
}

}  // namespace cli
