#pragma once
// The MD5 digest the online identity is built from.
#include <string>
#include <string_view>

namespace ok {

// MD5 of the bytes of text, as 32 lowercase hexadecimal digits (two per byte).
std::string md5Hex(std::string_view text);

} // namespace ok
