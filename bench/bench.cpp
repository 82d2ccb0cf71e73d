// Timings of the viewer on large generated schemes, each beside the reference it is judged by,
// measured in the same run. bench/run turns the figures into one table of ratios.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "bench/generator.h"
#include "bench/literal.h"
#include "bench/reference.h"
#include "blocks/kinds.h"
#include "platform/notice.h"
#include "platform/painterdc.h"
#include "scheme/curves.h"
#include "view/shemdocument.h"
#include "view/shemview.h"

namespace {

using platform::Point;
using platform::Rect;

// The size of the panel's client area that every benchmark measures on, draws into and fits the
// scheme to. PDF pages use the same size at 96 dpi.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Schemes and PDFs all go into one folder under the system temp directory. The path is computed on
// the first call and kept.
std::string benchDir() {
    static const std::string dir = (std::filesystem::temp_directory_path() / "skorna-bench").string();
    return dir;
}

// A generated scheme together with its file size, which the load benchmarks use to report bytes
// per second.
struct Scheme {
    schemegen::Generated gen;
    size_t fileSize = 0;
};

// Generates each (objects, layout) scheme at most once per process. The key pairs the object count
// with the layout as an int, and an entry whose schemePath is still empty has not been written
// yet. For example, objects 100000 with Dense writes "dense100000" under benchDir(). The returned
// reference stays valid because std::map never moves its nodes.
const Scheme& scheme(int objects, schemegen::Layout layout) {
    static std::map<std::pair<int, int>, Scheme> cache;
    auto& s = cache[{objects, static_cast<int>(layout)}];
    if (s.gen.schemePath.empty()) {
        const std::string name = std::string(layout == schemegen::Layout::Dense ? "dense" : "sparse") + std::to_string(objects);
        s.gen = schemegen::writeScheme(benchDir() + "/" + name, name, {static_cast<size_t>(objects), layout});
        s.fileSize = std::filesystem::file_size(s.gen.schemePath);
    }
    return s;
}

// The surface texts are measured on while a scheme loads, as the panel's canvas.
struct Surface {
    // Member order matters: the image is built before the painter and the painter before the dc,
    // since each takes the previous one by address. They are destroyed in reverse order.
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    QPainter painter{&image};
    platform::PainterDc dc{&painter};
};

// One surface is shared by every load in the run, so all texts are measured on the same 1920 x
// 1080 canvas.
Surface& measureSurface() {
    static Surface s;
    return s;
}

// A scheme as the panel holds it: the loaded document, and the view that shows it.
struct Doc {
    // onScrolled stores the last dx and dy the view reports, so BM_Scroll can move the pixels by
    // exactly that amount. The lambda captures this, so a Doc must stay where it was built, which
    // is why it is only ever held through unique_ptr.
    Doc() {
        shown.onScrolled = [this](int32_t dx, int32_t dy) {
            lastDx = dx;
            lastDy = dy;
        };
    }
    view::ShemDocument document;
    view::ShemView shown;
    int32_t lastDx = 0, lastDy = 0;
};

// Notices raised during the run are collected here instead of being shown. main installs this sink
// for the whole run.
platform::CollectingNoticeSink& sink() {
    static platform::CollectingNoticeSink s;
    return s;
}

// Loads the scheme the way the panel does. CurDC is set first because texts are measured while
// loading. The process aborts if the load fails or yields a different object count from the
// generator's, so a partial scheme is never timed. After that, the zoom stored in the scheme's
// header is applied to the view.
std::unique_ptr<Doc> open(const Scheme& s) {
    scheme::DC().CurDC = &measureSurface().dc;
    auto doc = std::make_unique<Doc>();
    doc->shown.setClientSize(kWidth, kHeight);
    doc->document.SetShemFileName(s.gen.schemePath);
    if (!doc->document.SetOpened(true).opened ||
        doc->document.objects().count() != static_cast<int>(s.gen.objects))
        std::abort();
    doc->shown.applyHeaderZoom(doc->document.header().zoom());
    return doc;
}

// One opened document per scheme, at the zoom that shows the whole scheme.
Doc& opened(int objects, schemegen::Layout layout) {
    // Documents stay open until the process ends, so the paint, scroll, hit, connect and PDF
    // benchmarks share one load per scheme.
    static std::map<std::pair<int, int>, std::unique_ptr<Doc>> docs;
    auto& d = docs[{objects, static_cast<int>(layout)}];
    if (!d) {
        const Scheme& s = scheme(objects, layout);
        d = open(s);
        // The fit is computed from the generator's extent and is only applied when the document is
        // first opened. setView later recomputes it from the header's extent.
        const auto fit = schemegen::fitExtent(s.gen.extent, kWidth, kHeight);
        d->shown.SetZoom(fit.zoom);
        d->shown.SetShiftScreenX(fit.shiftX);
        d->shown.SetShiftScreenY(fit.shiftY);
    }
    // Everything the document's objects draw from must be its own again.
    d->document.PrepareDraw(measureSurface().dc);
    return *d;
}

// range(1) equal to 0 means dense, and any other value means sparse.
schemegen::Layout layoutOf(const benchmark::State& state) {
    return state.range(1) == 0 ? schemegen::Layout::Dense : schemegen::Layout::Sparse;
}
int objectsOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// Resets the view to the fit every time, because earlier benchmarks may have moved the shared Doc.
// A zoomFactor above 1 multiplies only the zoom and keeps the fit's shifts: a fit zoom of 50 with
// factor 4 gives 200.
void setView(Doc& doc, int zoomFactor) {
    const auto fit = schemegen::fitExtent(doc.document.header().extent(), kWidth, kHeight);
    doc.shown.SetZoom(fit.zoom);
    doc.shown.SetShiftScreenX(fit.shiftX);
    doc.shown.SetShiftScreenY(fit.shiftY);
    if (zoomFactor > 1) doc.shown.SetZoom(static_cast<uint32_t>(fit.zoom * zoomFactor));
}

// ----- load ------------------------------------------------------------------------------------

void BM_Load(benchmark::State& state) {
    // The scheme is generated, if needed, before the heap measurement, so the file's creation is
    // counted neither in heap_MB nor in the timing.
    const Scheme& s = scheme(objectsOf(state), layoutOf(state));
    // What a loaded scheme keeps, measured once outside the timing (mallinfo2 walks the heap).
    double heapMB = 0;
    {
        // uordblks is glibc's count of allocated bytes. The difference taken across a load whose
        // document is still alive is reported in millions of bytes.
        const size_t before = mallinfo2().uordblks;
        auto doc = open(s);
        heapMB = double(mallinfo2().uordblks - before) / 1e6;
    }
    // Only open() is timed. Freeing the document happens with timing paused.
    for (auto _ : state) {
        auto doc = open(s);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    // Reports throughput as scheme file bytes per second, the same measure BM_LoadRef_ReadBytes
    // reports, so the two can be set side by side.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.fileSize));
    state.counters["heap_MB"] = heapMB;
    state.counters["file_MB"] = double(s.fileSize) / 1e6;
}

// Where a load's time goes: two of BM_Load's phases again, one at a time, on the opened scheme.
void BM_LoadPhase(benchmark::State& state) {
    // range(2) picks the phase: 0 recomputes bounds and 1 rebuilds the index. Any other value
    // would time an empty loop.
    const int phase = static_cast<int>(state.range(2));
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    auto& items = doc.document.objects().Items;
    for (auto _ : state) {
        switch (phase) {
            case 0: {  // bounds of every object again, fragments' turned bounds kept as while loading
                const blocks::FragmentBoundsScope same;
                for (auto& o : items) o->CalcBounds();
                break;
            }
            case 1:  // the spatial index, on this thread
                // The index is invalidated before each build, so every iteration builds it again.
                doc.document.objects().invalidateIndex();
                doc.document.objects().buildIndex();
                break;
        }
    }
}

// The floor for loading: only the file's bytes are read, with the same call a scheme load uses.
void BM_LoadRef_ReadBytes(benchmark::State& state) {
    const Scheme& s = scheme(objectsOf(state), layoutOf(state));
    for (auto _ : state) {
        auto bytes = stream::readFileBytes(s.gen.schemePath);  // as a scheme is read
        benchmark::DoNotOptimize(bytes.data.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.fileSize));
}

// ----- painting -----------------------------------------------------------------------------------

QImage& target() {
    // One target image is shared by all paint, scroll and direct-replay benchmarks.
    static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Repaints the target's whole rectangle through paintArea. frame is static, so the panel's picture
// persists from one repaint to the next, as it does in the panel.
void paintDoc(Doc& doc) {
    static QImage frame;  // the panel's picture of what it repaints
    QPainter p(&target());
    doc.shown.paintArea(doc.document, p, target().rect(), platform::toQColor(view::kPanelBackground),
                        frame);  // as the panel repaints
}

// range(2) is the zoom factor passed to setView. The first paint is done outside the timing.
void BM_Paint(benchmark::State& state) {
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    setView(doc, static_cast<int>(state.range(2)));
    paintDoc(doc);  // a repaint of a scheme already shown once: fonts and laid-out texts are there
    for (auto _ : state) paintDoc(doc);
}

// Drawing every object and letting the painter clip what is off screen.
void BM_PaintRef_Unculled(benchmark::State& state) {
    // Here ViewRect spans almost the whole int32 range, so every object counts as in view and only
    // the painter discards what falls off the image.
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    setView(doc, static_cast<int>(state.range(2)));
    for (auto _ : state) {
        QImage& image = target();
        image.fill(platform::toQColor(view::kPanelBackground));
        QPainter p(&image);
        platform::PainterDc dc(&p);
        // Each frame sets up its own draw state under a DrawScope, just as a repaint would.
        scheme::DrawScope scope;
        doc.document.PrepareDraw(dc);
        scheme::DC().CurPanel = &doc.shown;
        doc.shown.SetMapping(dc, true, true);
        scheme::DC().ViewRect = {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
        dc.setTransparentText(true);
        dc.selectFont(scheme::DC().SchemeFont);
        doc.document.objects().PaintAll();
    }
}

// The same primitives drawn straight through QPainter.
void BM_PaintRef_Direct(benchmark::State& state) {
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    setView(doc, static_cast<int>(state.range(2)));
    // The document's paint is captured once into a display list at the current viewport. Only the
    // replay of that list is timed, and the ops counter records the list's length.
    benchref::DisplayList list;
    {
        benchref::CaptureDc capture(list);
        doc.document.paint(capture, doc.shown.viewport());
    }
    {
        QPainter p(&target());  // once untimed, as the repaint it is compared with
        benchref::replay(p, list);
    }
    for (auto _ : state) {
        QImage& image = target();
        image.fill(platform::toQColor(view::kPanelBackground));
        QPainter p(&image);
        benchref::replay(p, list);
    }
    state.counters["ops"] = double(list.ops.size());
}

// Moves the image content by (dx, 0) as a window scroll does.
void scrollImage(QImage& image, int dx) {
    // Moves n = width - |dx| pixels in each row, 4 bytes per pixel in this ARGB32 format. memmove
    // is needed because source and destination overlap. For example, width 1920 and dx -40 move
    // columns 40..1919 to 0..1879, leaving the rightmost 40 columns to be repainted.
    const int w = image.width();
    const int n = w - std::abs(dx);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        if (dx < 0)
            std::memmove(row, row - dx, size_t(n) * 4);
        else
            std::memmove(row + dx, row, size_t(n) * 4);
    }
}

void BM_Scroll(benchmark::State& state) {
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    setView(doc, static_cast<int>(state.range(2)));
    paintDoc(doc);
    // The step is 4000 / zoom, rounded to the nearest integer, and never less than 1. For example,
    // Zoom 200 gives (4000 + 100) / 200 = 20, and any zoom above 8000 gives 1.
    const int32_t step = std::max<int32_t>(1, (40 * 100 + doc.shown.Zoom() / 2) / doc.shown.Zoom());
    int direction = 1;
    QImage frame;  // the panel's picture of what it repaints
    for (auto _ : state) {
        doc.shown.SetShiftScreenX(doc.shown.ShiftScreenX() + direction * step);
        // dx is whatever the view last reported through onScrolled, so the pixels follow the
        // view's own scroll amount.
        const int dx = doc.lastDx;
        QImage& image = target();
        scrollImage(image, dx);
        // The strip left uncovered by the move: the right edge when dx is negative, the left edge
        // otherwise. With dx -20 this is x 1900 to 1920.
        const Rect strip = dx < 0 ? Rect{kWidth + dx, 0, kWidth, kHeight} : Rect{0, 0, dx, kHeight};
        QPainter p(&image);
        doc.shown.paintArea(doc.document, p, QRect(strip.left, 0, strip.right - strip.left, kHeight),
                            platform::toQColor(view::kPanelBackground), frame);
        // Alternating the direction keeps the view swinging between two positions, so it never
        // drifts off the scheme however many iterations run.
        direction = -direction;
    }
}

// ----- hit test and connectivity -----------------------------------------------------------------

std::vector<Point> clicks(const Doc& doc, int n) {
    // The fixed seed gives the same clicks on every run. Because x is drawn before y for each
    // point, the 100 points of BM_HitRef_Literal are the first 100 of BM_Hit's 1000.
    std::mt19937 rng(11);
    const Rect e = doc.document.header().extent();
    // uniform_int_distribution includes both bounds, so clicks can land on the extent's right and
    // bottom edges.
    std::uniform_int_distribution<int32_t> x(e.left, e.right), y(e.top, e.bottom);
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) pts.push_back({x(rng), y(rng)});
    return pts;
}

void BM_Hit(benchmark::State& state) {
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    const auto pts = clicks(doc, 1000);
    for (auto _ : state)
        for (const Point p : pts) benchmark::DoNotOptimize(doc.document.objects().indexAt(p));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pts.size()));
}

void BM_HitRef_Literal(benchmark::State& state) {
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    const auto pts = clicks(doc, 100);
    for (auto _ : state)
        for (const Point p : pts)
            benchmark::DoNotOptimize(benchref::literalIndexAt(doc.document.objects(), p));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pts.size()));
}

// Clears the highlight and both end marks on every object, so each walk starts from an unmarked
// scheme.
void clearMarks(Doc& doc) {
    for (const auto& o : doc.document.objects().Items)
        o->SetFlag(scheme::sfHighlighted | scheme::sfEnd1 | scheme::sfEnd2, false);
}

template <bool kLiteral>
void connect(benchmark::State& state) {
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    const Scheme& s = scheme(objectsOf(state), layoutOf(state));
    // range(2) equal to 0 starts from the generator's largest group, and any other value starts
    // from its typical start.
    const size_t start = state.range(2) == 0 ? s.gen.largestGroupStart : s.gen.typicalStart;
    size_t marked = 0;
    for (auto _ : state) {
        // Clearing the marks is left out of the timing, so only the walk itself is measured.
        state.PauseTiming();
        clearMarks(doc);
        state.ResumeTiming();
        if (kLiteral)
            benchref::literalHighlightConnected(doc.document.objects(), *doc.document.objects().Items[start]);
        else
            doc.document.objects().HighlightConnected(*doc.document.objects().Items[start]);
    }
    // Counts the objects the last walk marked. The fast walk and the literal walk must report the
    // same count for the same start.
    for (const auto& o : doc.document.objects().Items) marked += o->HasFlag(scheme::sfHighlighted);
    state.counters["marked"] = double(marked);
}

void BM_Connect(benchmark::State& state) { connect<false>(state); }
void BM_ConnectRef_Literal(benchmark::State& state) { connect<true>(state); }

// ----- PDF ---------------------------------------------------------------------------------------

std::string pdfPath(const char* name) { return benchDir() + "/" + name + ".pdf"; }

// Prints the whole scheme on one page fitted to a 1920 x 1080 pixel sheet at 96 dpi.
template <class Draw>
size_t writePdf(const std::string& path, Draw draw) {
    {
        // The writer and painter live in an inner block, so the PDF is finished and closed before
        // file_size reads it. The page is 1920 x 72/96 = 1440 by 1080 x 72/96 = 810 points, which
        // is 1920 x 1080 pixels at 96 dpi.
        QPdfWriter pdf(QString::fromStdString(path));
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(kWidth * 72.0 / 96.0, kHeight * 72.0 / 96.0), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        draw(painter);
    }
    return std::filesystem::file_size(path);
}

// Prints with the fit of the whole extent and with ViewRect set to that extent, so every object of
// the scheme is printed, in colour.
void printTo(Doc& doc, platform::Dc& dc) {
    scheme::DrawScope scope;
    const auto fit = schemegen::fitExtent(doc.document.header().extent(), kWidth, kHeight);
    doc.document.PrepareDraw(dc);
    dc.setMapping(platform::Mapping::zoomShift(fit.zoom, fit.shiftX, fit.shiftY));
    scheme::DC().Printing = true;
    scheme::DC().ColorPrint = true;
    scheme::DC().ViewRect = doc.document.header().extent();
    dc.setTransparentText(true);
    dc.selectFont(scheme::DC().SchemeFont);
    doc.document.objects().PrintAll();
}

// Every iteration overwrites the same file. file_MB reports the size of the last one written.
void BM_Pdf(benchmark::State& state) {
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    size_t size = 0;
    for (auto _ : state)
        size = writePdf(pdfPath("ours"), [&](QPainter& p) {
            platform::PainterDc dc(&p, 96);
            printTo(doc, dc);
        });
    state.counters["file_MB"] = double(size) / 1e6;
}

void BM_PdfRef_Direct(benchmark::State& state) {
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    benchref::DisplayList list;
    {
        benchref::CaptureDc capture(list);
        // The print is captured once, untimed, so the timed loop covers only replaying the
        // captured primitives into a new PDF.
        printTo(doc, capture);
    }
    size_t size = 0;
    for (auto _ : state) size = writePdf(pdfPath("direct"), [&](QPainter& p) { benchref::replay(p, list); });
    state.counters["file_MB"] = double(size) / 1e6;
}

// What a user would otherwise do: look at the exported PDF in a viewer that renders it to pixels.
void BM_PdfRef_Pdftoppm(benchmark::State& state) {
    Doc& doc = opened(objectsOf(state), layoutOf(state));
    writePdf(pdfPath("viewer"), [&](QPainter& p) {
        platform::PainterDc dc(&p, 96);
        printTo(doc, dc);
    });
    // The command is built once, with both paths quoted and stderr discarded. A nonzero exit marks
    // the benchmark as failed instead of timing a failed render.
    const std::string cmd = "pdftoppm -png -singlefile -scale-to-x " + std::to_string(kWidth) + " -scale-to-y " +
                            std::to_string(kHeight) + " '" + pdfPath("viewer") + "' '" + benchDir() + "/viewer' 2>/dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("pdftoppm failed");
}

// Arguments: objects, layout (0 dense, 1 sparse), and a third per benchmark.
void schemes(benchmark::internal::Benchmark* b) {
    // Four argument pairs: dense and sparse, each at 10,000 and 100,000 objects.
    for (int64_t layout : {0, 1})
        for (int64_t n : {10'000, 100'000}) b->Args({n, layout});
}

}  // namespace

BENCHMARK(BM_LoadRef_ReadBytes)->Apply(schemes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load)->Apply(schemes)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each phase runs on both 100,000-object layouts. The third argument picks the phase.
BENCHMARK(BM_LoadPhase)
    ->Args({100'000, 0, 0})
    ->Args({100'000, 0, 1})
    ->Args({100'000, 1, 0})
    ->Args({100'000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Paints: dense and sparse 100k at the whole extent (zoom factor 1) and at 4x.
BENCHMARK(BM_Paint)->Args({100'000, 0, 1})->Args({100'000, 1, 1})->Args({100'000, 0, 4})->Args({100'000, 1, 4})
    ->Args({10'000, 0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintRef_Direct)->Args({100'000, 0, 1})->Args({100'000, 1, 1})->Args({10'000, 0, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintRef_Unculled)->Args({100'000, 0, 4})->Args({100'000, 1, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scroll)->Args({100'000, 0, 1})->Args({100'000, 0, 4})->Args({100'000, 1, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Hit)->Apply(schemes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HitRef_Literal)->Args({100'000, 0})->Args({100'000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Connect)->Args({100'000, 0, 0})->Args({100'000, 0, 1})->Args({100'000, 1, 0})->Args({100'000, 1, 1})
    ->Args({10'000, 0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
// The literal walk from the largest group of the dense scheme takes minutes: measured once.
BENCHMARK(BM_ConnectRef_Literal)->Args({100'000, 0, 0})->Args({100'000, 0, 1})->Args({100'000, 1, 1})
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pdf)->Args({100'000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfRef_Direct)->Args({100'000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
// Each iteration starts an external process, so only two are run.
BENCHMARK(BM_PdfRef_Pdftoppm)->Args({100'000, 0})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sets up Qt before any scheme is generated or loaded, because the load measures texts with fonts
// on a QImage. At the end scheme::DC() is reset to a default DrawContext, so it no longer holds
// the CurDC and CurPanel set by the benchmarks when the static surfaces and documents are
// destroyed.
int main(int argc, char** argv) {
    // The offscreen platform is used only when QT_QPA_PLATFORM is empty or unset, so another
    // platform can still be chosen from the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    blocks::registerAllClasses();
    platform::NoticeSinkScope quiet(sink());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scheme::DC() = scheme::DrawContext{};
    return 0;
}
