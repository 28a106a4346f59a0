#pragma once
// Nicknames: what may be one, and the keys that keep two from looking the same.

#include <optional>
#include <string>
#include <string_view>

namespace ok::service {

inline constexpr std::size_t max_nickname_chars = 16;

// Why a decoded nickname is refused, or nothing when it is acceptable: valid UTF-8, 1 to 16
// characters, no control, format, invisible, bidirectional-control, separator or unassigned
// characters, no space at either end, and no combining mark without a letter to sit on or stacked
// past what writing needs.
std::optional<std::string> nickname_problem(std::string_view name);

// Names are unique regardless of letter case and compatibility forms: the name's NFKC case fold
// (a redundant dot above a dotted letter dropped, so Turkish "İ" folds as "i" does).
std::string name_key(std::string_view name);

// The confusable skeleton of the name, taken regardless of letter case: names that only look alike
// ("paypal" with a Cyrillic "а", "rn" for "m", "I" for "l") share it.
std::string name_skeleton(std::string_view name);

} // namespace ok::service
