#pragma once

#include "service/db.hpp"

#include <cstdint>
#include <string_view>

namespace ok::service {

// Stores `value` under `key` unless the key exists; returns the stored value either way. The
// first instance to start fixes values such as the season calendar's origin for all others.
std::int64_t meta_init(Database& db, std::string_view key, std::int64_t value);

} // namespace ok::service
