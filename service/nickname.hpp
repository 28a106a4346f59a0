#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ok::service {

inline constexpr std::size_t max_nickname_chars = 16;

// Why a decoded nickname is refused, or nothing when it is acceptable: valid UTF-8, 1 to 16
// characters, no control characters, not only spaces.
std::optional<std::string> nickname_problem(std::string_view name);

// Names are unique regardless of letter case: this folds the cases of the Latin, Greek and Cyrillic
// letters so that "Ayşe" and "AYŞE" share a key.
std::string name_key(std::string_view name);

} // namespace ok::service
