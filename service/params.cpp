/*
 * Splits and decodes request parameters into name and value pairs, then reads typed values from
 * them, refusing malformed input with a BadRequest of status 400. Params::parse and Params::of
 * fill the list and keep its names unique. The typed readers all go through text, which checks
 * presence and length before they look at the characters.
 */
#include "service/params.hpp"

#include <algorithm>

namespace ok::service {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

BadRequest bad_parameter(std::string_view name, std::string_view what) {
    return BadRequest(400, "bad_parameter", "parameter '" + std::string(name) + "' " + std::string(what));
}

} // namespace

std::string percent_decode(std::string_view raw, std::string_view what) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // A digit missing at the end counts as a bad one, so "%4" is refused just as "%zz" is.
            // "%41" gives 4 * 16 + 1 = 65, the letter "A".
            int hi = i + 1 < raw.size() ? hex_value(raw[i + 1]) : -1;
            int lo = i + 2 < raw.size() ? hex_value(raw[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                throw BadRequest(400, "bad_encoding", std::string(what) + " has broken percent-encoding");
            char decoded = static_cast<char>(hi * 16 + lo);
            // An encoded NUL would end the text early wherever it is read as a C string, as
            // PostgreSQL parameters are.
            if (decoded == '\0')
                throw BadRequest(400, "bad_encoding", std::string(what) + " has an encoded NUL byte");
            out += decoded;
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Splitting comes before decoding, so an encoded separator stays inside its value: "a=1%262" is
// one parameter with the value "1&2".
Params Params::parse(std::string_view query) {
    Params params;
    // Empty items are skipped but still counted, so in "&&%zz=1" the broken name is reported as
    // parameter 3.
    for (int position = 1; !query.empty(); ++position) {
        std::size_t amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (item.empty()) continue;
        // Only the first "=" splits: "a=b=c" has the value "b=c". Without one, the whole item is
        // the name and the value is empty.
        std::size_t eq = item.find('=');
        // A name that does not decode has no name to give: its position names it instead.
        std::string name =
            percent_decode(item.substr(0, eq), "the name of parameter " + std::to_string(position));
        std::string value = eq == std::string_view::npos
                                ? std::string{}
                                : percent_decode(item.substr(eq + 1), "parameter '" + name + "'");
        // Names are compared after decoding, so "a=1&%61=2" is a duplicate.
        if (params.has(name))
            throw BadRequest(400, "duplicate_parameter", "parameter '" + name + "' given twice");
        params.items_.emplace_back(std::move(name), std::move(value));
    }
    return params;
}

// Names and values are taken as they stand, without percent-decoding.
Params Params::of(std::vector<std::pair<std::string, std::string>> fields) {
    Params params;
    for (auto& [name, value] : fields) {
        if (params.has(name))
            throw BadRequest(400, "duplicate_parameter", "parameter '" + name + "' given twice");
        params.items_.emplace_back(std::move(name), std::move(value));
    }
    return params;
}

bool Params::has(std::string_view name) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& item) { return item.first == name; });
}

// The reference points into items_, so it must not outlive this object.
const std::string& Params::required(std::string_view name) const {
    for (const auto& [n, v] : items_)
        if (n == name) return v;
    throw BadRequest(400, "missing_parameter", "parameter '" + std::string(name) + "' is missing");
}

const std::string& Params::text(std::string_view name, std::size_t max_bytes) const {
    const std::string& v = required(name);
    if (v.size() > max_bytes)
        throw BadRequest(400, "too_long", "parameter '" + std::string(name) + "' is too long");
    return v;
}

// The length check keeps the sum from overflowing as long as max_digits is at most 18. Leading
// zeros count as digits, and out is written only on success.
bool parse_digits(std::string_view s, int max_digits, std::int64_t& out) {
    if (s.empty() || s.size() > static_cast<std::size_t>(max_digits)) return false;
    std::int64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

// The 64-byte cap comes first: a longer text is "too_long", while a shorter one with too many
// digits is "bad_parameter".
std::int64_t Params::digits(std::string_view name, int max_digits) const {
    std::int64_t n = 0;
    if (!parse_digits(text(name, 64), max_digits, n))
        throw bad_parameter(name, "must be 1 to " + std::to_string(max_digits) + " digits");
    return n;
}

// The sign is not counted in max_digits, so "-12" passes with a limit of 2; a lone "-" leaves no
// digits and is refused.
std::int64_t Params::signed_digits(std::string_view name, int max_digits) const {
    std::string_view v = text(name, 64);
    bool negative = v.starts_with('-');
    std::int64_t n = 0;
    if (!parse_digits(negative ? v.substr(1) : v, max_digits, n))
        throw bad_parameter(name,
                            "must be a whole number of up to " + std::to_string(max_digits) + " digits");
    return negative ? -n : n;
}

// A second comma lands in the second group and fails there as a non-digit, so "1,2,3" is refused.
std::pair<std::int64_t, std::int64_t> Params::digit_pair(std::string_view name, int max_digits) const {
    std::string_view v = text(name, 64);
    std::size_t comma = v.find(',');
    std::pair<std::int64_t, std::int64_t> out;
    if (comma == std::string_view::npos || !parse_digits(v.substr(0, comma), max_digits, out.first) ||
        !parse_digits(v.substr(comma + 1), max_digits, out.second))
        throw bad_parameter(name, "must be two numbers separated by a comma");
    return out;
}

const std::string& Params::hex32(std::string_view name) const {
    const std::string& v = text(name, 64);
    bool ok = v.size() == 32 && std::all_of(v.begin(), v.end(), [](char c) {
                  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
              });
    if (!ok) throw bad_parameter(name, "must be 32 lowercase hex digits");
    return v;
}

} // namespace ok::service
