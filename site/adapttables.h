#pragma once
// The adaptation window's own handles on the railway, district and circuit tables. They are linked
// master to detail like the data module's but nobody listens to them, so what the administrator
// browses there leaves the main window's railway, district and circuit alone until the next start.

#include "db/session.h"
#include "db/table.h"

namespace site {

class TDM;

class AdaptTables {
public:
    /// Creates the handles, closed. The session must outlive them.
    explicit AdaptTables(db::Session& session);
    AdaptTables(const AdaptTables&) = delete;
    AdaptTables& operator=(const AdaptTables&) = delete;

    /// Opens the tables with the data module's filters (the installation's railway and district)
    /// on the records the data module's tables stand on. Throws db::DbError.
    void openLike(TDM& dm);
    void close();

    db::Table TblPDor;
    db::Table TblPDist;
    db::Table TblPKr;
};

}  // namespace site
