// Device states on a large scheme: the load with its states from a 5,000-row NPO.DB beside the
// same load without states, and a refresh of every state square from the index.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "bench/generator.h"
#include "blocks/equipmentstate.h"
#include "blocks/kinds.h"
#include "db/paradoxfile.h"
#include "db/session.h"
#include "db/table.h"
#include "platform/painterdc.h"
#include "scheme/drawcontext.h"
#include "site/npostates.h"
#include "site/tablelayouts.h"
#include "view/shemdocument.h"

namespace {

namespace fs = std::filesystem;

struct StatesSetup {
    schemegen::Generated gen;
    std::string dir;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<db::Table> table;
    std::unique_ptr<site::NpoStateSource> source;
    QImage surface{64, 64, QImage::Format_ARGB32_Premultiplied};
    QPainter painter{&surface};
    platform::PainterDc dc{&painter};

    StatesSetup() {
        dir = (fs::temp_directory_path() / "skorna-bench-states").string();
        fs::create_directories(dir);
        gen = schemegen::writeScheme(dir + "/dense", "dense", {100'000, schemegen::Layout::Dense});
        // 5,000 rows over the letters and numbers the scheme's devices use, states alternating.
        db::TableImage image = db::makeImage(site::layouts::equipmentStates(), "NPO.DB");
        const auto& f = image.fields;
        int row = 0;
        for (char letter : {'S', 'P', 'A', 'G', 'T', 'a'})
            for (int n = 0; n < 834 && row < 5000; ++n, ++row) {
                std::string record(static_cast<size_t>(image.recordSize), '\0');
                db::encodeText(f[0], record, std::string(1, letter), "NPO.DB");
                db::encodeInteger(f[1], record, n, "NPO.DB");
                std::string sost(40, '0');
                for (size_t i = 0; i < sost.size(); ++i) sost[i] = (n + i) % 3 ? '1' : '0';
                db::encodeText(f[2], record, sost, "NPO.DB");
                image.records.push_back(record);
            }
        db::writeTable(dir + "/NPO.DB", "NPO.DB", image);
        session = std::make_unique<db::Session>(std::string());
        session->addStandardAlias("skornaB", dir, "Paradox");
        table = std::make_unique<db::Table>(*session, "skornaB", "NPO.DB");
        source = std::make_unique<site::NpoStateSource>(*table);
        source->prepare();  // the index of this version, as after the first scheme of a circuit
        source->finish();
    }

    std::unique_ptr<view::ShemDocument> load(bool states) {
        scheme::DC().CurDC = &dc;
        blocks::CurrentSchemePath() = gen.schemePath;
        auto doc = std::make_unique<view::ShemDocument>();
        doc->SetShemFileName(gen.schemePath);
        if (states) {
            const site::StateReadScope read(source.get());
            blocks::setEquipmentStates(source.get());
            doc->SetOpened(true);
            blocks::setEquipmentStates(nullptr);
        } else {
            doc->SetOpened(true);
        }
        if (!doc->Opened() || doc->objects().count() != static_cast<int>(gen.objects)) std::abort();
        return doc;
    }
};

StatesSetup& setup() {
    static StatesSetup s;
    return s;
}

// The load with states and the load without, in turns, each timed on its own; counters: the
// medians of either and of the ratio of each pair.
void BM_StatesLoadPair(benchmark::State& state) {
    StatesSetup& s = setup();
    using Clock = std::chrono::steady_clock;
    std::vector<double> with, without, ratios;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto a = s.load(false);
        const auto t1 = Clock::now();
        state.PauseTiming();
        a.reset();
        state.ResumeTiming();
        const auto t2 = Clock::now();
        auto b = s.load(true);
        const auto t3 = Clock::now();
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
        without.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        with.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        ratios.push_back(with.back() / without.back());
    }
    const auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["with_ms"] = median(with);
    state.counters["without_ms"] = median(without);
    state.counters["ratio"] = median(ratios);
}

// Every state square of the loaded scheme looked up again from the index.
void BM_StatesRefresh(benchmark::State& state) {
    StatesSetup& s = setup();
    auto doc = s.load(true);
    int squares = 0;
    for (const auto& o : doc->objects().Items)
        squares += dynamic_cast<blocks::TBlockManual*>(o.get()) != nullptr;
    for (auto _ : state) {
        const site::StateReadScope read(s.source.get());
        blocks::setEquipmentStates(s.source.get());
        benchmark::DoNotOptimize(blocks::RefreshEquipmentStates(doc->objects()));
        blocks::setEquipmentStates(nullptr);
    }
    state.counters["squares"] = squares;
}

// For information: the index built from the file, as after a change of NPO.DB.
void BM_StatesIndexBuild(benchmark::State& state) {
    StatesSetup& s = setup();
    const std::string path = s.dir + "/NPO.DB";
    for (auto _ : state) {
        auto image = db::readTable(path, "NPO.DB", {});
        benchmark::DoNotOptimize(site::readStateMap(image, "NPO.DB").size());
    }
}

}  // namespace

BENCHMARK(BM_StatesLoadPair)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatesRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatesIndexBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
