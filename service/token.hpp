#pragma once
// The game's request token and the digests the service keeps instead of secrets.

#include <string>
#include <string_view>

namespace ok::service {

std::string md5_hex(std::string_view data);
std::string sha256_hex(std::string_view data);

// The game's token for an account key: the last 16 hex digits of MD5(key) followed by the first 16
// of MD5(reversed key).
std::string request_token(std::string_view account_key);

// Compares without an early exit, so the time taken tells nothing about where a guess went wrong.
bool same_secret(std::string_view expected, std::string_view given);

// n random bytes from the system's generator, as 2n lowercase hex digits.
std::string random_hex(std::size_t bytes);

} // namespace ok::service
