/*
 * Opens the reference tables of alias "skorna" and NPO.DB of alias "promSkorna", and chains them
 * by master links so that each child table follows the current record of its parent. Scrolling the
 * district or circuit table runs a handler. The handler converts fields from CP1251 and reports
 * captions to the observer; for a circuit, it also reports which scheme files lie beside the
 * program.
 */
#include "site/tdm.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QString>

#include "db/paths.h"
#include "platform/codec.h"
#include "platform/texts.h"
#include "site/messages.h"
#include "site/settings.h"

namespace site {

// Example: programDir "/inst/", code "12" and prefix "ss" give "/inst/vesk12/ss12.shm". The code
// is converted to UTF-8 before it is used in the folder and file names.
std::string circuitSchemePath(const std::string& programDir, const std::string& code,
                              const std::string& prefix) {
    const std::string utf8 = platform::cp1251ToUtf8(code);
    return programDir + "vesk" + utf8 + "/" + prefix + utf8 + ".shm";
}

TDM::TDM(db::Session& session, TDMObserver* observer)
    : TblPDor(session, "skorna", "Pdor.DB"),
      TblPDist(session, "skorna", "Pdist.DB"),
      TblPKr(session, "skorna", "PKr.DB"),
      TblPSTAll(session, "skorna", "PstAllDist.DB"),
      TblPodsAll(session, "skorna", "PodsAllDist.DB"),
      TblRUAll(session, "skorna", "RUAllDist.DB"),
      TblNPO(session, "promSkorna", "NPO.DB"),
      m_observer(observer) {
    // The chain runs Pdor, Pdist, PKr, then PstAllDist and PodsAllDist, then RUAllDist. Each child
    // matches more key fields than its parent, and RUAllDist also matches NKp and KodKr.
    TblPDist.setMasterLink(&TblPDor, "N", "Doroga");
    TblPKr.setMasterLink(&TblPDist, "Doroga;NDist", "Doroga;NDist");
    TblPSTAll.setMasterLink(&TblPKr, "Doroga;NDist;NKr", "Doroga;NDist;NKr");
    TblPodsAll.setMasterLink(&TblPKr, "Doroga;NDist;NKr", "Doroga;NDist;NKr");
    TblRUAll.setMasterLink(&TblPodsAll, "Doroga;NDist;NKr;NKp;KodKr", "Doroga;NDist;NKr;NKp;KodKr");
    // Only stations whose XKS is nonzero are shown.
    TblPSTAll.setFilter("XKS<>0");

    TblPDist.setAfterScroll([this](db::Table&) { districtScrolled(); });
    TblPKr.setAfterScroll([this](db::Table&) { circuitScrolled(); });
    // Moving to another substation puts the switchgear table on its last record, but only when
    // that table is open.
    TblPodsAll.setAfterScroll([this](db::Table&) {
        if (TblRUAll.active()) TblRUAll.last();
    });

    // Only these four tables are opened here. PodsAllDist, RUAllDist and NPO.DB stay closed until
    // something else opens them.
    TblPDor.open();
    TblPDist.open();
    TblPKr.open();
    TblPSTAll.open();
}

TDM::~TDM() {
    // Handlers must not reach a half-destroyed module.
    TblPDist.setAfterScroll(nullptr);
    TblPKr.setAfterScroll(nullptr);
    TblPodsAll.setAfterScroll(nullptr);
    // The destructor closes the same four tables the constructor opened.
    TblPDor.close();
    TblPDist.close();
    TblPKr.close();
    TblPSTAll.close();
}

void TDM::districtScrolled() {
    if (m_observer)
        m_observer->districtCaptionChanged(platform::cp1251ToUtf8(TblPDist.asString("NameDistPoln")));
}

void TDM::circuitScrolled() {
    const std::string code = TblPKr.asString("KodKr");
    std::string caption = platform::cp1251ToUtf8(TblPKr.asString("NameKr"));
    const std::string dir = ProgramDir();
    // The ss scheme is found whatever its letter case, so SS12.SHM also gives the caption a
    // last-edit time.
    const std::string ss = db::resolveCaseInsensitive(circuitSchemePath(dir, code, "ss"));
    const QFileInfo info(QString::fromStdString(ss));
    if (info.isFile()) {
        const QDateTime when = info.lastModified();
        const QLocale locale = QLocale::system();
        const QString text = locale.toString(when.date(), QLocale::ShortFormat) + " " +
                             locale.toString(when.time(), QLocale::LongFormat);
        // The caption reads as the name, the prefix text, the local short date, the long time and
        // a closing parenthesis.
        caption += platform::tx(messages::kLastEditPrefix) + text.toStdString() + ")";
    }
    if (m_observer) {
        m_observer->circuitCaptionChanged(caption);
        // Each flag is true when that kind of scheme file exists for the circuit, in any letter
        // case.
        m_observer->schemeKindsAvailable(db::existsCaseInsensitive(circuitSchemePath(dir, code, "sa")),
                                         db::existsCaseInsensitive(circuitSchemePath(dir, code, "sv")));
    }
    if (TblPSTAll.active()) TblPSTAll.last();
}

}  // namespace site
