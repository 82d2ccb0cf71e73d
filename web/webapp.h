#pragma once
// What skorna-web answers: the start page, the scheme pages, their pictures, states, find and
// trace, all addressed by circuit code, scheme letter and row or equipment code. Reads the
// installation and writes nothing into it.

#include <memory>
#include <string>

#include "web/district.h"
#include "web/schemes.h"
#include "web/server.h"

namespace db {
class Session;
}

namespace web {

class WebApp {
public:
    /// Reads the district of `programDir` (ending in '/'). Throws std::exception when its
    /// directory tables cannot be read.
    explicit WebApp(std::string programDir);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    Response handle(const Request& request);
    SchemeStore& schemes() { return *m_schemes; }
    const District& district() const { return m_district; }

private:
    Response startPage(const Request& r);
    Response schemePage(const Request& r);
    Response api(const Request& r, const QString& what);

    std::string m_programDir;
    std::unique_ptr<db::Session> m_session;
    District m_district;
    std::unique_ptr<SchemeStore> m_schemes;
};

/// HTML text with &, <, >, " and ' escaped.
QString escapeHtml(const QString& text);

}  // namespace web
