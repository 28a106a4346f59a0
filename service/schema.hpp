#pragma once

#include "service/db.hpp"

namespace ok::service {

// Brings the schema to the newest version. Safe when several instances start at once.
void migrate(Database& db);

int schema_version(Database& db);

} // namespace ok::service
