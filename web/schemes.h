#pragma once
// The schemes the server has open: each loaded once as the viewer's panel loads it, with its
// states from its circuit's NPO.DB, and drawn on request through the viewer's own drawing path
// for exactly the view a page asks for. The states of every open scheme follow NPO.DB; what
// changed is told through a callback as the state codes alone, never the drawing.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geom.h"
#include "view/viewport.h"
#include "web/district.h"

namespace db {
class Session;
}

namespace web {

struct OpenScheme;
struct CircuitStates;

/// A state square: the object's index and its rectangle in scheme units.
struct Square {
    int index = -1;
    platform::Rect rect;
};

class SchemeStore {
public:
    /// `session` and `district` must outlive the store; nothing is written through them.
    SchemeStore(db::Session& session, const District& district, std::string programDir);
    ~SchemeStore();
    SchemeStore(const SchemeStore&) = delete;
    SchemeStore& operator=(const SchemeStore&) = delete;

    /// Told the group key of a scheme and the JSON of its states when they changed.
    std::function<void(const QString& group, const QByteArray& json)> onStates;

    /// The open scheme for `ref`, loaded now when needed; null when there is no such scheme or it
    /// cannot be loaded (then `error` says why, in the viewer's words).
    OpenScheme* open(const SchemeRef& ref, std::string* error = nullptr);

    /// The extent of a scheme's objects, scheme units.
    static platform::Rect boundsOf(const OpenScheme& s);
    /// The group key of a scheme's event stream.
    static QString groupOf(const SchemeRef& ref);

    /// {"bounds":[l,t,r,b],"squares":[[l,t,r,b]...],...states}
    QByteArray squaresJson(OpenScheme& s);
    /// {"version":n,"states":"10?...","problem":"...","since":"..."}: one character a square.
    QByteArray statesJson(OpenScheme& s);
    /// The matches of find, in its order.
    QByteArray findJson(OpenScheme& s, const QString& sought);
    /// The object under a scheme point, and the detail scheme it opens if any.
    QByteArray hitJson(OpenScheme& s, platform::Point p);

    struct PictureRequest {
        view::Viewport view;
        int trace = -1;  ///< object whose network is haloed
        int mark = -1;   ///< object framed as find's current match
    };
    /// PNG of the view, drawn as `skorna-cli render` draws it, with the operator's overlay.
    QByteArray png(OpenScheme& s, const PictureRequest& r);
    /// PDF of the view, as the windows export it.
    QByteArray pdf(OpenScheme& s, const view::Viewport& v);

    /// Looks at every watched NPO.DB now (tests; the watches look by themselves).
    void checkStates();

private:
    CircuitStates& statesOf(const std::string& circuit);
    void refreshed(CircuitStates& c, bool changed);

    db::Session& m_session;
    const District& m_district;
    std::string m_programDir;
    std::map<std::string, std::unique_ptr<OpenScheme>> m_open;       // by path
    std::map<std::string, std::unique_ptr<CircuitStates>> m_states;  // by circuit code
    int m_aliasCounter = 0;
};

}  // namespace web
