/*
 * Implements the free builder functions, which create scheme objects and fragment elements with
 * the given fields and leave every other field at its default. Each returns a unique_ptr for the
 * caller to own or to hand to SchemeBuilder::add. Arc and curve compute their bounds at once;
 * line, rect and text do not. SchemeBuilder::bytes serialises the header, strings, objects,
 * sections and quick links through a TShemFileObjStream opened with empty names, and write and
 * writeFragmentLibrary hand finished bytes to platform::writeFileWhole.
 */
#include "blocks/schemebuilder.h"

#include <string_view>

#include "platform/safefile.h"

namespace blocks::build {

namespace {

// Views the byte vector as chars without copying it, so one write call receives the whole content.
void writeWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    platform::writeFileWhole(path,
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::unique_ptr<scheme::TShemLine> line(Point a, Point b, ColorRef color, uint16_t width, int32_t section,
                                        uint8_t style) {
    auto l = std::make_unique<scheme::TShemLine>();
    l->P1 = a;
    l->P2 = b;
    l->Color = color;
    l->PenWidth = width;
    l->Section = section;
    l->PenStyle = style;
    return l;
}

std::unique_ptr<scheme::TShemRect> rect(Point a, Point b, uint8_t brush, ColorRef color, int32_t width,
                                        uint8_t style) {
    auto r = std::make_unique<scheme::TShemRect>();
    r->P1 = a;
    r->P2 = b;
    r->Color = color;
    r->BrushStyle = brush;
    r->PenWidth = width;
    r->PenStyle = style;
    return r;
}

std::unique_ptr<scheme::TShemArc> arc(Point a, Point b, double start, double end, ColorRef color,
                                      int32_t width, uint8_t brush) {
    auto r = std::make_unique<scheme::TShemArc>();
    r->P1 = a;
    r->P2 = b;
    r->StartAngle = start;
    r->EndAngle = end;
    r->Color = color;
    r->PenWidth = width;
    r->BrushStyle = brush;
    // Called only after the box and both angles are set; calling it earlier would compute the
    // bounds from the default fields.
    r->CalcBounds();
    return r;
}

std::unique_ptr<scheme::TShemBern> curve(std::vector<scheme::TBPItem> points, ColorRef color, int32_t width) {
    auto c = std::make_unique<scheme::TShemBern>();
    c->ControlPoints = std::move(points);
    c->Color = color;
    c->PenWidth = width;
    // The bounds are taken after the control points have been moved in, for the same reason as in
    // arc.
    c->CalcBounds();
    return c;
}

std::unique_ptr<scheme::TShemText> text(std::string cp1251, Point at, ColorRef color,
                                        const TextStyle& style) {
    auto t = std::make_unique<scheme::TShemText>();
    t->Text = std::move(cp1251);
    t->X = at.x;
    t->Y = at.y;
    t->Color = color;
    t->Align = style.align;
    t->Font.height = style.height;
    t->Font.weight = style.weight;
    t->Font.escapement = style.escapement;
    t->Font.charSet = style.charSet;
    t->Font.setFace(style.face);
    return t;
}

std::unique_ptr<TFragment> fragment(int16_t kind, Point link, Point mark) {
    auto f = std::make_unique<TFragment>();
    f->Kind = kind;
    f->LinkPoint = link;
    f->MarkPoint = mark;
    return f;
}

std::unique_ptr<TLine> elementLine(Point a, Point b, int32_t width, int32_t style) {
    auto e = std::make_unique<TLine>();
    e->P1 = a;
    e->P2 = b;
    e->PenWidth = width;
    e->PenStyle = style;
    return e;
}

std::unique_ptr<TArc> elementArc(Point a, Point b, int16_t half, int32_t width) {
    auto e = std::make_unique<TArc>();
    e->P1 = a;
    e->P2 = b;
    e->Half = half;
    e->PenWidth = width;
    return e;
}

std::unique_ptr<TText> elementText(Point pos, std::string cp1251) {
    auto e = std::make_unique<TText>();
    e->Pos = pos;
    e->Text = std::move(cp1251);
    return e;
}

std::unique_ptr<TFragment> lineFragment(std::initializer_list<std::pair<Point, Point>> lines, Point link,
                                        Point mark) {
    // Always kind 1; each point pair becomes a line element with width 1 and style 0, in the order
    // the pairs are listed.
    auto f = fragment(1, link, mark);
    for (const auto& [a, b] : lines) f->Elements.List.push_back(elementLine(a, b));
    return f;
}

void writeFragmentLibrary(const std::string& path,
                          const std::vector<std::pair<int, const TFragment*>>& fragments) {
    writeWhole(path, fragmentLibraryBytes(fragments));
}

std::vector<uint8_t> SchemeBuilder::bytes() const {
    scheme::TShemFileObjStream s("", "");
    // Header and strings go onto the stream before OpenWrite, and the three lists are written
    // after it in a fixed order: objects, then sections, then quick links.
    s.Header = Header;
    s.Strings = Strings;
    s.OpenWrite();
    s.WriteObject(&Objects);
    s.WriteObject(&Sections);
    s.WriteObject(&QuickLinks);
    // The bytes are taken only after Close.
    s.Close();
    return s.bytes();
}

void SchemeBuilder::write(const std::string& path) const {
    writeWhole(path, bytes());
}

}  // namespace blocks::build
