/*
 * Opens three linked master-detail tables with the data module's filters, then moves each onto the
 * record that the data module's matching table stands on; close() must come first so the new
 * filters apply on opening.
 */
#include "site/adapttables.h"

#include "site/tdm.h"

namespace site {

namespace {

// Puts `own` on the record `other` stands on, found by its key field.
void follow(db::Table& own, db::Table& other, const char* key) {
    // Does nothing when the data module's table is closed or empty, or when this one has no
    // records.
    if (!other.active() || other.isEmpty() || own.isEmpty()) return;
    own.locate(key, other.asString(key));
}

}  // namespace

AdaptTables::AdaptTables(db::Session& session)
    : TblPDor(session, "skorna", "Pdor.DB"),
      TblPDist(session, "skorna", "Pdist.DB"),
      TblPKr(session, "skorna", "PKr.DB") {
    TblPDist.setMasterLink(&TblPDor, "N", "Doroga");
    // The circuit table follows its district through both key fields.
    TblPKr.setMasterLink(&TblPDist, "Doroga;NDist", "Doroga;NDist");
}

void AdaptTables::openLike(TDM& dm) {
    close();
    TblPDor.setFilter(dm.TblPDor.filter());
    TblPDist.setFilter(dm.TblPDist.filter());
    TblPKr.setFilter(dm.TblPKr.filter());
    TblPDor.open();
    TblPDist.open();
    TblPKr.open();
    // Masters are placed before their details.
    follow(TblPDor, dm.TblPDor, "N");
    follow(TblPDist, dm.TblPDist, "NDist");
    follow(TblPKr, dm.TblPKr, "NKr");
}

void AdaptTables::close() {
    // Closes in the reverse order of opening, details before masters.
    TblPKr.close();
    TblPDist.close();
    TblPDor.close();
}

}  // namespace site
