// Fuzz target: a scheme file as the scheme panel loads it (signature check, object stream with the
// scheme header, fragment library, object list, section list, quick links), then what the viewer
// does with a loaded scheme: paint, print, hit test, bounds, copies, connectivity and sections.
// The fragment library is our own sample, written once per process, so that blocks have fragments.

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/common.h"
#include "support/samples.h"
#include "view/shemdocument.h"
#include "view/shemview.h"

namespace {

std::string g_library;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::registerOnce();
    g_library = fuzz::writeTempFile("frag.frg", samples::libraryBytes());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Anything without the scheme signature is refused before it is parsed; keep it out of the corpus.
    std::array<uint8_t, 28> block{};
    if (size < 16 + block.size()) return -1;
    std::memcpy(block.data(), data + 16, block.size());
    if (!view::ShemDocument::isShemBlock(block)) return -1;

    fuzz::SilentSink sink;
    platform::NoticeSinkScope sinkScope(sink);
    scheme::DrawScope drawScope;
    fuzz::QuietDc dc;
    scheme::DC().CurDC = &dc;

    view::ShemDocument doc;
    doc.setProgramDir("/nonexistent/");
    doc.setFragLibOverride(g_library);
    doc.SetShemFileName("/nonexistent/fuzz.shm");
    // Errors before the objects go to the scheme window, which shows its own message.
    if (!doc.openBytes(std::vector<uint8_t>(data, data + size)).opened) return 0;

    // Painting at the header's zoom and at the ends of the zoom range.
    view::ShemView shown;
    shown.setClientSize(320, 240);
    shown.applyHeaderZoom(doc.header().zoom());
    for (uint32_t zoom : {uint32_t{shown.Zoom()}, 1u, 10000u}) {
        shown.SetZoom(zoom);
        dc.forget();
        doc.paint(dc, shown.viewport());
    }
    dc.forget();
    scheme::DC().Printing = true;
    scheme::DC().ViewRect = {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    doc.objects().PrintAll();
    scheme::DC().Printing = false;
    dc.forget();

    platform::Rect all;
    doc.objects().GetRect(all);
    for (const platform::Point p :
         {platform::Point{all.left, all.top}, platform::Point{0, 0},
          platform::Point{all.right / 2 + all.left / 2, all.bottom / 2 + all.top / 2}})
        (void)doc.objects().indexAt(p);
    for (const auto& o : doc.objects().Items) (void)doc.objects().CloneObject(*o);
    if (!doc.objects().Items.empty() && doc.objects().Items.size() <= 256)
        doc.objects().HighlightConnected(*doc.objects().Items.front());
    for (const auto& p : doc.sections().Items) doc.objects().HighlightSection(p->Number);
    int32_t inserted = 0, deleted = 0;
    doc.sections().LinkComplete(doc.objects(), inserted, deleted);
    (void)doc.sections().UniNum();
    doc.CloseShem();
    return 0;
}
