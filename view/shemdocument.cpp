#include "view/shemdocument.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/notice.h"
#include "platform/painterdc.h"
#include "platform/paths.h"
#include "scheme/geometry.h"

namespace view {

ShemDocument::ShemDocument() { QuickLinks.Init(); }

ShemDocument::~ShemDocument() {
    // Blocks must not see this table any more once it is gone.
    if (scheme::DC().Fragments == &Fragments) scheme::DC().Fragments = nullptr;
    if (scheme::DC().CurPanel == this) scheme::DC().CurPanel = nullptr;
}

void ShemDocument::SetZoom(uint32_t value) {
    zoomAround(value, {m_view.width / 2, m_view.height / 2});
}

void ShemDocument::zoomAround(uint32_t value, Point c) {
    if (value == 0 || value > 10000) return;
    const Point s1 = m_view.toScheme(c);
    if (value != m_view.zoom) invalidated();
    m_view.zoom = static_cast<uint16_t>(value);
    const Point s2 = m_view.toScheme(c);
    SetShiftScreenX(m_view.shiftX - (s2.x - s1.x));
    SetShiftScreenY(m_view.shiftY - (s2.y - s1.y));
}

void ShemDocument::SetShiftScreenX(int32_t value) {
    if (value == m_view.shiftX) return;
    const int64_t dx = int64_t{m_view.zoom} * m_view.shiftX / 100 - int64_t{value} * m_view.zoom / 100;
    m_view.shiftX = value;
    scrolled(static_cast<int32_t>(dx), 0);
}

void ShemDocument::SetShiftScreenY(int32_t value) {
    if (value == m_view.shiftY) return;
    const int64_t dy = int64_t{m_view.zoom} * m_view.shiftY / 100 - int64_t{value} * m_view.zoom / 100;
    m_view.shiftY = value;
    scrolled(0, static_cast<int32_t>(dy));
}

void ShemDocument::centreOn(Point scheme) {
    const Point now = m_view.toScheme(Point{m_view.width / 2, m_view.height / 2});
    SetShiftScreenX(m_view.shiftX + (scheme.x - now.x));
    SetShiftScreenY(m_view.shiftY + (scheme.y - now.y));
}

void ShemDocument::fitTo(const Rect& area) {
    const Viewport fit = m_view.fitting(area);
    SetZoom(fit.zoom);
    SetShiftScreenX(fit.shiftX);
    SetShiftScreenY(fit.shiftY);
}

void ShemDocument::SetShemFileName(const std::string& name) {
    if (m_opened) {
        platform::ShowNotice(msg::kNameWhileOpened);
        return;
    }
    m_fileName = name;
}

void ShemDocument::SetOpened(bool value) {
    if (value == m_opened) return;
    if (value) {
        m_opened = LoadShem();
    } else {
        CloseShem();
        m_opened = false;
    }
    invalidated();
}

void ShemDocument::openBytes(std::vector<uint8_t> bytes) {
    if (m_opened) return;
    if (scheme::DC().CurDC) PrepareDraw(*scheme::DC().CurDC);
    std::array<uint8_t, 28> block{};
    if (bytes.size() < 16 + block.size()) throw stream::EFileError("Read beyond end of file");
    std::copy(bytes.begin() + 16, bytes.begin() + 16 + block.size(), block.begin());
    if (!isShemBlock(block)) {
        platform::ShowError(msg::kUnknownFormat);
    } else {
        scheme::TShemFileObjStream s(m_fileName, ProgramDir);
        s.setBytes(std::move(bytes));
        m_opened = readShem(s, m_fileName);
    }
    invalidated();
}

bool ShemDocument::CheckShemFile(const std::string& fileName, std::array<uint8_t, 28>& block) {
    // Read access is enough for a viewer: a read-only scheme (a CD, a protected share) opens too.
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) throw stream::EFileError("Cannot open file \"" + fileName + "\"");
    uint8_t head[16 + 28];
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n != sizeof head) throw stream::EFileError("Read beyond end of file");
    std::copy(head + 16, head + sizeof head, block.begin());
    return isShemBlock(block);
}

bool ShemDocument::isShemBlock(const std::array<uint8_t, 28>& block) {
    const int32_t format = static_cast<int32_t>(block[0] | (block[1] << 8) | (block[2] << 16) |
                                                (static_cast<uint32_t>(block[3]) << 24));
    const size_t len = std::min<size_t>(block[4], 23);
    const std::string sig(reinterpret_cast<const char*>(block.data() + 5), len);
    return format == scheme::kShemFormat && sig == scheme::kShemSignature;
}

bool ShemDocument::LoadShem() {
    const std::string path = platform::resolvePath(m_fileName);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    if (scheme::DC().CurDC) PrepareDraw(*scheme::DC().CurDC);
    std::array<uint8_t, 28> block{};
    if (!CheckShemFile(path, block)) {
        platform::ShowError(msg::kUnknownFormat);
        return false;
    }
    scheme::TShemFileObjStream s(path, ProgramDir);
    return readShem(s, path);
}

bool ShemDocument::readShem(scheme::TShemFileObjStream& s, const std::string& path) {
    s.OpenRead();
    bool result = true;
    Header = s.Header;
    HeaderStrings = s.Strings;
    if (!FragLibOverride.empty())
        FragLibPath = FragLibOverride;
    else if (const std::string name = scheme::fileNamePart(s.FragLibName()); !name.empty())
        // A scheme stored without a library name (read back as the bare program folder) names
        // no library, wherever it lies: the path stays as it was.
        FragLibPath = platform::directoryOf(path) + name;
    const int32_t headerZoom = s.Header.zoom();
    if (headerZoom <= 0 || headerZoom >= 65535)
        SetZoom(100);
    else
        SetZoom(static_cast<uint32_t>(headerZoom) & 0xFFFF);

    if (!FragLibPath.empty() && !blocks::LoadFragmentLibrary(FragLibPath, Fragments)) result = false;
    if (result) {
        platform::Dc* dc = scheme::DC().CurDC;
        if (dc) PrepareDraw(*dc);
        // Texts of blocks are measured while they load; measure them in the font they are
        // painted in, so that their bounds cover what is drawn.
        const platform::LogFont oldFont = dc ? dc->selectFont(scheme::DC().SchemeFont) : platform::LogFont{};
        Objects.DeleteAll();
        const blocks::FragmentBoundsScope sameBounds;
        bool objectsRead = false;
        try {
            Objects.Items = std::move(s.ReadObjectAs<scheme::TShemList>()->Items);
            Objects.invalidateIndex();
            if (m_states)
                blocks::ApplyEquipmentStates(Objects, m_states.get(), blocks::SchemeKindLetter(m_fileName));
            objectsRead = true;
        } catch (const std::exception&) {
            Objects.DeleteAll();
            platform::ShowError(msg::kSchemeNotLoaded);
        }
        if (objectsRead) {
            try {
                Sections.Items = std::move(s.ReadObjectAs<scheme::TPartList>()->Items);
            } catch (const std::exception&) {
                Sections.DeleteAll();
                platform::ShowError(msg::kSectionsNotLoaded);
            }
            try {
                QuickLinks.TAQuickPoint = s.ReadObjectAs<scheme::TQuickPoint>()->TAQuickPoint;
            } catch (const std::exception&) {
                QuickLinks.Init();
                platform::ShowError(msg::kQuickLinksNotLoaded);
            }
        }
        // The index is built while the fragments and the scheme font are current.
        Objects.buildIndex();
        if (dc) dc->selectFont(oldFont);
    }
    s.Close();
    return result;
}

void ShemDocument::CloseShem() {
    Objects.DeleteAll();
    Sections.DeleteAll();
    blocks::ClearFragments(Fragments);
}

void ShemDocument::SetMapping(platform::Dc& dc, bool scale, bool origin) const {
    platform::Mapping m = dc.mapping();
    if (scale) {
        m.windowExtX = m.windowExtY = 100;
        m.viewportExtX = m.viewportExtY = m_view.zoom;
    }
    if (origin) {
        m.windowOrgX = m_view.shiftX;
        m.windowOrgY = m_view.shiftY;
    }
    dc.setMapping(m);
}

void ShemDocument::ShemToScreen(Point* pts, int n) const {
    for (int i = 0; i < n; ++i) pts[i] = m_view.toScreen(pts[i]);
}

void ShemDocument::ScreenToShem(Point* pts, int n) const {
    for (int i = 0; i < n; ++i) pts[i] = m_view.toScheme(pts[i]);
}

void ShemDocument::PrepareDraw(platform::Dc& dc) {
    auto& c = scheme::DC();
    c.CurDC = &dc;
    c.Fragments = &Fragments;
    c.CurPanel = this;
    c.ViewRect = {0, 0, m_view.width, m_view.height};
}

void ShemDocument::repaintArea(const Rect& update, Rect& area, int64_t& charReach) const {
    const Rect strip = m_view.toScheme(update);
    const auto& c = scheme::DC();
    const int64_t pixel = (100 + m_view.zoom - 1) / m_view.zoom;  // scheme units, rounded up
    const int64_t margin = kRepaintMargin * pixel + 2 + std::abs(c.ExtraLineWidth) + std::abs(c.ExtraFragmentWidth);
    area = scheme::GrownBox({strip.left, strip.top}, {strip.right, strip.bottom}, margin);
    // A character may come out a pixel and a unit wider than it was measured.
    charReach = pixel + 1;
}

void ShemDocument::paint(platform::Dc& dc, std::optional<Rect> strip) {
    if (!m_opened) return;
    dc.setTransparentText(true);
    // Every member of the drawing context the objects read is set here and put back afterwards:
    // a print run in progress (its pages drawn between the events that bring this paint) sets
    // other values.
    const scheme::DrawScope scope;
    PrepareDraw(dc);
    scheme::DC().Printing = false;
    SetMapping(dc, true, true);
    scheme::DC().ViewRect = m_view.visible();
    const platform::LogFont oldFont = dc.selectFont(scheme::DC().SchemeFont);
    if (strip) {
        Rect area;
        int64_t charReach = 0;
        repaintArea(*strip, area, charReach);
        Objects.PaintAll(area, charReach);
    } else {
        Objects.PaintAll();
    }
    dc.selectFont(oldFont);
}

void ShemDocument::paintView(platform::Dc& dc, const Viewport& view) {
    const Viewport own = m_view;
    m_view = view;
    try {
        paint(dc);
    } catch (...) {
        m_view = own;
        throw;
    }
    m_view = own;
}

void ShemDocument::paintArea(QPainter& painter, const QRect& r, const QColor& background, QImage& frame) {
    if (!m_opened) return;
    const QSize client(m_view.width, m_view.height);
    if (frame.size() != client || frame.format() != QImage::Format_ARGB32_Premultiplied)
        frame = QImage(client, QImage::Format_ARGB32_Premultiplied);
    const QRect area = r.intersected(frame.rect());
    if (area.isEmpty()) return;
    // Objects draw unclipped on a client-sized picture, as on the panel itself: a clip, or the
    // edge of a smaller picture, would cut lines where one painting does not, and a dashed line
    // cut elsewhere starts its pattern elsewhere. Only the area is shown.
    {
        QPainter p(&frame);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, background);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        Overlay.paintUnder(p, Objects, m_view, area);
        {
            platform::PainterDc dc(&p);
            if (area == frame.rect())
                paint(dc);
            else
                paint(dc, platform::fromQRect(area));
        }
        Overlay.paintOver(p, m_view);
    }
    painter.drawImage(area.topLeft(), frame, area);
}

}  // namespace view
