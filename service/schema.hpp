#pragma once

#include "service/db.hpp"

#include <climits>

namespace ok::service {

// Brings the schema to the newest version (or to an older one, for tests of a migration). Safe when
// several instances start at once.
void migrate(Database& db, int up_to_version = INT_MAX);

int schema_version(Database& db);

} // namespace ok::service
