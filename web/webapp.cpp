/*
 * Answers the viewer's HTTP requests. handle routes by path to the start page, a scheme page, two
 * static files from Qt resources, or the JSON, picture and event API. The constructor opens the
 * database session, reads the district and then builds the SchemeStore, which keeps references to
 * both. Pages are built as HTML strings: text from the database is escaped and query values are
 * percent-encoded. Each scheme URL carries c, s and, for letters p and d, n, which schemeRefOf
 * decodes. Numbers in API parameters go through number with fixed ranges before they reach
 * SchemeStore.
 */
#include "web/webapp.h"

#include <QFile>
#include <QUrlQuery>

#include "db/session.h"
#include "site/mainlogic.h"

namespace web {

// toHtmlEscaped leaves the single quote alone, so it is escaped here as well, and the text can
// also sit in a single-quoted attribute.
QString escapeHtml(const QString& text) {
    return text.toHtmlEscaped().replace('\'', "&#39;");
}

namespace {

// Indexed by kind 1 to 4, the k parameter of the start page; index 0 is not shown.
const char* const kKindNames[] = {"", "Схема секціювання", "Схеми ЕЧЕ", "Схеми АБ, ПЕ (ДПР)",
                                  "Схеми зовнішнього електропостачання"};

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
QString e(const std::string& s) {
    return escapeHtml(q(s));
}

// Percent-encodes a whole query value, so "a&b" becomes "a%26b" and a circuit code cannot add
// parameters of its own.
QString urlPart(const QString& s) {
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
}

// Pages are marked no-store so that a reload shows current lists.
Response html(const QString& body, int status = 200) {
    Response r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = body.toUtf8();
    r.extraHeaders = "Cache-Control: no-store\r\n";
    return r;
}

// A newline is appended to the body; no cache header is set.
Response text(int status, const QByteArray& body) {
    Response r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = body + "\n";
    return r;
}

Response json(const QByteArray& body) {
    Response r;
    r.contentType = "application/json";
    r.body = body;
    r.extraHeaders = "Cache-Control: no-store\r\n";
    return r;
}

// bodyClass and data go into the body tag as they are; callers must escape anything in them that
// comes from input.
QString pageHead(const QString& title, const char* bodyClass, const QString& data = {}) {
    return "<!DOCTYPE html><html lang=\"uk\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           escapeHtml(title) +
           "</title><link rel=\"stylesheet\" href=\"/static/app.css\"></head><body class=\"" + bodyClass +
           "\"" + data + ">";
}

// A whole number within [lo, hi] from a query value; none for anything else.
std::optional<int32_t> number(const std::optional<QString>& v, int64_t lo, int64_t hi) {
    // More than 11 characters is refused before conversion; "-2147483648" is exactly 11. Text that
    // is not a whole number fails toLongLong, so "3.0" or "" give none, and "5" for a range [1, 4]
    // gives none too.
    if (!v || v->isEmpty() || v->size() > 11) return std::nullopt;
    bool ok = false;
    const qlonglong n = v->toLongLong(&ok);
    if (!ok || n < lo || n > hi) return std::nullopt;
    return static_cast<int32_t>(n);
}

// Bound of the x and y parameters, in both directions, for hit, picture and pdf.
constexpr int64_t kCoordinate = 100000000;

}  // namespace

WebApp::WebApp(std::string programDir) : m_programDir(std::move(programDir)) {
    // The password is added before readDistrict reads the tables, and the store comes last because
    // it takes references to m_session and m_district.
    m_session = std::make_unique<db::Session>(db::Session::defaultConfigPath(m_programDir));
    m_session->addPassword(site::kTablePassword);
    m_district = readDistrict(*m_session, m_programDir);
    m_schemes = std::make_unique<SchemeStore>(*m_session, m_district, m_programDir);
}

WebApp::~WebApp() = default;

Response WebApp::handle(const Request& r) {
    const QString& path = r.path;
    if (path == "/") return startPage(r);
    if (path == "/scheme") return schemePage(r);
    if (path == "/static/app.js" || path == "/static/app.css") {
        // mid(7) drops "/static", so "/static/app.js" is read from ":/web/app.js"; only these two
        // exact paths reach the resources.
        QFile f(":/web" + path.mid(7));
        if (!f.open(QIODevice::ReadOnly)) return text(404, "Not Found");
        Response res;
        res.contentType = path.endsWith(".js") ? "text/javascript; charset=utf-8" : "text/css; charset=utf-8";
        res.body = f.readAll();
        // no-cache lets the browser keep the file but have it checked on each use.
        res.extraHeaders = "Cache-Control: no-cache\r\n";
        return res;
    }
    // The API gets the rest of the path: "/api/squares" gives "squares".
    if (path.startsWith("/api/")) return api(r, path.mid(5));
    return text(404, "Not Found");
}

Response WebApp::startPage(const Request& r) {
    // A missing or out-of-range k falls back to 1. An unknown c leaves no circuit chosen unless
    // the district has exactly one.
    const int kind = number(r.param("k"), 1, 4).value_or(1);
    const Circuit* chosen = nullptr;
    if (const auto code = r.param("c")) chosen = m_district.circuit(code->toStdString());
    if (!chosen && m_district.circuits.size() == 1) chosen = &m_district.circuits.front();

    QString page = pageHead("Перегляд електричних схем", "start");
    page += "<header><h2>" + e(m_district.railway) + "</h2><h2 id=\"district\">" + e(m_district.district) +
            "</h2><h1>Перегляд електричних схем</h1><h2 id=\"kind\">" + QString(kKindNames[kind]) +
            "</h2></header><main>";
    // Kind links keep the chosen circuit, so switching kind does not lose it.
    const QString circuitPart = chosen ? "&c=" + urlPart(q(chosen->code)) : QString();
    page += "<nav class=\"kinds\">";
    for (int k = 1; k <= 4; ++k) {
        // A chosen circuit without line or external schemes hides kinds 3 and 4 from the links.
        if (chosen && k == 3 && !chosen->hasLine) continue;
        if (chosen && k == 4 && !chosen->hasExternal) continue;
        page += "<a href=\"/?k=" + QString::number(k) + circuitPart + "\"" +
                (k == kind ? " class=\"on\"" : "") + ">" + kKindNames[k] + "</a>";
    }
    page += "</nav>";
    // No circuits: a message. Several: a list to choose from. Exactly one: no list, as it is
    // already chosen.
    if (m_district.circuits.empty()) {
        page +=
            "<section><p class=\"empty\" id=\"nolists\">Для дистанції не знайдено жодного кола зі "
            "схемами.</p></section>";
    } else if (m_district.circuits.size() > 1) {
        page += "<section><h3>Коло</h3><ul id=\"circuits\">";
        for (const auto& c : m_district.circuits)
            page += "<li><a href=\"/?k=" + QString::number(kind) + "&c=" + urlPart(q(c.code)) + "\"" +
                    (&c == chosen ? " class=\"on\"" : "") + ">" + e(c.name) + "</a></li>";
        page += "</ul></section>";
    }
    if (chosen) {
        const QString c = urlPart(q(chosen->code));
        // Kinds 1 and 3 list stations, filtered by onSectioning or onLine and linked with s=s or
        // s=a and the station's saved view; kinds 2 and 4 list substations.
        if (kind == 1 || kind == 3) {
            page += "<section><h3>Станції</h3><ul id=\"stations\">";
            int shown = 0;
            for (const auto& s : chosen->stations) {
                const bool on = kind == 1 ? s.onSectioning : s.onLine;
                if (!on) continue;
                const ViewAt& at = kind == 1 ? s.sectioning : s.line;
                page += "<li><a href=\"/scheme?c=" + c + "&s=" + (kind == 1 ? "s" : "a") +
                        "&z=" + QString::number(at.zoom) + "&x=" + QString::number(at.x) +
                        "&y=" + QString::number(at.y) + "\">" + e(s.name) + "</a></li>";
                ++shown;
            }
            page += "</ul>";
            if (shown == 0)
                page +=
                    "<p class=\"empty\">Перелік станцій порожній: його оновлюють у вікні програми (\"Оновити "
                    "станції\").</p>";
            page += "</section>";
        } else {
            page += "<section><h3>Підстанції</h3><ul id=\"substations\">";
            for (size_t i = 0; i < chosen->substations.size(); ++i) {
                const auto& p = chosen->substations[i];
                // Kind 4 gives one link per substation with s=v. Kind 2 gives one link per
                // switchgear with s=p, and n is the substation's index, which schemePage uses for
                // the title.
                if (kind == 4) {
                    page += "<li><a href=\"/scheme?c=" + c + "&s=v&z=" + QString::number(p.external.zoom) +
                            "&x=" + QString::number(p.external.x) + "&y=" + QString::number(p.external.y) +
                            "\">" + e(p.name) + "</a></li>";
                    continue;
                }
                page += "<li>" + e(p.name);
                if (!p.switchgears.empty()) {
                    page += "<ul class=\"ru\">";
                    for (const auto& g : p.switchgears)
                        page += "<li><a href=\"/scheme?c=" + c + "&s=p&n=" + QString::number(i) +
                                "&z=" + QString::number(g.view.zoom) + "&x=" + QString::number(g.view.x) +
                                "&y=" + QString::number(g.view.y) + "\">" + e(g.name) + "</a></li>";
                    page += "</ul>";
                }
                page += "</li>";
            }
            page += "</ul>";
            if (chosen->substations.empty())
                page +=
                    "<p class=\"empty\">Перелік підстанцій порожній: його оновлюють у вікні програми "
                    "(\"Оновити ЕЧЕ\").</p>";
            page += "</section>";
        }
    }
    page += "</main></body></html>";
    return html(page);
}

namespace {

// s must be one of the five letters; only p and d take n, in [0, 1000000000], and the others keep
// number 0. c is not checked here; open and the district lookup decide it.
std::optional<SchemeRef> schemeRefOf(const Request& r) {
    const auto c = r.param("c");
    const auto s = r.param("s");
    if (!c || !s || s->size() != 1) return std::nullopt;
    const char letter = s->at(0).toLatin1();
    if (QByteArray("savpd").indexOf(letter) < 0) return std::nullopt;
    SchemeRef ref{c->toStdString(), letter, 0};
    if (letter == 'p' || letter == 'd') {
        const auto n = number(r.param("n"), 0, 1000000000);
        if (!n) return std::nullopt;
        ref.number = *n;
    }
    return ref;
}

}  // namespace

Response WebApp::schemePage(const Request& r) {
    const auto ref = schemeRefOf(r);
    if (!ref) return text(404, "Not Found");
    std::string error;
    OpenScheme* s = m_schemes->open(*ref, &error);
    const Circuit* circuit = m_district.circuit(ref->circuit);
    // An unknown circuit or a scheme that cannot be opened gives a 404 page showing the store's
    // error text.
    if (!s || !circuit) {
        QString page = pageHead("Перегляд електричних схем", "start");
        page += "<header><h1>" + e(error) + "</h1><p><a href=\"/\">Вихід</a></p></header></body></html>";
        return html(page, 404);
    }
    const platform::Rect b = SchemeStore::boundsOf(*s);
    // The letter picks the kind for the heading and the back link: a→3, v→4, p→2, s and d→1, so a
    // 'd' scheme leads back to the sectioning list.
    const int kind = ref->letter == 'a' ? 3 : ref->letter == 'v' ? 4 : ref->letter == 'p' ? 2 : 1;
    QString title = QString(kKindNames[kind]) + " " + q(circuit->name);
    if (ref->letter == 'p') title = q(circuit->substations[static_cast<size_t>(ref->number)].name);
    if (ref->letter == 'd') title = q(circuit->name) + " — " + QString::number(ref->number);
    const QString back = "/?k=" + QString::number(kind) + "&c=" + urlPart(q(circuit->code));
    // The data attributes give the page's script the scheme's parameters and its bounds; c is
    // escaped, the letter comes from the fixed set and the rest are numbers.
    QString page = pageHead(title, "scheme",
                            " data-c=\"" + e(ref->circuit) + "\" data-s=\"" + QChar(ref->letter) +
                                "\" data-n=\"" + QString::number(ref->number) + "\" data-bounds=\"" +
                                QString::number(b.left) + "," + QString::number(b.top) + "," +
                                QString::number(b.right) + "," + QString::number(b.bottom) + "\"");
    page += "<div class=\"bar\"><a id=\"back\" href=\"" + escapeHtml(back) +
            "\">Вихід</a>"
            "<button id=\"zout\" title=\"Уменьшить масштаб\">−</button><span id=\"zoom\"></span>"
            "<button id=\"zin\" title=\"Увеличить масштаб\">+</button><button id=\"z100\" "
            "title=\"Ctrl+0\">100%</button>"
            "<button id=\"fit\" title=\"Вся схема у вікні (Ctrl+1)\">Уся схема</button>"
            "<input id=\"find\" type=\"search\" placeholder=\"Позначення, номер, код або текст\" "
            "title=\"Пошук (Ctrl+F, F3)\"><span id=\"findcount\"></span>"
            "<button id=\"print\" title=\"Друк (Ctrl+P)\">Друк</button><button id=\"pdf\">PDF</button>"
            "<span class=\"title\">" +
            escapeHtml(title) +
            "</span><span id=\"status\"></span></div>"
            "<div id=\"view\"><img id=\"pic\" alt=\"\"><canvas id=\"squares\"></canvas></div>"
            "<script src=\"/static/app.js\"></script></body></html>";
    return html(page);
}

Response WebApp::api(const Request& r, const QString& what) {
    // Every API call names its scheme with the same parameters as the page and opens it first: a
    // bad reference gives 404, and a scheme that cannot be loaded gives 404 with the error text.
    const auto ref = schemeRefOf(r);
    if (!ref) return text(404, "Not Found");
    std::string error;
    OpenScheme* s = m_schemes->open(*ref, &error);
    if (!s) return text(404, QByteArray::fromStdString(error));
    if (what == "squares") return json(m_schemes->squaresJson(*s));
    if (what == "events") {
        Response res;
        res.stream = true;
        res.group = SchemeStore::groupOf(*ref);
        // The stream's first event is the current state; "retry: 1000" tells the browser's event
        // source to reconnect after one second, and the group is the key that broadcasts of state
        // changes use.
        res.body = "retry: 1000\nevent: states\ndata: " + m_schemes->statesJson(*s) + "\n\n";
        return res;
    }
    // A missing q searches for the empty string; the query is cut to 200 characters.
    if (what == "find") return json(m_schemes->findJson(*s, r.param("q").value_or(QString()).left(200)));
    if (what == "hit") {
        const auto x = number(r.param("x"), -kCoordinate, kCoordinate);
        const auto y = number(r.param("y"), -kCoordinate, kCoordinate);
        if (!x || !y) return text(400, "Bad Request");
        return json(m_schemes->hitJson(*s, {*x, *y}));
    }
    if (what == "picture" || what == "pdf") {
        const auto z = number(r.param("z"), 1, 10000);
        const auto x = number(r.param("x"), -kCoordinate, kCoordinate);
        const auto y = number(r.param("y"), -kCoordinate, kCoordinate);
        const auto w = number(r.param("w"), 1, 8192);
        const auto h = number(r.param("h"), 1, 8192);
        // The product is taken in 64 bits; 4096×4096 is exactly 16 Mi pixels and passes, while
        // 8192×4096 is refused though each side is in range.
        if (!z || !x || !y || !w || !h || int64_t{*w} * *h > 16 * 1024 * 1024)
            return text(400, "Bad Request");
        view::Viewport v;
        // z is at most 10000, so it fits the 16-bit zoom.
        v.zoom = static_cast<uint16_t>(*z);
        v.shiftX = *x;
        v.shiftY = *y;
        v.width = *w;
        v.height = *h;
        Response res;
        // Pictures and PDFs may be kept for a minute by the browser only.
        res.extraHeaders = "Cache-Control: private, max-age=60\r\n";
        if (what == "pdf") {
            res.contentType = "application/pdf";
            res.body = m_schemes->pdf(*s, v);
            res.extraHeaders += "Content-Disposition: attachment; filename=\"scheme.pdf\"\r\n";
        } else {
            SchemeStore::PictureRequest pr;
            pr.view = v;
            // A missing or out-of-range t or m becomes -1, which asks for no halo or no frame.
            pr.trace = number(r.param("t"), 0, 100000000).value_or(-1);
            pr.mark = number(r.param("m"), 0, 100000000).value_or(-1);
            res.contentType = "image/png";
            res.body = m_schemes->png(*s, pr);
        }
        // An empty body from the store is answered as a failed drawing, 500.
        if (res.body.isEmpty()) return text(500, "Internal Server Error");
        return res;
    }
    return text(404, "Not Found");
}

}  // namespace web
