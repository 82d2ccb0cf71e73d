#pragma once
// TDM: the directory tables that the windows browse, linked master to detail, with the after-scroll
// rules that keep the main window's labels and scheme-kind buttons in step with the current circuit.
// What it would do to labels and buttons goes to a TDMObserver, which the main window fills.

#include <string>

#include "db/session.h"
#include "db/table.h"

namespace site {

/// News from the data module to the main window. Texts are UTF-8.
class TDMObserver {
public:
    virtual ~TDMObserver() = default;
    /// LblDist: the current district's full name.
    virtual void districtCaptionChanged(const std::string& text) = 0;
    /// LblKr: the current circuit's name and the date of its sectioning scheme.
    virtual void circuitCaptionChanged(const std::string& text) = 0;
    /// RB3 and RB4: whether the circuit has a line scheme and an external-supply scheme.
    virtual void schemeKindsAvailable(bool lineScheme, bool externalScheme) = 0;
};

class TDM {
public:
    /// Creates the tables and opens the railway, district, circuit and station-list tables. Throws
    /// db::DbError when one cannot be opened. `observer` may be null; not owned.
    TDM(db::Session& session, TDMObserver* observer);
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    void setObserver(TDMObserver* observer) { m_observer = observer; }

    db::Table TblPDor;
    db::Table TblPDist;
    db::Table TblPKr;
    db::Table TblPSTAll;
    db::Table TblPodsAll;
    db::Table TblRUAll;
    db::Table TblNPO;

private:
    void districtScrolled();
    void circuitScrolled();

    TDMObserver* m_observer;
};

/// Path of a circuit's scheme file: ProgramDir + "vesk" + code + "/" + prefix + code + ".shm"
/// (prefix "ss", "sa", "sv", ...). `code` is Windows-1251; the path is UTF-8.
std::string circuitSchemePath(const std::string& programDir, const std::string& code,
                              const std::string& prefix);

}  // namespace site
