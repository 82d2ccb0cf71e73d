#pragma once
// A loaded scheme: its objects, sections and quick links, the fragments of its library and its
// header, read from a scheme file (or its bytes) with everything a failed load has to say. It
// holds no view: a front end keeps its own (view/shemview.h) and paints the document through the
// const entry paint(dc, viewport). The panel widget, the command-line tool, the browser view and
// the benchmarks share it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blocks/equipmentstate.h"
#include "blocks/fragment.h"
#include "scheme/shemfile.h"
#include "view/messages.h"
#include "view/viewport.h"

namespace view {

using platform::Point;
using platform::Rect;

/// The panel's background: RGB (0, 96, 96).
inline constexpr platform::ColorRef kPanelBackground = 0x606000;

/// The step of a load that could not be done.
enum class LoadStep {
    Missing,        ///< no scheme file by that name: the load says nothing
    Unreadable,     ///< the file cannot be opened or is too short for its signature
    UnknownFormat,  ///< not a scheme file
    Stream,         ///< the object stream or the header cannot be read
    Library,        ///< the fragment library cannot be had
    Objects,        ///< the object list is damaged: opened empty
    Sections,       ///< the section list is damaged: opened without sections
    QuickLinks,     ///< the quick links are damaged: opened with fresh ones
};

/// One thing a load could not do: the system's own message (empty where the load itself has none
/// to show: a missing file, an unreadable file, a broken stream), the file it concerns, why (the
/// reader's own error text), and where in the file's bytes the reading stopped when it is known.
struct LoadProblem {
    LoadStep step = LoadStep::Missing;
    std::string message;
    std::string file;
    std::string cause;
    std::optional<size_t> offset;

    /// The cause with the place it was met at.
    [[nodiscard]] std::string where() const {
        return offset ? cause + " (at byte " + std::to_string(*offset) + ")" : cause;
    }
    /// The file on its first line, the cause on the next: the detail of a message box.
    [[nodiscard]] std::string detail() const { return file + "\n" + where(); }
    /// The message, or the cause where the load has no message of its own.
    [[nodiscard]] const std::string& headline() const { return message.empty() ? cause : message; }
};

/// What a load did: whether the scheme is open, whether its header was read (so that a view can
/// take its zoom), and every problem met, in order. A load that left the scheme closed ends with
/// the problem that stopped it.
struct LoadResult {
    bool opened = false;
    bool headerRead = false;
    std::vector<LoadProblem> problems;

    [[nodiscard]] const LoadProblem* find(LoadStep step) const {
        for (const auto& p : problems)
            if (p.step == step) return &p;
        return nullptr;
    }
    /// The problem that kept the scheme closed; null when it opened, or when nothing was tried.
    [[nodiscard]] const LoadProblem* failure() const {
        return opened || problems.empty() ? nullptr : &problems.back();
    }
};

class ShemDocument {
public:
    ShemDocument();
    ~ShemDocument();
    ShemDocument(const ShemDocument&) = delete;
    ShemDocument& operator=(const ShemDocument&) = delete;

    /// The loaded scheme's lists: const for readers, the others for whoever marks or refreshes
    /// objects (highlighting, equipment states).
    [[nodiscard]] const scheme::TShemList& objects() const { return m_objects; }
    [[nodiscard]] scheme::TShemList& objects() { return m_objects; }
    [[nodiscard]] const scheme::TPartList& sections() const { return m_sections; }
    [[nodiscard]] scheme::TPartList& sections() { return m_sections; }
    [[nodiscard]] const scheme::TQuickPoint& quickLinks() const { return m_quickLinks; }
    [[nodiscard]] scheme::TQuickPoint& quickLinks() { return m_quickLinks; }
    [[nodiscard]] const blocks::FragmentTable& fragments() const { return m_fragments; }
    /// Header of the scheme loaded last, as stored (FragLibName rewritten under the program folder).
    [[nodiscard]] const scheme::TShemHeader& header() const { return m_header; }
    [[nodiscard]] const std::array<std::string, 5>& headerStrings() const { return m_headerStrings; }
    /// The library loaded last: the scheme's directory plus the file name the header names.
    [[nodiscard]] const std::string& fragLibPath() const { return m_fragLibPath; }

    /// Directory of the program, with its trailing separator; prefixes stored library names.
    void setProgramDir(std::string dir) { m_programDir = std::move(dir); }
    [[nodiscard]] const std::string& programDir() const { return m_programDir; }
    /// When set, the library to load instead of the one the scheme names.
    void setFragLibOverride(std::string path) { m_fragLibOverride = std::move(path); }

    [[nodiscard]] const std::string& ShemFileName() const { return m_fileName; }
    [[nodiscard]] bool Opened() const { return m_opened; }
    /// What the last load did and met; empty before the first.
    [[nodiscard]] const LoadResult& lastLoad() const { return m_lastLoad; }

    /// The equipment states every load gives the scheme's blocks, keyed by the kind letter of the
    /// scheme's own file. Null leaves the blocks with what their own Load looked up.
    void setStates(std::shared_ptr<const blocks::StateMap> states) { m_states = std::move(states); }
    [[nodiscard]] const std::shared_ptr<const blocks::StateMap>& states() const { return m_states; }

    /// Refused (with its message) while a scheme is open.
    void SetShemFileName(const std::string& name);
    /// Loads or closes. A load never throws for what it finds in the file: what kept the scheme
    /// closed, and the lists it could not read, are in the result (and in lastLoad()). The messages
    /// the load shows itself (a foreign format, damaged lists, the library's) carry the file and the
    /// cause as their detail.
    const LoadResult& SetOpened(bool value);
    /// SetOpened(true) for a scheme file's bytes held in memory (ShemFileName names it in
    /// messages and paths); nothing happens while a scheme is open.
    const LoadResult& openBytes(std::vector<uint8_t> bytes);

    bool LoadShem();
    void CloseShem();
    /// The 28 bytes after the signature block: format number 401 and "MainShem 06/97". Throws
    /// stream::EFileError, naming the file and the cause, when it cannot be read so far.
    static bool CheckShemFile(const std::string& fileName, std::array<uint8_t, 28>& block);
    /// What CheckShemFile throws for a file that ends before its 44th byte: how long it is.
    struct ShortFile : stream::EFileError {
        explicit ShortFile(size_t bytes);
        size_t size;
    };
    static bool isShemBlock(const std::array<uint8_t, 28>& block);

    /// Makes this document's fragments, and dc, those of the drawing context (what loading,
    /// tracing and printing draw and measure with).
    void PrepareDraw(platform::Dc& dc) const;
    /// Paints the scheme on dc as seen through `view` (its zoom, shifts and client size); with a
    /// strip (a pixel rectangle of the client area that scrolling uncovered, which the caller
    /// clips dc to), the same objects draw as in a whole repaint, except those that cannot reach
    /// the strip. The whole drawing context is set for it and put back afterwards. Every front end
    /// (the panel, an export, the browser view) paints through this entry.
    void paint(platform::Dc& dc, const Viewport& view, std::optional<Rect> strip = std::nullopt) const;
    /// Pixels of room around a repainted rectangle for the rounding of pens and text cells.
    static constexpr int32_t kRepaintMargin = 4;

private:
    /// The load from the opening of the stream on: header, fragment library, objects, sections
    /// and quick links. The stream reads the file `path`, or the bytes given to it with setBytes;
    /// the signature block has been checked.
    bool readShem(scheme::TShemFileObjStream& s, const std::string& path);
    /// Records the problem, and shows it when the load has a message of its own.
    void report(LoadStep step, std::string message, std::string file, std::string cause,
                std::optional<size_t> offset = std::nullopt);
    /// The scheme area that a repaint of the pixel rectangle must draw into, and how far a text
    /// may reach past its measure per character.
    static void repaintArea(const Viewport& view, const Rect& update, Rect& area, int64_t& charReach);

    blocks::FragmentTable m_fragments;
    scheme::TShemList m_objects;
    scheme::TPartList m_sections;
    scheme::TQuickPoint m_quickLinks;
    std::string m_programDir;
    std::string m_fragLibPath;
    std::string m_fragLibOverride;
    scheme::TShemHeader m_header;
    std::array<std::string, 5> m_headerStrings;
    std::string m_fileName;
    std::shared_ptr<const blocks::StateMap> m_states;
    bool m_opened = false;
    LoadResult m_lastLoad;
};

}  // namespace view
