// skorna-cli check: every table opens, every circuit directory and its schemes load, every block
// finds its fragment, every station and substation row points to a scheme that exists.

#include "cli/check.h"

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <set>

#include "blocks/kinds.h"
#include "db/session.h"
#include "db/table.h"
#include "platform/codec.h"
#include "platform/notice.h"
#include "platform/painterdc.h"
#include "platform/paths.h"
#include "site/npostates.h"
#include "site/settings.h"
#include "site/startup.h"
#include "site/tdm.h"
#include "view/shemdocument.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// Gathers every problem as a line of text instead of stopping at the first one; the counters
// record what was actually examined, for the summary checkInstallation builds.
class Checker {
public:
    explicit Checker(std::string dir) : m_dir(std::move(dir)) {
        // The trailing slash lets every later path be formed by plain concatenation, such as m_dir
        // + "vesk" + code; an empty directory stays empty.
        if (!m_dir.empty() && m_dir.back() != '/') m_dir += '/';
    }

    std::vector<std::string> problems;
    int tables = 0, circuits = 0, schemes = 0, rows = 0;

    // The order matters: directory, settings, session configuration, alias, pending commit, then
    // tables. Each early return is a point after which the later steps have nothing to work with.
    void run() {
        std::error_code ec;
        if (!fs::is_directory(m_dir, ec))
            return problem(ec ? m_dir + ": " + ec.message() : "no such directory: " + m_dir);
        const std::string ini = site::settingsPath(m_dir);
        // A missing file does not return here; reading is still attempted, and only a
        // SettingsError ends the run.
        if (!exists(ini)) problem("settings file missing: " + ini);
        site::Settings settings;
        try {
            settings = site::readSettings(platform::resolvePath(ini));
        } catch (const site::SettingsError& e) {
            return problem(std::string("settings file cannot be used: ") + e.what());
        }
        const std::string sessionFile = db::Session::defaultConfigPath(m_dir);
        if (!exists(sessionFile)) return problem("session configuration missing: " + sessionFile);
        db::Session session(platform::resolvePath(sessionFile));
        if (!session.hasAlias("skorna")) return problem("alias skorna is not configured in " + sessionFile);
        // A copied installation whose alias still names the original's folder would check (and
        // the viewer would rebuild) the original's tables.
        for (const auto& a : site::aliasesOutside(session, m_dir))
            problem("alias " + a + " points outside the installation " + m_dir + " (set Path= in " +
                    sessionFile + ", relative paths are taken from its folder)");

        // Checking changes nothing: an interrupted joint commit is reported, not carried out.
        db::Table::setCompletesPendingCommits(false);
        // Commits were told not to complete just before this, ahead of the first table opened
        // below, so the note is read, not acted on.
        if (const std::string note = db::Table::pendingCommitNote(session.aliasPath("skorna")); !note.empty())
            return problem(
                "the substation and switchgear lists are half replaced: a rebuild stopped between "
                "their renames (" +
                note + "); the viewer's next start or skorna-cli rebuild completes it");
        for (const char* name : {"Pdor.DB", "Pdist.DB", "PKr.DB", "PstAllDist.DB", "PodsAllDist.DB", "RUAllDist.DB"})
            openTable(session, "skorna", name);
        // Any problem recorded so far, not only a table that failed to open, ends the run here;
        // this includes an alias outside the installation.
        if (!problems.empty()) return;
        checkListPair(session);

        db::Table railways(session, "skorna", "Pdor.DB");
        railways.open();
        // A missing railway or district row is recorded, but the circuits are still checked with
        // the same numbers.
        railways.setFilter("N=" + std::to_string(settings.NDor));
        if (railways.isEmpty()) problem("railway NDor=" + std::to_string(settings.NDor) + " of option.ini is not in Pdor.DB");
        db::Table districts(session, "skorna", "Pdist.DB");
        districts.open();
        districts.setFilter("NDist=" + std::to_string(settings.NDist));
        if (districts.isEmpty()) problem("district NDist=" + std::to_string(settings.NDist) + " of option.ini is not in Pdist.DB");

        db::Table circuitTable(session, "skorna", "PKr.DB");
        circuitTable.open();
        circuitTable.setFilter("(Doroga=" + std::to_string(settings.NDor) + ")and(NDist=" + std::to_string(settings.NDist) + ")");
        for (circuitTable.first(); !circuitTable.eof(); circuitTable.next()) {
            ++circuits;
            const std::string code = circuitTable.asString("KodKr");
            // If checkCircuit throws, the state source it installed is destroyed during unwinding,
            // so the handler clears the global pointer before the next circuit.
            try {
                checkCircuit(session, code, settings);
            } catch (const std::exception& e) {
                // One circuit's trouble (a loop of links, a file that vanished) ends its check only.
                blocks::setEquipmentStates(nullptr);
                problem("circuit " + platform::cp1251ToUtf8(code) + ": " + e.what());
            }
        }
        // Circuits whose check threw still count, so zero means the filter matched no row at all.
        if (circuits == 0) problem("the configured district has no circuits in PKr.DB");
    }

private:
    void problem(const std::string& text) { problems.push_back(text); }

    // Whether a file is there; a path that cannot even be looked at (a loop of symbolic links, a
    // directory without permission) is a problem of its own, said once.
    bool exists(const std::string& path) {
        std::error_code ec;
        const std::string resolved = platform::resolvePath(path);
        const bool found = fs::exists(resolved, ec);
        // insert().second is true only the first time, so each unreachable path is reported once,
        // however often it is asked about; such a path counts as absent.
        if (ec && m_unreachable.insert(resolved).second) problem(resolved + ": " + ec.message());
        return found && !ec;
    }

    // Every substation row has its switchgear rows (a rebuild gives each at least one) and every
    // switchgear row its substation: lists of two different rebuilds do not match.
    void checkListPair(db::Session& session) {
        // Each list is reduced to a set of (KodKr, NKp) pairs, so duplicate rows collapse and only
        // which control points appear matters.
        const auto keys = [&session](const char* name) {
            std::set<std::pair<std::string, int64_t>> out;
            db::Table t(session, "skorna", name);
            t.open();
            for (t.first(); !t.eof(); t.next()) out.emplace(t.asString("KodKr"), t.asInteger("NKp"));
            return out;
        };
        try {
            const auto substations = keys("PodsAllDist.DB");
            const auto switchgears = keys("RUAllDist.DB");
            // Set equality catches both a substation without switchgear rows and switchgear rows
            // without their substation.
            if (substations != switchgears)
                problem(
                    "PodsAllDist.DB and RUAllDist.DB do not belong to one rebuild (substations and "
                    "switchgears name different control points); rebuild the substation list");
        } catch (const std::exception& e) {
            problem(std::string("the substation and switchgear lists cannot be compared: ") + e.what());
        }
    }

    // The table is opened only to prove that it can be; it closes when t goes out of scope, and
    // only a success is counted.
    bool openTable(db::Session& session, const std::string& alias, const std::string& name) {
        try {
            db::Table t(session, alias, name);
            t.open();
            ++tables;
            return true;
        } catch (const std::exception& e) {
            problem(std::string("table cannot be opened: ") + e.what());
            return false;
        }
    }

    void checkCircuit(db::Session& session, const std::string& codeCp1251, const site::Settings& settings) {
        const std::string code = platform::cp1251ToUtf8(codeCp1251);
        // Tables live under the full code and schemes under its first three characters: code
        // "12345" has its tables in vesk12345 and its schemes in vesk123.
        const std::string tablesDir = platform::resolvePath(m_dir + "vesk" + code);
        if (!fs::is_directory(tablesDir)) return problem("circuit " + code + ": scheme directory vesk" + code + " missing");
        // The circuit counter makes each circuit's alias a new name, and the suffix "n" gives the
        // NPO alias its own name too.
        const std::string alias = "check" + std::to_string(circuits);
        session.addStandardAlias(alias, tablesDir, "Paradox");
        for (const char* name : {"PST.DB", "OBOZN.DB", "RU.DB"}) openTable(session, alias, name);

        // The windows name files by the first three characters of the code.
        const std::string code3 = code.substr(0, 3);
        // substr(0, 3) of a shorter code is the whole code.
        const std::string schemeDir = platform::resolvePath(m_dir + "vesk" + code3);
        const std::string npo = schemeDir + "/NPO.DB";
        std::unique_ptr<db::Table> npoTable;
        std::unique_ptr<site::NpoStateSource> states;
        if (!exists(npo)) {
            problem("circuit " + code + ": equipment states NPO.DB missing in vesk" + code3);
        } else {
            // Read once for every scheme of the circuit; a table that cannot serve as the states is
            // one problem, and the schemes are then checked without states.
            session.addStandardAlias(alias + "n", schemeDir, "Paradox");
            // npoTable is declared before states and so outlives it, since the state source is
            // built on the table.
            npoTable = std::make_unique<db::Table>(session, alias + "n", "NPO.DB");
            states = std::make_unique<site::NpoStateSource>(*npoTable);
            states->setCircuit(code);
            try {
                states->prepare();
                ++tables;
            } catch (const db::DbError& e) {
                problem(e.what());
                // Only the state source is dropped; the schemes are then loaded with a null state
                // pointer.
                states.reset();
            }
        }
        // The global pointer is set for the scheme loads below and cleared again before states and
        // npoTable go out of scope.
        blocks::setEquipmentStates(states.get());
        const std::string ss = schemeDir + "/ss" + code3 + ".shm";
        // Only the sectioning scheme is required; sa and sv are checked when present, and these
        // three alone have their device detail schemes followed.
        if (!exists(ss)) problem("circuit " + code + ": sectioning scheme " + ss + " missing");
        for (const char* kind : {"ss", "sa", "sv"}) {
            const std::string path = schemeDir + "/" + kind + code3 + ".shm";
            if (exists(path)) checkScheme(path, code3, true);
        }

        // Rows of the generated lists must point at schemes that exist.
        db::Table stations(session, "skorna", "PstAllDist.DB");
        stations.open();
        // Rows are matched on the first three bytes of the code as stored (cp1251), quoted for the
        // filter.
        stations.setFilter("KodKr=" + db::quoteText(codeCp1251.substr(0, 3)));
        for (stations.first(); !stations.eof(); stations.next()) {
            ++rows;
            // A row without a name is counted but not checked.
            if (stations.asString("NameSt").empty()) continue;
            const std::string name = platform::cp1251ToUtf8(stations.asString("NameSt"));
            // Only a station with a nonzero XLEP or YLEP needs the line scheme.
            if (stations.asInteger("XLEP") != 0 || stations.asInteger("YLEP") != 0) {
                if (!exists(schemeDir + "/sa" + code3 + ".shm"))
                    problem("station " + name + " (circuit " + code + "): line scheme sa" + code3 + ".shm missing");
            }
        }
        db::Table substations(session, "skorna", "PodsAllDist.DB");
        substations.open();
        substations.setFilter("KodKr=" + db::quoteText(codeCp1251.substr(0, 3)));
        for (substations.first(); !substations.eof(); substations.next()) {
            ++rows;
            const std::string obozn = platform::cp1251ToUtf8(substations.asString("OboznPods"));
            // Characters 1 to 3 of the converted designation follow the code: code3 "123" with
            // OboznPods "P45" gives p12345.shm, and a designation of one character or none gives
            // p123.shm.
            const std::string path = schemeDir + "/p" + code3 + (obozn.size() > 1 ? obozn.substr(1, 3) : "") + ".shm";
            if (!exists(path))
                problem("substation " + platform::cp1251ToUtf8(substations.asString("NamePods")) + " (circuit " + code +
                        "): scheme " + fs::path(path).filename().string() + " missing");
            else
                checkScheme(platform::resolvePath(path), code3, false);
        }
        // Cleared before finish and before the locals holding the source are destroyed.
        blocks::setEquipmentStates(nullptr);
        if (states) states->finish();
        (void)settings;
    }

    void checkScheme(const std::string& path, const std::string& code3, bool detailLinks) {
        // Each resolved path is loaded and counted once, so a detail scheme shared by several
        // devices, or one reached from several schemes, is checked a single time.
        if (!m_checked.insert(path).second) return;
        ++schemes;
        platform::CollectingNoticeSink sink;
        platform::NoticeSinkScope scope(sink);
        // A 1×1 image gives the loader a device context to draw on without showing anything; dc is
        // declared after painter, so it is destroyed first.
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        platform::PainterDc dc(&painter);
        scheme::DrawScope drawScope;
        scheme::DC().CurDC = &dc;
        view::ShemDocument doc;
        doc.setProgramDir(m_dir);
        // The current scheme path is set before SetOpened, as the load runs through it.
        blocks::CurrentSchemePath() = path;
        const std::string name = fs::path(path).filename().string();
        doc.SetShemFileName(path);
        const view::LoadResult& loaded = doc.SetOpened(true);
        // Every notice the load raised becomes a problem of its own, prefixed with the file name.
        for (const auto& e : sink.entries) problem("scheme " + name + ": " + e.text);
        // What the load has no message of its own for (a missing or unreadable file, a broken
        // stream) is named by its cause.
        if (const view::LoadProblem* failure = loaded.failure();
            failure && failure->message.empty() && failure->step != view::LoadStep::Library)
            return problem("scheme " + name + ": " + failure->where());
        // The generic line is added only when no notice already explains the failure.
        if (!doc.Opened()) {
            if (sink.entries.empty()) problem("scheme " + name + ": cannot be loaded");
            return;
        }
        if (!detailLinks) return;
        for (const auto& o : doc.objects().Items) {
            if (!o->isA(blocks::TBlockEquipment::kClassInfo)) continue;
            const auto& e = static_cast<const blocks::TBlockEquipment&>(*o);
            // Devices with a code below 800 have no detail scheme to look for. For the others the
            // path is sd followed by code3 and the code in the scheme's own folder, e.g. code3
            // "123" with code 812 gives sd123812.shm.
            if (e.EqCode < 800) continue;
            // Detail schemes are checked with detailLinks false, so only one level of details is
            // followed.
            const std::string detail = fs::path(path).parent_path().string() + "/sd" + code3 + std::to_string(e.EqCode) + ".shm";
            if (!exists(detail))
                problem("scheme " + name + ": device " + std::to_string(e.EqCode) + " has no detail scheme " +
                        fs::path(detail).filename().string());
            else
                checkScheme(platform::resolvePath(detail), code3, false);
        }
    }

    std::string m_dir;
    std::set<std::string> m_checked;
    std::set<std::string> m_unreachable;
};

}  // namespace

std::vector<std::string> checkInstallation(const std::string& dir, std::string& summary) {
    Checker c(dir);
    // Anything run throws outside its own handlers, such as a table that fails at open, becomes a
    // final problem, and the counters keep what was reached.
    try {
        c.run();
    } catch (const std::exception& e) {
        c.problems.push_back(std::string("the check stopped early: ") + e.what());
    }
    // The summary is filled even when the check stopped early or found problems.
    summary = std::to_string(c.tables) + " tables, " + std::to_string(c.circuits) + " circuits, " +
              std::to_string(c.schemes) + " schemes, " + std::to_string(c.rows) + " list rows checked";
    return c.problems;
}

}  // namespace cli
