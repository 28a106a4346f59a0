/*
 * Builds the addresses of service requests and the token derived from an account key. gameAddress
 * checks each part against the format of its kind before appending it, and one bad part yields the
 * part's name instead of an address. The format checks accept ASCII characters only.
 */
#include "online/service_address.hpp"

#include <algorithm>

#include "platform/http.hpp"
#include "platform/md5.hpp"

namespace ok {

bool isDigits(std::string_view text) {
    // all_of is true for an empty range, so empty text has to be refused separately.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isDeviceNumber(std::string_view text) {
    return text.size() == 6 && isDigits(text);
}

bool isToken(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool isCountryCode(std::string_view text) {
    return text.size() == 3 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

namespace {

// "<id>_<device>" or a bare device number.
bool isAccountKey(std::string_view text) {
    // "482_123456" passes. A second underscore fails, because all that follows the first must be
    // six digits.
    const size_t cut = text.find('_');
    if (cut == std::string_view::npos) return isDeviceNumber(text);
    return isDigits(text.substr(0, cut)) && isDeviceNumber(text.substr(cut + 1));
}

bool isDigitPair(std::string_view text) {
    // "0,5" passes, while "3", "3," and "1,2,3" do not.
    const size_t cut = text.find(',');
    return cut != std::string_view::npos && isDigits(text.substr(0, cut)) && isDigits(text.substr(cut + 1));
}

bool passes(const AddressPart& part) {
    switch (part.kind) {
    case AddressPart::Kind::Digits:
        return isDigits(part.value);
    case AddressPart::Kind::Device:
        return isDeviceNumber(part.value);
    case AddressPart::Kind::AccountKey:
        return isAccountKey(part.value);
    case AddressPart::Kind::Token:
        return isToken(part.value);
    case AddressPart::Kind::DigitPair:
        return isDigitPair(part.value);
    case AddressPart::Kind::Encoded:
        // Free text needs no format check because gameAddress percent-encodes it.
        return true;
    }
    return false;
}

} // namespace

GameAddress gameAddress(std::string_view base, std::string_view endpoint,
                        const std::vector<AddressPart>& parts) {
    std::string url = std::string(base) + "/games/Orvand_Kettle/import/" + std::string(endpoint);
    for (const AddressPart& part : parts) {
        if (!passes(part)) return {std::nullopt, std::string(part.name)};
        const bool encode = part.kind == AddressPart::Kind::Encoded;
        url += "&" + std::string(part.name) + "=" + (encode ? percentEncode(part.value) : part.value);
    }
    return {std::move(url), {}};
}

std::string requestToken(std::string_view accountKey) {
    std::string reversed(accountKey.rbegin(), accountKey.rend());
    // Joins the last 16 characters of the key's MD5 to the first 16 of the reversed key's MD5,
    // giving the 32 that isToken expects.
    return md5Hex(accountKey).substr(16) + md5Hex(reversed).substr(0, 16);
}

} // namespace ok
