// Fuzz target: a scheme file as the scheme panel loads it (signature check, object stream with the
// scheme header, fragment library, object list, section list, quick links), then what the viewer
// does with a loaded scheme: paint, print, hit test, bounds, copies, connectivity and sections.
// The fragment library is our own sample, written once per process, so that blocks have fragments.

#include <cstdint>
#include <climits>
#include <cstring>
#include <vector>

#include "fuzz/common.h"
#include "support/samples.h"
#include "view/shemdocument.h"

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
    doc.ProgramDir = "/nonexistent/";
    doc.FragLibOverride = g_library;
    doc.SetShemFileName("/nonexistent/fuzz.shm");
    doc.setClientSize(320, 240);
    try {
        doc.openBytes(std::vector<uint8_t>(data, data + size));
    } catch (const stream::Exception&) {
        // Errors before the objects go to the scheme window, which shows its own message.
        return 0;
    }
    if (!doc.Opened()) return 0;

    // Painting at the header's zoom and at the ends of the zoom range.
    for (uint32_t zoom : {uint32_t{doc.Zoom()}, 1u, 10000u}) {
        doc.SetZoom(zoom);
        dc.forget();
        doc.paint(dc);
    }
    dc.forget();
    scheme::DC().Printing = true;
    scheme::DC().ViewRect = {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    doc.Objects.PrintAll();
    scheme::DC().Printing = false;
    dc.forget();

    platform::Rect all;
    doc.Objects.GetRect(all);
    for (const platform::Point p : {platform::Point{all.left, all.top}, platform::Point{0, 0},
                                    platform::Point{all.right / 2 + all.left / 2, all.bottom / 2 + all.top / 2}})
        (void)doc.Objects.indexAt(p);
    for (const auto& o : doc.Objects.Items) (void)doc.Objects.CloneObject(*o);
    if (!doc.Objects.Items.empty() && doc.Objects.Items.size() <= 256)
        doc.Objects.HighlightConnected(*doc.Objects.Items.front());
    for (const auto& p : doc.Sections.Items) doc.Objects.HighlightSection(p->Number);
    int32_t inserted = 0, deleted = 0;
    doc.Sections.LinkComplete(doc.Objects, inserted, deleted);
    (void)doc.Sections.UniNum();
    doc.CloseShem();
    return 0;
}
