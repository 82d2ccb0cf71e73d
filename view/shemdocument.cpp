#include "view/shemdocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/notice.h"
#include "platform/paths.h"
#include "scheme/geometry.h"

namespace view {

ShemDocument::ShemDocument() {
    m_quickLinks.Init();
}

ShemDocument::~ShemDocument() {
    // Blocks must not see this table any more once it is gone.
    if (scheme::DC().Fragments == &m_fragments) scheme::DC().Fragments = nullptr;
}

void ShemDocument::SetShemFileName(const std::string& name) {
    if (m_opened) {
        platform::ShowNotice(msg::kNameWhileOpened);
        return;
    }
    m_fileName = name;
}

const LoadResult& ShemDocument::SetOpened(bool value) {
    if (value == m_opened) return m_lastLoad;
    if (value) {
        m_opened = LoadShem();
    } else {
        CloseShem();
        m_opened = false;
    }
    return m_lastLoad;
}

void ShemDocument::report(LoadStep step, std::string message, std::string file, std::string cause,
                          std::optional<size_t> offset) {
    LoadProblem p{step, std::move(message), std::move(file), std::move(cause), offset};
    if (!p.message.empty()) platform::ShowError(p.message, p.detail());
    m_lastLoad.problems.push_back(std::move(p));
}

namespace {

// Where in the bytes a stream stopped, when it was reading them (not when its file failed).
std::optional<size_t> stoppedAt(const std::exception& e, const scheme::TShemFileObjStream& s) {
    if (dynamic_cast<const stream::EFileError*>(&e)) return std::nullopt;
    return s.position();
}

}  // namespace

ShemDocument::ShortFile::ShortFile(size_t bytes)
    : stream::EFileError("Read beyond end of file"), size(bytes) {}

const LoadResult& ShemDocument::openBytes(std::vector<uint8_t> bytes) {
    if (m_opened) return m_lastLoad;
    m_lastLoad = {};
    if (scheme::DC().CurDC) PrepareDraw(*scheme::DC().CurDC);
    std::array<uint8_t, 28> block{};
    if (bytes.size() < 16 + block.size()) {
        report(LoadStep::Unreadable, {}, m_fileName, "Read beyond end of file", bytes.size());
        return m_lastLoad;
    }
    std::copy(bytes.begin() + 16, bytes.begin() + 16 + block.size(), block.begin());
    if (!isShemBlock(block)) {
        report(LoadStep::UnknownFormat, msg::kUnknownFormat, m_fileName, "not a scheme file");
    } else {
        scheme::TShemFileObjStream s(m_fileName, m_programDir);
        s.setBytes(std::move(bytes));
        m_opened = readShem(s, m_fileName);
    }
    m_lastLoad.opened = m_opened;
    return m_lastLoad;
}

bool ShemDocument::CheckShemFile(const std::string& fileName, std::array<uint8_t, 28>& block) {
    // Read access is enough for a viewer: a read-only scheme (a CD, a protected share) opens too.
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) throw stream::EFileError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    uint8_t head[16 + 28];
    const size_t n = std::fread(head, 1, sizeof head, f);
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (failed) throw stream::EFileError("Cannot read file \"" + fileName + "\". " + std::strerror(error));
    if (n != sizeof head) throw ShortFile(n);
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
    m_lastLoad = {};
    const std::string path = platform::resolvePath(m_fileName);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (path.empty() || ec || !std::filesystem::is_regular_file(status)) {
        // Nothing is shown: whoever asked for the file decides whether its absence matters.
        std::string cause = ec && ec != std::errc::no_such_file_or_directory ? ec.message()
                            : std::filesystem::exists(status)                ? "not a regular file"
                                                                             : std::strerror(ENOENT);
        report(LoadStep::Missing, {}, path.empty() ? m_fileName : path, std::move(cause));
        return false;
    }
    if (scheme::DC().CurDC) PrepareDraw(*scheme::DC().CurDC);
    std::array<uint8_t, 28> block{};
    try {
        if (!CheckShemFile(path, block)) {
            report(LoadStep::UnknownFormat, msg::kUnknownFormat, path, "not a scheme file");
            return false;
        }
    } catch (const ShortFile& e) {
        report(LoadStep::Unreadable, {}, path, e.what(), e.size);
        return false;
    } catch (const std::exception& e) {
        report(LoadStep::Unreadable, {}, path, e.what());
        return false;
    }
    scheme::TShemFileObjStream s(path, m_programDir);
    m_lastLoad.opened = readShem(s, path);
    return m_lastLoad.opened;
}

bool ShemDocument::readShem(scheme::TShemFileObjStream& s, const std::string& path) {
    try {
        s.OpenRead();
    } catch (const std::exception& e) {
        report(LoadStep::Stream, {}, path, e.what(), stoppedAt(e, s));
        return false;
    }
    bool result = true;
    m_header = s.Header;
    m_headerStrings = s.Strings;
    m_lastLoad.headerRead = true;
    if (!m_fragLibOverride.empty())
        m_fragLibPath = m_fragLibOverride;
    else if (const std::string name = scheme::fileNamePart(s.FragLibName()); !name.empty())
        // A scheme stored without a library name (read back as the bare program folder) names
        // no library, wherever it lies: the path stays as it was.
        m_fragLibPath = platform::directoryOf(path) + name;

    if (!m_fragLibPath.empty()) {
        std::string why;
        if (!blocks::LoadFragmentLibrary(m_fragLibPath, m_fragments, &why)) {
            // The library has shown its own message (or asked for another file).
            m_lastLoad.problems.push_back({LoadStep::Library, {}, m_fragLibPath, why, std::nullopt});
            result = false;
        }
    }
    if (result) {
        platform::Dc* dc = scheme::DC().CurDC;
        if (dc) PrepareDraw(*dc);
        // Texts of blocks are measured while they load; measure them in the font they are
        // painted in, so that their bounds cover what is drawn.
        const platform::LogFont oldFont = dc ? dc->selectFont(scheme::DC().SchemeFont) : platform::LogFont{};
        m_objects.DeleteAll();
        const blocks::FragmentBoundsScope sameBounds;
        bool objectsRead = false;
        try {
            m_objects.Items = std::move(s.ReadObjectAs<scheme::TShemList>()->Items);
            m_objects.invalidateIndex();
            if (m_states)
                blocks::ApplyEquipmentStates(m_objects, m_states.get(), blocks::SchemeKindLetter(m_fileName));
            objectsRead = true;
        } catch (const std::exception& e) {
            m_objects.DeleteAll();
            report(LoadStep::Objects, msg::kSchemeNotLoaded, path, e.what(), stoppedAt(e, s));
        }
        if (objectsRead) {
            try {
                m_sections.Items = std::move(s.ReadObjectAs<scheme::TPartList>()->Items);
            } catch (const std::exception& e) {
                m_sections.DeleteAll();
                report(LoadStep::Sections, msg::kSectionsNotLoaded, path, e.what(), stoppedAt(e, s));
            }
            try {
                m_quickLinks.TAQuickPoint = s.ReadObjectAs<scheme::TQuickPoint>()->TAQuickPoint;
            } catch (const std::exception& e) {
                m_quickLinks.Init();
                report(LoadStep::QuickLinks, msg::kQuickLinksNotLoaded, path, e.what(), stoppedAt(e, s));
            }
        }
        // The index is built while the fragments and the scheme font are current.
        m_objects.buildIndex();
        if (dc) dc->selectFont(oldFont);
    }
    try {
        s.Close();
    } catch (const std::exception&) {
        // A stream opened for reading has nothing to flush: what was read stands.
    }
    return result;
}

void ShemDocument::CloseShem() {
    m_objects.DeleteAll();
    m_sections.DeleteAll();
    blocks::ClearFragments(m_fragments);
}

namespace {

// What objects that change the mapping while they draw put back: the view being painted.
class ViewMapping : public scheme::MappingSource {
public:
    explicit ViewMapping(const Viewport& view) : m_view(view) {}
    void SetMapping(platform::Dc& dc, bool scale, bool origin) const override {
        m_view.applyTo(dc, scale, origin);
    }

private:
    const Viewport& m_view;
};

}  // namespace

void ShemDocument::PrepareDraw(platform::Dc& dc) const {
    auto& c = scheme::DC();
    c.CurDC = &dc;
    c.Fragments = &m_fragments;
}

void ShemDocument::repaintArea(const Viewport& view, const Rect& update, Rect& area, int64_t& charReach) {
    const Rect strip = view.toScheme(update);
    const auto& c = scheme::DC();
    const int64_t pixel = (100 + view.zoom - 1) / view.zoom;  // scheme units, rounded up
    const int64_t margin = kRepaintMargin * pixel + 2 + std::abs(c.ExtraLineWidth) + std::abs(c.ExtraFragmentWidth);
    area = scheme::GrownBox({strip.left, strip.top}, {strip.right, strip.bottom}, margin);
    // A character may come out a pixel and a unit wider than it was measured.
    charReach = pixel + 1;
}

void ShemDocument::paint(platform::Dc& dc, const Viewport& view, std::optional<Rect> strip) const {
    if (!m_opened) return;
    dc.setTransparentText(true);
    // Every member of the drawing context the objects read is set here and put back afterwards:
    // a print run in progress (its pages drawn between the events that bring this paint) sets
    // other values.
    const scheme::DrawScope scope;
    const ViewMapping mapping(view);
    auto& c = scheme::DC();
    c.CurDC = &dc;
    c.Fragments = &m_fragments;
    c.CurPanel = &mapping;
    c.Printing = false;
    view.applyTo(dc, true, true);
    c.ViewRect = view.visible();
    const platform::LogFont oldFont = dc.selectFont(c.SchemeFont);
    // Drawing leaves the objects as they were, but for what a block sets again at every drawing
    // (a reference block's kind colour): the list is painted as it stands.
    auto& objects = const_cast<scheme::TShemList&>(m_objects);
    if (strip) {
        Rect area;
        int64_t charReach = 0;
        repaintArea(view, *strip, area, charReach);
        objects.PaintAll(area, charReach);
    } else {
        objects.PaintAll();
    }
    dc.selectFont(oldFont);
}

}  // namespace view
