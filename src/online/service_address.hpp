#pragma once
// Request addresses of the game's service. Every value that goes into an address is either checked
// (identifiers are digits, the device number six digits, tokens 32 lowercase hexadecimal digits,
// league codes three letters A-Z) or percent-encoded (the nickname), so nothing stored or received can
// add a parameter or change the path.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ok {

bool isDigits(std::string_view text);
bool isDeviceNumber(std::string_view text); // six digits
bool isToken(std::string_view text);        // 32 lowercase hexadecimal digits
bool isCountryCode(std::string_view text);  // three letters A-Z

// One parameter: its name and value, and whether the value is free text to be percent-encoded.
struct AddressPart {
    std::string_view name;
    std::string value;
    enum class Kind { Digits, Device, AccountKey, Token, DigitPair, Encoded } kind;
};

// base + "/games/Orvand_Kettle/import/" + endpoint + "&name=value"..., or nothing when a value fails
// its check (the caller logs the parameter's name, never its value).
struct GameAddress {
    std::optional<std::string> url;
    std::string badParameter;
};
GameAddress gameAddress(std::string_view base, std::string_view endpoint,
                        const std::vector<AddressPart>& parts);

// The request token of an account key: the last 16 hexadecimal digits of MD5(key), then the first 16
// of MD5(key reversed).
std::string requestToken(std::string_view accountKey);

} // namespace ok
