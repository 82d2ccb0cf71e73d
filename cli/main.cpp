// skorna-cli: scheme files and tables without windows, for administrators, batch work and tests.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/npostates.h"
#include "blocks/kinds.h"
#include "db/session.h"
#include "db/table.h"
#include "cli/cmd_table.h"
#include "cli/json.h"
#include "cli/objectjson.h"
#include "cli/check.h"
#include "cli/demo.h"
#include "cli/sample.h"
#include "platform/codec.h"
#include "platform/notice.h"
#include "platform/painterdc.h"
#include "platform/paths.h"
#include "view/printlayout.h"
#include "view/shemdocument.h"

namespace {

constexpr const char* kUsage = R"(Usage: skorna-cli COMMAND [ARGS] [OPTIONS]

Reads scheme files, fragment libraries and tables of a Skorna installation.
JSON goes to standard output (UTF-8); on failure the message goes to standard
error and the exit status is 1.

Commands:
  dump SCHEME.shm         the scheme as the viewer loads it: header, objects,
                          sections, quick links and the messages shown on loading
  fragments LIB           the fragments of a fragment library
  hit SCHEME.shm X Y      index of the object under the scheme point, or -1
  connected SCHEME.shm I  objects electrically connected to object I
  render SCHEME.shm -o OUT.png|OUT.svg|OUT.pdf
                          draws the scheme as the viewer shows it
  print SCHEME.shm -o OUT.pdf
                          prints the scheme on the page grid of the print dialog,
                          every page onto an A4 page at 600 dpi; lists the pages
  table FILE.DB           the rows of a Paradox table
  sample DIR              writes a small sample scheme (ss001.shm) and its library
  demo DIR [--force]      writes a complete demo installation for `skorna --dir DIR`
  check DIR               validates an installation: one line per problem, then a
                          summary; exit status 1 when anything is wrong

Options:
  --fragments LIB         use this fragment library instead of the scheme's own
  --dir DIR               program directory (default: the directory of skorna-cli)
  --zoom PERCENT          render at this zoom (1..10000); default: fit --size
  --shift X Y             scheme point at the top-left corner (with --zoom)
  --size WxH              picture size in pixels (default 1600x1000)
  --states NPO.DB         device states from this table (dump, hit, connected, render)
  --password P            table password
  --color                 print in colour (print: default black)
  --auto-plan             print: leave out the pages on which nothing is drawn
  -h, --help              show this help
)";

struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> named;
    [[nodiscard]] bool has(const std::string& k) const { return named.count(k) != 0; }
    [[nodiscard]] std::string get(const std::string& k, const std::string& def = {}) const {
        const auto it = named.find(k);
        return it == named.end() || it->second.empty() ? def : it->second.front();
    }
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Options parse(int argc, char** argv, int from) {
    static const std::map<std::string, int> kArity = {{"--fragments", 1}, {"--dir", 1},  {"--zoom", 1},
                                                      {"--shift", 2},     {"--size", 1}, {"-o", 1},
                                                      {"--states", 1},    {"--filter", 1}, {"--password", 1},
                                                      {"--color", 0},     {"--auto-plan", 0}, {"--force", 0}};
    Options o;
    for (int i = from; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            o.named["--help"];
            continue;
        }
        const auto it = kArity.find(a);
        if (it == kArity.end()) {
            if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) throw UsageError("unknown option " + a);
            o.positional.push_back(a);
            continue;
        }
        auto& vals = o.named[a];
        vals.clear();
        for (int k = 0; k < it->second; ++k) {
            if (i + 1 >= argc) throw UsageError(a + " needs a value");
            vals.push_back(argv[++i]);
        }
    }
    return o;
}

int32_t toInt(const std::string& s, const char* what) {
    try {
        size_t used = 0;
        const long long v = std::stoll(s, &used);
        if (used != s.size() || v < INT32_MIN || v > INT32_MAX) throw std::out_of_range(s);
        return static_cast<int32_t>(v);
    } catch (const std::logic_error&) {
        throw UsageError(std::string("not a number for ") + what + ": " + s);
    }
}

std::string programDir(const Options& o) {
    std::string d = o.has("--dir") ? o.get("--dir") : QCoreApplication::applicationDirPath().toStdString();
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}

// Messages shown while loading, in order; questions are answered with Cancel.
class WarningSink : public platform::NoticeSink {
public:
    void show(platform::NoticeKind, const std::string& text) override { warnings.push_back(text); }
    bool confirm(const std::string& text) override {
        warnings.push_back(text);
        return false;
    }
    std::optional<std::string> askText(const std::string& caption, const std::string&,
                                       const std::string& preset) override {
        warnings.push_back(caption + preset);
        return std::nullopt;
    }
    std::vector<std::string> warnings;
};

// A device context to measure texts on while a scheme loads.
class MeasureSurface {
public:
    MeasureSurface() : m_image(1, 1, QImage::Format_ARGB32_Premultiplied), m_painter(&m_image), m_dc(&m_painter) {}
    platform::Dc& dc() { return m_dc; }

private:
    QImage m_image;
    QPainter m_painter;
    platform::PainterDc m_dc;
};

// With --states NPO.DB, manual and remote-controlled devices take their states from that table
// while the scheme loads; without it every state is undetermined.
class StatesFromTable {
public:
    explicit StatesFromTable(const Options& o) {
        if (!o.has("--states")) return;
        const std::string path = platform::resolvePath(o.get("--states"));
        if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("Cannot open table \"" + path + "\"");
        const std::filesystem::path p(path);
        m_session = std::make_unique<db::Session>(std::string());
        if (o.has("--password")) m_session->addPassword(o.get("--password"));
        m_session->addStandardAlias("states", p.parent_path().string(), "Paradox");
        m_table = std::make_unique<db::Table>(*m_session, "states", p.filename().string());
        m_table->open();
        m_source = std::make_unique<app::NpoStateSource>(*m_table);
        blocks::setEquipmentStates(m_source.get());
    }
    ~StatesFromTable() {
        if (m_source) blocks::setEquipmentStates(nullptr);
    }
    StatesFromTable(const StatesFromTable&) = delete;
    StatesFromTable& operator=(const StatesFromTable&) = delete;

private:
    std::unique_ptr<db::Session> m_session;
    std::unique_ptr<db::Table> m_table;
    std::unique_ptr<app::NpoStateSource> m_source;
};

// Loads a scheme as the panel does; false with the message to report when the panel would stay closed.
bool loadScheme(const Options& o, view::ShemDocument& doc, WarningSink& sink, std::string& failure) {
    if (o.positional.empty()) throw UsageError("a scheme file is needed");
    doc.ProgramDir = programDir(o);
    doc.FragLibOverride = o.get("--fragments");
    const std::string path = platform::resolvePath(o.positional[0]);
    if (!std::filesystem::is_regular_file(path)) {
        failure = "Файл схемы не найден: " + o.positional[0];
        return false;
    }
    blocks::CurrentSchemePath() = path;
    StatesFromTable states(o);
    doc.SetShemFileName(path);
    doc.SetOpened(true);
    if (doc.Opened()) return true;
    failure = sink.warnings.empty() ? "Схема не может быть загружена" : sink.warnings.back();
    return false;
}

void writeHeader(cli::Json& j, const view::ShemDocument& doc) {
    j.key("header").beginObject();
    j.field("format", doc.Header.format());
    j.field("signature", platform::cp1251ToUtf8(doc.Header.signature()));
    j.field("zoom", doc.Header.zoom());
    j.key("strings").beginArray();
    for (const auto& s : doc.HeaderStrings) j.value(platform::cp1251ToUtf8(s));
    j.endArray();
    j.field("FragLibName", platform::cp1251ToUtf8(doc.HeaderStrings[1]));
    j.endObject();
}

int cmdDump(const Options& o, std::string& out, std::string& failure) {
    WarningSink sink;
    platform::NoticeSinkScope scope(sink);
    MeasureSurface surface;
    scheme::DrawScope drawScope;
    scheme::DC().CurDC = &surface.dc();
    view::ShemDocument doc;
    if (!loadScheme(o, doc, sink, failure)) return 1;
    cli::Json j;
    j.beginObject();
    writeHeader(j, doc);
    j.key("objects").beginArray();
    for (const auto& obj : doc.Objects.Items) cli::writeObject(j, *obj);
    j.endArray();
    j.key("sections").beginArray();
    for (const auto& p : doc.Sections.Items) {
        j.beginObject().field("Flags", p->Flags).field("Number", p->Number).field("Data1", p->Data1);
        j.field("Data2", p->Data2).field("Name", platform::cp1251ToUtf8(p->Name)).endObject();
    }
    j.endArray();
    j.key("quickLinks").beginArray();
    for (const auto& q : doc.QuickLinks.TAQuickPoint)
        j.beginObject().field("Flag", q.Flag).field("Pos", q.Pos).field("Name", platform::cp1251ToUtf8(q.Name)).endObject();
    j.endArray();
    j.key("warnings").beginArray();
    for (const auto& w : sink.warnings) j.value(w);
    j.endArray();
    j.endObject();
    out = j.str();
    return 0;
}

int cmdFragments(const Options& o, std::string& out, std::string&) {
    if (o.positional.empty()) throw UsageError("a fragment library is needed");
    MeasureSurface surface;
    scheme::DrawScope drawScope;
    scheme::DC().CurDC = &surface.dc();
    blocks::FragmentTable table;
    stream::TacFileObjStream s(platform::resolvePath(o.positional[0]));
    s.OpenRead();
    blocks::ReadFragmentLibrary(s, table);
    s.Close();
    cli::Json j;
    j.beginObject().key("fragments").beginArray();
    for (int n = 1; n <= blocks::kFragmentSlots; ++n)
        if (const auto* f = table.get(n)) cli::writeFragment(j, n, *f);
    j.endArray().endObject();
    out = j.str();
    return 0;
}

int cmdHit(const Options& o, std::string& out, std::string& failure) {
    if (o.positional.size() != 3) throw UsageError("hit needs SCHEME.shm X Y");
    WarningSink sink;
    platform::NoticeSinkScope scope(sink);
    MeasureSurface surface;
    scheme::DrawScope drawScope;
    scheme::DC().CurDC = &surface.dc();
    view::ShemDocument doc;
    const platform::Point p{toInt(o.positional[1], "X"), toInt(o.positional[2], "Y")};
    if (!loadScheme(o, doc, sink, failure)) return 1;
    cli::Json j;
    j.beginObject().field("index", doc.Objects.IndexAt(p)).endObject();
    out = j.str();
    return 0;
}

int cmdConnected(const Options& o, std::string& out, std::string& failure) {
    if (o.positional.size() != 2) throw UsageError("connected needs SCHEME.shm INDEX");
    WarningSink sink;
    platform::NoticeSinkScope scope(sink);
    MeasureSurface surface;
    scheme::DrawScope drawScope;
    scheme::DC().CurDC = &surface.dc();
    view::ShemDocument doc;
    const int32_t index = toInt(o.positional[1], "INDEX");
    if (!loadScheme(o, doc, sink, failure)) return 1;
    if (index < 0 || index >= doc.Objects.count()) {
        failure = "Object index " + std::to_string(index) + " is outside the scheme (" +
                  std::to_string(doc.Objects.count()) + " objects)";
        return 1;
    }
    for (const auto& obj : doc.Objects.Items)
        obj->SetFlag(scheme::sfHighlighted | scheme::sfEnd1 | scheme::sfEnd2, false);
    doc.Objects.HighlightConnected(*doc.Objects.Items[static_cast<size_t>(index)]);
    cli::Json j;
    j.beginObject().key("highlighted").beginArray();
    for (int i = 0; i < doc.Objects.count(); ++i)
        if (doc.Objects.Items[static_cast<size_t>(i)]->HasFlag(scheme::sfHighlighted)) j.value(i);
    j.endArray().key("flags").beginArray();
    for (const auto& obj : doc.Objects.Items) j.value(obj->flags);
    j.endArray().endObject();
    out = j.str();
    return 0;
}

int cmdSample(const Options& o, std::string&, std::string&) {
    if (o.positional.size() != 1) throw UsageError("sample needs DIR");
    cli::writeSample(o.positional[0]);
    return 0;
}

int cmdDemo(const Options& o, std::string&, std::string&) {
    if (o.positional.size() != 1) throw UsageError("demo needs DIR");
    cli::writeDemoInstallation(o.positional[0], o.has("--force"));
    return 0;
}

int cmdCheck(const Options& o, std::string& out, std::string& failure) {
    if (o.positional.size() != 1) throw UsageError("check needs DIR");
    std::string summary;
    const auto problems = cli::checkInstallation(o.positional[0], summary);
    for (const auto& p : problems) out += "problem: " + p + "\n";
    if (problems.empty()) {
        out += "ok: " + summary;
        return 0;
    }
    std::fputs(out.c_str(), stdout);
    failure = std::to_string(problems.size()) + " problem(s) found; " + summary;
    out.clear();
    return 1;
}

int cmdRender(const Options& o, std::string&, std::string& failure) {
    const std::string outPath = o.get("-o");
    if (outPath.empty()) throw UsageError("render needs -o OUT.png|OUT.svg|OUT.pdf");
    int w = 1600, h = 1000;
    if (o.has("--size")) {
        const std::string s = o.get("--size");
        const size_t x = s.find_first_of("xX");
        if (x == std::string::npos) throw UsageError("--size takes WxH");
        w = toInt(s.substr(0, x), "--size");
        h = toInt(s.substr(x + 1), "--size");
        if (w < 1 || h < 1 || w > 20000 || h > 20000) throw UsageError("--size must be from 1x1 to 20000x20000");
    }
    WarningSink sink;
    platform::NoticeSinkScope scope(sink);
    scheme::DrawScope drawScope;
    view::ShemDocument doc;
    {
        MeasureSurface surface;
        scheme::DC().CurDC = &surface.dc();
        if (!loadScheme(o, doc, sink, failure)) return 1;
        scheme::DC().CurDC = nullptr;
    }
    doc.setClientSize(w, h);
    if (o.has("--zoom")) {
        const int32_t z = toInt(o.get("--zoom"), "--zoom");
        if (z < 1 || z > 10000) throw UsageError("--zoom must be from 1 to 10000");
        doc.SetZoom(static_cast<uint32_t>(z));
        if (o.has("--shift")) {
            const auto& v = o.named.at("--shift");
            doc.SetShiftScreenX(toInt(v[0], "--shift"));
            doc.SetShiftScreenY(toInt(v[1], "--shift"));
        }
    } else {
        platform::Rect r;
        doc.Objects.GetRect(r);
        const int64_t rw = std::max<int64_t>(1, int64_t{r.right} - r.left);
        const int64_t rh = std::max<int64_t>(1, int64_t{r.bottom} - r.top);
        const int64_t z = std::clamp<int64_t>(std::min(int64_t{w} * 100 / rw, int64_t{h} * 100 / rh), 1, 10000);
        doc.SetZoom(static_cast<uint32_t>(z));
        doc.SetShiftScreenX(static_cast<int32_t>(r.left - (int64_t{w} * 100 / z - rw) / 2));
        doc.SetShiftScreenY(static_cast<int32_t>(r.top - (int64_t{h} * 100 / z - rh) / 2));
    }
    const auto background = platform::toQColor(view::kPanelBackground);
    const auto lower = QString::fromStdString(outPath).toLower();
    const auto paintOn = [&](QPainter& painter) {
        platform::PainterDc dc(&painter);
        doc.Paint(dc);
        scheme::DC().CurDC = nullptr;
    };
    if (lower.endsWith(".png")) {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        {
            QPainter painter(&image);
            paintOn(painter);
        }
        if (!image.save(QString::fromStdString(outPath), "PNG")) {
            failure = "Cannot write " + outPath;
            return 1;
        }
    } else if (lower.endsWith(".svg")) {
        QSvgGenerator gen;
        gen.setFileName(QString::fromStdString(outPath));
        gen.setSize(QSize(w, h));
        gen.setViewBox(QRect(0, 0, w, h));
        gen.setResolution(96);
        QPainter painter;
        if (!painter.begin(&gen)) {
            failure = "Cannot write " + outPath;
            return 1;
        }
        painter.fillRect(QRect(0, 0, w, h), background);
        paintOn(painter);
    } else if (lower.endsWith(".pdf")) {
        QPdfWriter pdf(QString::fromStdString(outPath));
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(w * 72.0 / 96.0, h * 72.0 / 96.0), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            failure = "Cannot write " + outPath;
            return 1;
        }
        painter.fillRect(QRect(0, 0, w, h), background);
        paintOn(painter);
    } else {
        throw UsageError("the output must end in .png, .svg or .pdf");
    }
    return 0;
}

int cmdPrint(const Options& o, std::string& out, std::string& failure) {
    const std::string outPath = o.get("-o");
    if (outPath.empty() || !QString::fromStdString(outPath).toLower().endsWith(".pdf"))
        throw UsageError("print needs -o OUT.pdf");
    int32_t zoom = 100;
    if (o.has("--zoom")) {
        zoom = toInt(o.get("--zoom"), "--zoom");
        if (zoom < 1 || zoom > 1000) throw UsageError("--zoom must be from 1 to 1000 for print");
    }
    WarningSink sink;
    platform::NoticeSinkScope scope(sink);
    scheme::DrawScope drawScope;
    view::ShemDocument doc;
    MeasureSurface surface;
    scheme::DC().CurDC = &surface.dc();
    if (!loadScheme(o, doc, sink, failure)) return 1;
    doc.PrepareDraw(surface.dc());  // the pages draw blocks from this scheme's fragments
    scheme::DC().ColorPrint = o.has("--color");

    QPdfWriter pdf(QString::fromStdString(outPath));
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    view::PrintLayout layout({pdf.width(), pdf.height(), pdf.logicalDpiX()}, 96);
    layout.List = &doc.Objects;
    doc.Objects.GetRect(layout.ShemRect);
    const size_t loadWarnings = sink.warnings.size();
    if (!layout.SetPrintZoom(zoom)) {
        failure = sink.warnings.back();
        return 1;
    }
    if (o.has("--auto-plan")) layout.AutoPlan();
    if (layout.CountPages() == 0) {
        failure = "Nothing to print: no page of the grid shows an object";
        return 1;
    }
    view::PaintDeviceSink pages(&pdf, outPath);
    if (layout.PrintAllPages(pages) < 0) {
        failure = "Cannot write " + outPath;
        return 1;
    }
    cli::Json j;
    j.beginObject();
    j.field("printZoom", layout.PrintZoom).field("printerScale", layout.PrinterScale);
    j.field("pageWidth", layout.PageW()).field("pageHeight", layout.PageH());
    j.field("pagesX", layout.PagesX).field("pagesY", layout.PagesY);
    j.key("grid").beginArray();
    for (int32_t v : {layout.GridRect.left, layout.GridRect.top, layout.GridRect.right, layout.GridRect.bottom}) j.value(v);
    j.endArray();
    j.key("pages").beginArray();
    for (int32_t c = 0; c < layout.PagesX; ++c)
        for (int32_t r = 0; r < layout.PagesY; ++r)
            if (layout.pageEnabled({c, r})) j.beginArray().value(c).value(r).endArray();
    j.endArray();
    j.key("warnings").beginArray();
    for (size_t i = 0; i < std::min(loadWarnings, sink.warnings.size()); ++i) j.value(sink.warnings[i]);
    j.endArray();
    j.endObject();
    out = j.str();
    return 0;
}

}  // namespace

// Qt's own chatter (missing runtime directories and the like) is not ours to print: standard error
// carries only the tool's messages.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQt);
    QGuiApplication app(argc, argv);
    blocks::registerAllClasses();

    if (argc < 2 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    if (command == "table") {
        std::vector<std::string> args(argv + 2, argv + argc);
        return runTableCommand(args);
    }
    using Handler = int (*)(const Options&, std::string&, std::string&);
    static const std::map<std::string, Handler> kCommands = {
        {"dump", cmdDump}, {"fragments", cmdFragments}, {"hit", cmdHit}, {"connected", cmdConnected}, {"render", cmdRender}, {"sample", cmdSample}, {"demo", cmdDemo}, {"check", cmdCheck},
        {"print", cmdPrint}};
    const auto it = kCommands.find(command);
    if (it == kCommands.end()) {
        std::fprintf(stderr, "skorna-cli: unknown command '%s'\n\n%s", command.c_str(), kUsage);
        return 2;
    }
    std::string out, failure;
    int rc = 1;
    try {
        const Options o = parse(argc, argv, 2);
        if (o.has("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        rc = it->second(o, out, failure);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "skorna-cli %s: %s\n", command.c_str(), e.what());
        return 2;
    } catch (const std::exception& e) {
        failure = e.what();
        rc = 1;
    }
    if (rc != 0) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    if (!out.empty()) std::fprintf(stdout, "%s\n", out.c_str());
    return 0;
}
