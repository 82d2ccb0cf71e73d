// Rebuilds of the generated station and substation lists on a large circuit, beside the one
// write of a table of the same size that any rebuild needs at least.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "db/paradoxfile.h"
#include "db/session.h"
#include "platform/notice.h"
#include "site/mainlogic.h"
#include "site/settings.h"
#include "site/tablelayouts.h"
#include "site/tdm.h"

namespace {

namespace fs = std::filesystem;

using Row = std::map<std::string, int64_t>;

// Builds a table image from the field specs and writes it. Each row becomes a zero-filled record
// of recordSize bytes. Integer values aimed at Alpha fields are written as decimal text, so a
// value of 3 becomes "3". The text map is then written into every record, giving each row the same
// strings.
void makeTable(const std::string& path, const std::vector<db::FieldSpec>& fields,
               const std::vector<Row>& rows, const std::map<std::string, std::string>& text = {}) {
    db::TableImage image = db::makeImage(fields, path);
    for (const auto& row : rows) {
        std::string record(static_cast<size_t>(image.recordSize), '\0');
        for (const auto& [name, value] : row) {
            const auto& f = image.fields.at(static_cast<size_t>(image.fieldIndex(name)));
            if (f.type == db::FieldType::Alpha)
                db::encodeText(f, record, std::to_string(value), path);
            else
                db::encodeInteger(f, record, value, path);
        }
        for (const auto& [name, value] : text)
            db::encodeText(image.fields.at(static_cast<size_t>(image.fieldIndex(name))), record, value, path);
        image.records.push_back(record);
    }
    db::writeTable(path, path, image);
}

// One district with one circuit "K1": `stations` stations (every other one placed through its
// control point) and `points` control points with three switchgears each.
struct Installation {
    // All the tables, ini files and the circuit's folder live under this directory, which the
    // destructor removes.
    fs::path dir;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<site::MainLogic> logic;
    std::unique_ptr<site::TDM> dm;
    platform::CollectingNoticeSink sink;

    // The directory name carries both counts, so installations of different sizes never share
    // files. It is removed first, so tables from an earlier run cannot be read back.
    Installation(int stations, int points) {
        dir = fs::temp_directory_path() /
              ("skorna-bench-rebuild-" + std::to_string(stations) + "-" + std::to_string(points));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "veskK1");
        const std::string data = (dir / "data").string();
        makeTable(data + "/Pdor.DB", site::layouts::railways(), {{{"N", 1}}});
        makeTable(data + "/Pdist.DB", site::layouts::districts(), {{{"Doroga", 1}, {"NDist", 3}}});
        makeTable(data + "/PKr.DB", site::layouts::circuits(), {{{"Doroga", 1}, {"NDist", 3}, {"NKr", 1}}},
                  {{"KodKr", "K1"}, {"NameKr", "K1"}});
        makeTable(data + "/PstAllDist.DB", site::layouts::stationList(), {});
        makeTable(data + "/PodsAllDist.DB", site::layouts::substationList(), {});
        makeTable(data + "/RUAllDist.DB", site::layouts::switchgearList(), {});
        std::vector<Row> pst, obozn, ru;
        for (int i = 1; i <= stations; ++i) {
            Row r{{"Num", i}, {"MKS", 100}};
            // Only odd-numbered stations get their own coordinates: station 3 sits at XKs 30, YKS
            // 20.
            if (i % 2) r.insert({{"XKs", 10 * i}, {"YKS", 20}});
            pst.push_back(r);
        }
        // Writes max(stations, points) control points, so there is a control point for every
        // station number and every point number.
        for (int i = 1; i <= std::max(stations, points); ++i)
            obozn.push_back(
                {{"NumKP", i}, {"MestoKod", i}, {"Xgr", 10 * i}, {"Ygr", 30}, {"M", 100}, {"NomerInt", i}});
        // Three switchgears per control point, so 200 points give 600 rows.
        for (int i = 1; i <= points; ++i)
            for (int k = 1; k <= 3; ++k)
                ru.push_back({{"Nkp", i}, {"NRu", k}, {"X_P", k}, {"Y_P", i}, {"M", 100}});
        makeTable((dir / "veskK1/PST.DB").string(), site::layouts::circuitStations(), pst,
                  {{"Naim", "Station"}, {"ECHK_Obsl", "E"}});
        makeTable((dir / "veskK1/OBOZN.DB").string(), site::layouts::controlPoints(), obozn,
                  {{"MyName", "Point"}});
        makeTable((dir / "veskK1/RU.DB").string(), site::layouts::circuitSwitchgears(), ru,
                  {{"NameRu", "RU"}});
        // NDor=1 and NDist=3 match the railway and district rows written above, so the logic finds
        // the district holding circuit K1.
        std::ofstream(dir / "option.ini") << "[Main]\r\nNDor=1\r\nNDist=3\r\n";
        std::ofstream(dir / "session.ini") << "[skorna]\nPath=" << data << "\nDriver=Paradox\n";

        // ProgramDir must end in a slash and is set before MainLogic is constructed from this
        // installation's files.
        site::ProgramDir() = dir.string() + "/";
        session = std::make_unique<db::Session>((dir / "session.ini").string());
        logic = std::make_unique<site::MainLogic>(*session, (dir / "option.ini").string(), sink);
        dm = std::make_unique<site::TDM>(*session, nullptr);
        // A view whose methods do nothing, so FirstActivation can run without a window.
        struct NoView : site::MainWindowView {
            void showCircuitGrid(bool) override {}
            void clearCircuitCaption() override {}
            void applyViewKind() override {}
        } view;
        logic->FirstActivation(*dm, view);
    }
    // dm and logic are built on the session, so they are released before it. The directory is
    // removed with an error_code, so a failed removal cannot throw from the destructor.
    ~Installation() {
        dm.reset();
        logic.reset();
        session.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Arguments: stations, control points, and which list (0 stations, 1 substations and switchgears).
void BM_Rebuild(benchmark::State& state) {
    // The installation and FirstActivation run before the timing. Each iteration then rebuilds the
    // chosen list on the same files.
    Installation inst(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const bool stations = state.range(2) == 0;
    for (auto _ : state) {
        const bool ok =
            stations ? inst.logic->RebuildStationList(*inst.dm) : inst.logic->RebuildSubstationList(*inst.dm);
        // The sink is never cleared, so after the first notice every later iteration is also
        // skipped.
        if (!ok || !inst.sink.entries.empty()) state.SkipWithError("the rebuild failed");
    }
    // rows reports the logic's station or switchgear counter after the last rebuild.
    state.counters["rows"] =
        static_cast<double>(stations ? inst.logic->stationCounter : inst.logic->switchgearCounter);
}

// The reference: the finished station list of as many rows written once.
void BM_RebuildRef_WriteOnce(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "skorna-bench-rebuild-ref";
    fs::create_directories(dir);
    db::TableImage image = db::makeImage(site::layouts::stationList(), "ref");
    const int rows = static_cast<int>(state.range(0));
    // Every record is filled with 0x01 bytes. Only the write of the finished table is timed.
    for (int i = 0; i < rows; ++i) image.records.emplace_back(static_cast<size_t>(image.recordSize), '\x01');
    for (auto _ : state) db::writeTable((dir / "PstAllDist.DB").string(), "ref", image);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

BENCHMARK(BM_RebuildRef_WriteOnce)->Arg(2001)->Unit(benchmark::kMillisecond)->UseRealTime();
// The station list from 2000 stations and no points, and the substation list from 200 control
// points (600 switchgears) and no stations.
BENCHMARK(BM_Rebuild)->Args({2000, 0, 0})->Args({0, 200, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
