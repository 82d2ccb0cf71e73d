#pragma once
// Scheme files and fragment libraries of our own making: the demo installation, the sample scheme,
// the benchmarks' generated schemes and the tests' fixtures are all written here, through the same
// stream classes that read the editor's files back. Texts are given in the files' own code page
// (Windows-1251); platform::utf8ToCp1251 converts.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "blocks/kinds.h"
#include "scheme/curves.h"
#include "scheme/shemfile.h"

namespace blocks::build {

using platform::ColorRef;
using platform::Point;

// ----- scheme objects: the fields given, everything else at its default --------------------------

std::unique_ptr<scheme::TShemLine> line(Point a, Point b, ColorRef color = 0xFFFFFF, uint16_t width = 1,
                                        int32_t section = 0, uint8_t style = 0);
/// The brush before the colour, as the tests have always given them.
std::unique_ptr<scheme::TShemRect> rect(Point a, Point b, uint8_t brush = 1, ColorRef color = 0xFFFFFF,
                                        int32_t width = 0, uint8_t style = 0);
/// An arc of the box a-b from angle start to end (radians, counter-clockwise).
std::unique_ptr<scheme::TShemArc> arc(Point a, Point b, double start, double end, ColorRef color = 0xFFFFFF,
                                      int32_t width = 1, uint8_t brush = 0);
/// A curve through its control points, its bounds computed.
std::unique_ptr<scheme::TShemBern> curve(std::vector<scheme::TBPItem> points, ColorRef color = 0xFFFFFF,
                                         int32_t width = 1);

struct TextStyle {
    int32_t height = -16;  ///< < 0 character height, > 0 cell height
    int32_t weight = 400;
    int32_t escapement = 0;  ///< tenths of a degree
    uint16_t align = 0;
    uint8_t charSet = 0;
    const char* face = "Arial";
};
std::unique_ptr<scheme::TShemText> text(std::string cp1251, Point at, ColorRef color, const TextStyle& style);

template <class T>
std::unique_ptr<T> block(int fragment, Point origin, ColorRef color = 0xFFFFFF, int rotation = 0) {
    auto b = std::make_unique<T>();
    b->FragmentNo = fragment;
    b->Origin = origin;
    b->Color = color;
    b->Rotation = rotation;
    return b;
}

/// A block of a device: its equipment code and number, and a label beside it.
template <class T>
std::unique_ptr<T> device(int fragment, Point origin, ColorRef color, int rotation, int32_t code,
                          int32_t number, std::string label = {}, Point labelPos = {}) {
    auto b = block<T>(fragment, origin, color, rotation);
    b->EqCode = code;
    b->EqNum = number;
    b->Label = std::move(label);
    b->LabelPos = labelPos;
    return b;
}

// ----- fragments --------------------------------------------------------------------------------

std::unique_ptr<TFragment> fragment(int16_t kind, Point link = {}, Point mark = {});
std::unique_ptr<TLine> elementLine(Point a, Point b, int32_t width = 1, int32_t style = 0);
/// A rectangle or circle element of the box a-b.
template <class T>
std::unique_ptr<T> elementBox(Point a, Point b, bool filled = false, int32_t width = 1) {
    auto e = std::make_unique<T>();
    e->P1 = a;
    e->P2 = b;
    e->Filled = filled;
    e->PenWidth = width;
    return e;
}
/// Half: which half of the box's ellipse is drawn.
std::unique_ptr<TArc> elementArc(Point a, Point b, int16_t half, int32_t width = 1);
std::unique_ptr<TText> elementText(Point pos, std::string cp1251);
/// A fragment (kind 1) of line elements given as point pairs.
std::unique_ptr<TFragment> lineFragment(std::initializer_list<std::pair<Point, Point>> lines, Point link = {},
                                        Point mark = {});

/// Writes a fragment library, the fragments under their numbers in the order given; whole or not at all.
void writeFragmentLibrary(const std::string& path,
                          const std::vector<std::pair<int, const TFragment*>>& fragments);

// ----- scheme files -----------------------------------------------------------------------------

/// A scheme file being put together: objects in drawing order, sections in the order given, the
/// header block, its five strings and the ten quick links, all public for whoever needs more.
class SchemeBuilder {
public:
    scheme::TShemHeader Header = scheme::TShemHeader::standard();
    std::array<std::string, 5> Strings{};  ///< author, fragment library, -, title, -
    scheme::TShemList Objects;
    scheme::TPartList Sections;
    scheme::TQuickPoint QuickLinks;

    /// The fragment library as the editor stores it, e.g. "C:\\SCHEMES\\FRAG.FRG".
    void setFragmentLibrary(std::string stored) { Strings[1] = std::move(stored); }

    template <class T>
    T& add(std::unique_ptr<T> object) {
        T& ref = *object;
        Objects.Items.push_back(std::move(object));
        Objects.invalidateIndex();
        return ref;
    }
    scheme::TShemLine& line(Point a, Point b, ColorRef color = 0xFFFFFF, uint16_t width = 1,
                            int32_t section = 0, uint8_t style = 0) {
        return add(build::line(a, b, color, width, section, style));
    }
    scheme::TShemRect& rect(Point a, Point b, uint8_t brush = 1, ColorRef color = 0xFFFFFF, int32_t width = 0,
                            uint8_t style = 0) {
        return add(build::rect(a, b, brush, color, width, style));
    }
    scheme::TShemArc& arc(Point a, Point b, double start, double end, ColorRef color = 0xFFFFFF,
                          int32_t width = 1, uint8_t brush = 0) {
        return add(build::arc(a, b, start, end, color, width, brush));
    }
    scheme::TShemBern& curve(std::vector<scheme::TBPItem> points, ColorRef color = 0xFFFFFF,
                             int32_t width = 1) {
        return add(build::curve(std::move(points), color, width));
    }
    scheme::TShemText& text(std::string cp1251, Point at, ColorRef color, const TextStyle& style) {
        return add(build::text(std::move(cp1251), at, color, style));
    }
    template <class T>
    T& block(int fragment, Point origin, ColorRef color = 0xFFFFFF, int rotation = 0) {
        return add(build::block<T>(fragment, origin, color, rotation));
    }
    template <class T>
    T& device(int fragment, Point origin, ColorRef color, int rotation, int32_t code, int32_t number,
              std::string label = {}, Point labelPos = {}) {
        return add(
            build::device<T>(fragment, origin, color, rotation, code, number, std::move(label), labelPos));
    }
    /// Appends a section; the reader wants them in ascending order of number.
    scheme::TPart& section(int32_t number, std::string name, int32_t data1 = 0, int32_t data2 = 0) {
        Sections.Items.push_back(std::make_unique<scheme::TPart>(number, data1, data2, std::move(name)));
        return *Sections.Items.back();
    }

    [[nodiscard]] std::vector<uint8_t> bytes() const;
    /// Writes the file whole or not at all (platform::WriteError).
    void write(const std::string& path) const;
};

}  // namespace blocks::build
