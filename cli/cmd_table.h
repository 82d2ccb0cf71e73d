#pragma once
// skorna-cli table FILE.DB [--filter EXPR] [--password P]: a Paradox table as JSON.

#include <optional>
#include <string>

namespace cli {

/// {"fields": [{"name", "type", "size"}], "rows": [{field: value}]} of the table's records that
/// pass `filter`, one row a line. Throws db::DbError when the table cannot be read.
std::string tableJson(const std::string& file, const std::optional<std::string>& filter,
                      const std::string& password);

}  // namespace cli
