/*
 * Keeps in memory the schemes browsers ask for, one per file path, and one live-state reader per
 * circuit, shared by all the open schemes of that circuit. open resolves a SchemeRef to a file,
 * loads it once with the states read at that moment, and records a small square at each manual
 * block's mark; later calls return the same OpenScheme. Each circuit's StateWatch re-reads its
 * table and applies the states to every open scheme of the circuit. refreshed then hands
 * statesJson to onStates under each scheme's group. The JSON, PNG and PDF methods all take an
 * OpenScheme returned by open.
 */
#include "web/schemes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

#include "blocks/equipmentstate.h"
#include "blocks/kinds.h"
#include "db/session.h"
#include "db/table.h"
#include "platform/notice.h"
#include "platform/painterdc.h"
#include "scheme/drawcontext.h"
#include "scheme/geometry.h"
#include "site/npostates.h"
#include "site/schemefiles.h"
#include "site/statewatch.h"
#include "view/export.h"
#include "view/find.h"
#include "view/overlay.h"
#include "view/shemdocument.h"

namespace web {

namespace {

// Messages of a load, kept for the page; questions are answered with Cancel.
class CollectSink : public platform::NoticeSink {
public:
    // Every notice is kept as text; confirm returns false and askText none, so a load never waits
    // for an answer.
    void show(platform::NoticeKind, const std::string& text) override { messages.push_back(text); }
    void showDetailed(platform::NoticeKind, const std::string& text, const std::string& detail) override {
        messages.push_back(text + " " + detail);
    }
    bool confirm(const std::string& text) override {
        messages.push_back(text);
        return false;
    }
    std::optional<std::string> askText(const std::string& caption, const std::string&,
                                       const std::string&) override {
        messages.push_back(caption);
        return std::nullopt;
    }
    std::vector<std::string> messages;
};

// A device context to measure texts on, as the panel has while a scheme loads.
class MeasureSurface {
public:
    // Each member is built from the one before it, which only works because m_image, m_painter and
    // m_dc are declared in that order.
    MeasureSurface()
        : m_image(1, 1, QImage::Format_ARGB32_Premultiplied), m_painter(&m_image), m_dc(&m_painter) {}
    platform::Dc& dc() { return m_dc; }

private:
    QImage m_image;
    QPainter m_painter;
    platform::PainterDc m_dc;
};

// Built on the first call and shared by every later load and paint. The application must exist by
// then for the painter to work.
MeasureSurface& measure() {
    static MeasureSurface surface;
    return surface;
}

// A rectangle as [left, top, right, bottom].
QJsonArray rectJson(const platform::Rect& r) {
    return QJsonArray{r.left, r.top, r.right, r.bottom};
}

QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace

// version grows on every call to refreshed, including problem changes. since stays invalid until
// states have been read once.
struct CircuitStates {
    std::string code;
    std::unique_ptr<db::Table> table;
    std::unique_ptr<site::NpoStateSource> source;
    std::unique_ptr<site::StateWatch> watch;
    int version = 0;
    QString problem;
    QDateTime since;  // when the states shown were read
};

struct OpenScheme {
    SchemeRef ref;
    std::string path;
    view::ShemDocument doc;
    std::vector<Square> squares;
    platform::Rect bounds;
    CircuitStates* states = nullptr;
    // -2 matches no request's trace (-1 means none), so the first png always sets traced.
    int traceStart = -2;
    std::vector<int> traced;
};

SchemeStore::SchemeStore(db::Session& session, const District& district, std::string programDir)
    : m_session(session), m_district(district), m_programDir(std::move(programDir)) {}

// Open schemes point into the circuit states, so they go first. The watches are then stopped so
// that callbacks capturing this no longer run.
SchemeStore::~SchemeStore() {
    m_open.clear();
    for (auto& [code, c] : m_states) c->watch->stop();
}

platform::Rect SchemeStore::boundsOf(const OpenScheme& s) {
    return s.bounds;
}

QString SchemeStore::groupOf(const SchemeRef& ref) {
    // For example circuit "12", letter 'p' and number 3 give "12/p/3", the group a page subscribes
    // to.
    return QString::fromStdString(ref.circuit) + "/" + QChar(ref.letter) + "/" + QString::number(ref.number);
}

// Created on a circuit's first request and kept until the store is destroyed, even if that first
// load fails.
CircuitStates& SchemeStore::statesOf(const std::string& code) {
    auto& slot = m_states[code];
    if (slot) return *slot;
    slot = std::make_unique<CircuitStates>();
    CircuitStates& c = *slot;
    c.code = code;
    // The circuit's folder under an alias of our own, held in memory only: session.ini is never
    // written.
    const std::string alias = "webnpo" + std::to_string(++m_aliasCounter);
    // The counter gives each circuit its own alias: "webnpo1", "webnpo2" and so on.
    m_session.addStandardAlias(alias, site::circuitDir(m_programDir, code), "Paradox");
    c.table = std::make_unique<db::Table>(m_session, alias, "NPO.DB");
    c.source = std::make_unique<site::NpoStateSource>(*c.table);
    c.source->setCircuit(code);
    CircuitStates* cp = &c;
    c.watch = std::make_unique<site::StateWatch>(
        [this, cp] {
            // One look without waiting: the server's thread answers its clients meanwhile. A file
            // being written just now is looked at again shortly; the squares show what was read.
            const site::StateReadScope read(cp->source.get(), false);
            int changed = 0;
            // changed adds up the squares altered across all open schemes of this circuit. When
            // states() gives nothing, nothing is applied.
            if (const auto map = cp->source->states())
                for (auto& [path, s] : m_open)
                    if (s->states == cp)
                        changed += blocks::ApplyEquipmentStates(s->doc.Objects, map.get(),
                                                                blocks::SchemeKindLetter(s->path));
            // A read that is not ready is tried again soon, yet any squares it did change are
            // still sent at once.
            if (!read.ready()) {
                cp->watch->retrySoon();
                if (changed > 0) refreshed(*cp, true);
                return false;
            }
            refreshed(*cp, changed > 0);
            return true;
        },
        [this, cp](const QString& text) {
            // A repeated text is ignored. An empty text means the table became readable again, and
            // it is still sent so that pages clear the problem.
            if (text == cp->problem) return;
            cp->problem = text;
            std::fprintf(stderr, "skorna-web: states of circuit %s: %s\n", cp->code.c_str(),
                         text.isEmpty() ? "readable again" : text.toUtf8().constData());
            refreshed(*cp, false);
        });
    return c;
}

void SchemeStore::refreshed(CircuitStates& c, bool changed) {
    // The whole condition reduces to "no problem", so a page keeps the time of the last good read
    // while a problem stands.
    if (changed || c.problem.isEmpty()) {
        if (c.problem.isEmpty()) c.since = QDateTime::currentDateTime();
    }
    // Bumped even when nothing changed, so each read reaches the pages as a new version.
    ++c.version;
    std::fprintf(stderr, "skorna-web: states of circuit %s: version %d read%s\n", c.code.c_str(), c.version,
                 changed ? ", squares changed" : "");
    if (!onStates) return;
    // One message per open scheme of the circuit, each under its own group.
    for (auto& [path, s] : m_open)
        if (s->states == &c) onStates(groupOf(s->ref), statesJson(*s));
}

void SchemeStore::checkStates() {
    // Asks every circuit's watch to look at its table now.
    for (auto& [code, c] : m_states) c->watch->check(true);
}

OpenScheme* SchemeStore::open(const SchemeRef& ref, std::string* error) {
    const auto path = schemePath(m_district, m_programDir, ref);
    if (!path) {
        if (error) *error = "Схему не знайдено";
        return nullptr;
    }
    // Keyed by path, so two references to the same file share one OpenScheme.
    if (auto it = m_open.find(*path); it != m_open.end()) return it->second.get();

    auto s = std::make_unique<OpenScheme>();
    s->ref = ref;
    s->path = *path;
    CircuitStates& states = statesOf(ref.circuit);
    CollectSink sink;
    bool statesCurrent = true;
    {
        const platform::NoticeSinkScope notices(sink);
        const scheme::DrawScope drawScope;
        // Texts measured during the load use the 1x1 surface, and blocks find the scheme's path
        // through CurrentSchemePath.
        scheme::DC().CurDC = &measure().dc();
        s->doc.ProgramDir = m_programDir;
        blocks::CurrentSchemePath() = *path;
        // One look at NPO.DB, no waiting: a file being written just now gives the version read
        // before (or none yet), and the watch looks again shortly.
        bool withStates = true;
        try {
            // false means the file was being written and the version read before (or none) was
            // taken; the retry is scheduled at the end. An exception records the problem and the
            // load goes on without states.
            statesCurrent = states.source->tryPrepare();
        } catch (const std::exception& e) {
            withStates = false;
            states.problem = QString::fromStdString(e.what());
        }
        // The load takes the states of the version just read, as a value: the blocks look
        // nothing up in the table themselves.
        blocks::setEquipmentStates(nullptr);
        if (withStates) {
            s->doc.setStates(states.source->states());
            states.source->finish();
            // Only the first successful read sets since; later reads are left to refreshed.
            if (!states.since.isValid()) states.since = QDateTime::currentDateTime();
        }
        try {
            s->doc.SetShemFileName(*path);
            s->doc.SetOpened(true);
        } catch (const std::exception& e) {
            // A load that throws becomes a message, and Opened stays false.
            sink.messages.push_back(e.what());
        }
        if (s->doc.Opened()) {
            s->doc.PrepareDraw(measure().dc());
            // Only manual blocks with a fragment get a square, centred on the block's origin plus
            // its rotated mark point. Origin (100,50) with a rotated mark (10,4) gives
            // {108,52,112,56}. statesJson relies on every stored index being a manual block.
            for (int i = 0; i < s->doc.Objects.count(); ++i) {
                const auto* block = dynamic_cast<const blocks::TBlockManual*>(
                    s->doc.Objects.Items[static_cast<size_t>(i)].get());
                if (!block) continue;
                const blocks::TFragment* f = block->fragment();
                if (!f) continue;
                const platform::Point m = scheme::RotateByStep(block->rotationStep(), f->MarkPoint);
                const int32_t x = block->Origin.x + m.x;
                const int32_t y = block->Origin.y + m.y;
                s->squares.push_back({i, platform::Rect{x - 2, y - 2, x + 2, y + 2}});
            }
            // bounds lets png tell whether a view shows the whole scheme.
            s->doc.Objects.GetRect(s->bounds);
        }
    }
    for (const auto& m : sink.messages)
        std::fprintf(stderr, "skorna-web: %s: %s\n", path->c_str(), m.c_str());
    if (!s->doc.Opened()) {
        // Without messages the general "not loaded" text is given; otherwise the last message.
        if (error) *error = sink.messages.empty() ? view::msg::kSchemeNotLoaded : sink.messages.back();
        return nullptr;
    }
    // The load counts as failed if that text was reported at all, even when the document says it
    // opened.
    for (const auto& m : sink.messages)
        if (m == view::msg::kSchemeNotLoaded) {
            if (error) *error = m;
            return nullptr;
        }
    s->states = &states;
    // The table is watched from the circuit's first successful open onward.
    if (!states.watch->watching()) states.watch->watch(states.source->filePath());
    if (!statesCurrent) states.watch->retrySoon();
    OpenScheme* raw = s.get();
    // Stored only on success, so a failed scheme is loaded afresh on the next request.
    m_open[*path] = std::move(s);
    return raw;
}

QByteArray SchemeStore::statesJson(OpenScheme& s) {
    // One character per square, in the order of squares: '1' on, '0' off, '?' for any other state.
    // A page pairs them by position with the rectangles of squaresJson.
    QString codes;
    codes.reserve(static_cast<qsizetype>(s.squares.size()));
    for (const auto& q : s.squares) {
        const auto* block =
            static_cast<const blocks::TBlockManual*>(s.doc.Objects.Items[static_cast<size_t>(q.index)].get());
        codes += block->StateCode == blocks::kStateOn    ? QChar('1')
                 : block->StateCode == blocks::kStateOff ? QChar('0')
                                                         : QChar('?');
    }
    QJsonObject o;
    o["version"] = s.states ? s.states->version : 0;
    o["states"] = codes;
    o["problem"] = s.states ? s.states->problem : QString();
    o["since"] =
        s.states && s.states->since.isValid() ? s.states->since.toString("dd.MM.yyyy HH:mm:ss") : QString();
    return compact(o);
}

QByteArray SchemeStore::squaresJson(OpenScheme& s) {
    // Reuses statesJson by parsing it back and adds the rectangles and the scheme's bounds.
    QJsonObject o = QJsonDocument::fromJson(statesJson(s)).object();
    QJsonArray squares;
    for (const auto& q : s.squares) squares.append(rectJson(q.rect));
    o["squares"] = squares;
    o["bounds"] = rectJson(s.bounds);
    return compact(o);
}

QByteArray SchemeStore::findJson(OpenScheme& s, const QString& sought) {
    QJsonArray matches;
    for (const auto& m : view::findInScheme(s.doc.Objects, sought)) {
        QJsonObject j;
        j["index"] = m.index;
        j["class"] = QString::fromStdString(s.doc.Objects.Items[static_cast<size_t>(m.index)]->className());
        j["field"] = QString::fromStdString(m.field);
        j["text"] = m.text;
        j["rect"] = rectJson(m.rect);
        matches.append(j);
    }
    return compact(QJsonObject{{"matches", matches}});
}

QByteArray SchemeStore::hitJson(OpenScheme& s, platform::Point p) {
    // Drawing is prepared with the shared surface before indexAt, as it is for painting.
    const scheme::DrawScope drawScope;
    s.doc.PrepareDraw(measure().dc());
    const int index = s.doc.Objects.indexAt(p);
    QJsonObject o{{"index", index}};
    if (index >= 0) {
        const auto* block = dynamic_cast<const blocks::TBlockEquipment*>(
            s.doc.Objects.Items[static_cast<size_t>(index)].get());
        // A detail link is offered only for equipment codes of 800 and above, never from a detail
        // scheme itself, and only when its file exists.
        if (block && block->EqCode >= 800 && s.ref.letter != 'd') {
            const SchemeRef detail{s.ref.circuit, 'd', block->EqCode};
            if (schemePath(m_district, m_programDir, detail)) o["detail"] = block->EqCode;
        }
    }
    return compact(o);
}

QByteArray SchemeStore::png(OpenScheme& s, const PictureRequest& r) {
    const scheme::DrawScope drawScope;
    view::ShemDocument& doc = s.doc;
    // A width of 0 becomes 1 and 10000 becomes 8192.
    const int w = std::clamp(r.view.width, 1, 8192);
    const int h = std::clamp(r.view.height, 1, 8192);
    doc.PrepareDraw(measure().dc());
    // The traced set is cached per scheme and recomputed only when the start changes; any negative
    // start clears it.
    if (r.trace != s.traceStart) {
        s.traced = r.trace >= 0 ? view::traceConnected(doc.Objects, r.trace) : std::vector<int>{};
        s.traceStart = r.trace;
    }
    doc.Overlay.traced = s.traced;
    doc.Overlay.mark.reset();
    // A mark outside the objects is ignored.
    if (r.mark >= 0 && r.mark < doc.Objects.count()) {
        platform::Rect rect;
        doc.Objects.Items[static_cast<size_t>(r.mark)]->GetRect(rect);
        doc.Overlay.mark = rect;
    }
    doc.setClientSize(w, h);
    doc.SetZoom(std::clamp<uint32_t>(r.view.zoom, 1, 10000));
    doc.SetShiftScreenX(r.view.shiftX);
    doc.SetShiftScreenY(r.view.shiftY);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(platform::toQColor(view::kPanelBackground));
    {
        QPainter painter(&image);
        doc.Overlay.paintUnder(painter, doc.Objects, doc.viewport(), image.rect());
        {
            platform::PainterDc dc(&painter);
            // Culling pays when the view shows a part of the scheme; over the whole of it the
            // plain walk is quicker. Both draw the same pixels.
            const platform::Rect seen = doc.viewport().visible();
            // The view counts as whole when the visible rectangle covers the bounds on all four
            // sides.
            const bool whole = seen.left <= s.bounds.left && seen.top <= s.bounds.top &&
                               seen.right >= s.bounds.right && seen.bottom >= s.bounds.bottom;
            if (whole)
                doc.paint(dc);
            else
                doc.paint(dc, platform::Rect{0, 0, w, h});
        }
        doc.Overlay.paintOver(painter, doc.viewport());
    }
    // Reset so that traced and mark do not leak into hit tests or PDFs; the traced set stays
    // cached in s.traced.
    doc.Overlay = {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 80);
    return bytes;
}

// The PDF is written into a temporary folder that is removed when dir goes out of scope, then read
// back. Any failure gives an empty array.
QByteArray SchemeStore::pdf(OpenScheme& s, const view::Viewport& v) {
    const scheme::DrawScope drawScope;
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const std::string path = dir.filePath("view.pdf").toStdString();
    view::Viewport view = v;
    view.width = std::clamp(view.width, 1, 8192);
    view.height = std::clamp(view.height, 1, 8192);
    // The zoom is clamped as a uint16_t to 1..10000, so a zoom of 0 becomes 1.
    view.zoom = std::clamp<uint16_t>(view.zoom, 1, 10000);
    s.doc.PrepareDraw(measure().dc());
    if (!view::writePicture(s.doc, view, path)) return {};
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace web
