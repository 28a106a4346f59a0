#pragma once
// Parameters of the game's requests. The game builds its queries by concatenation, so the service
// checks every value itself: malformed input is refused with a 4xx and a JSON error naming the
// parameter (never echoing its value, which may be a token).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ok::service {

class BadRequest : public std::runtime_error {
  public:
    BadRequest(int http_status, std::string code, const std::string& message)
        : std::runtime_error(message), http_status_(http_status), code_(std::move(code)) {}
    int http_status() const { return http_status_; }
    const std::string& code() const { return code_; }

  private:
    int http_status_;
    std::string code_;
};

// Strict percent-decoding of a query value: "%" needs two hex digits, "+" is a space, and a decoded
// NUL byte is refused. `what` names the decoded text in the error ("parameter 'page'").
std::string percent_decode(std::string_view raw, std::string_view what);

class Params {
  public:
    // "a=1&b=2": names and values are percent-decoded; a name given twice is refused.
    static Params parse(std::string_view query);
    // Fields that arrived already split (a multipart form); a name given twice is refused.
    static Params of(std::vector<std::pair<std::string, std::string>> fields);

    bool has(std::string_view name) const;
    // The decoded value, at most max_bytes long.
    const std::string& text(std::string_view name, std::size_t max_bytes) const;
    // 1 to max_digits decimal digits.
    std::int64_t digits(std::string_view name, int max_digits) const;
    // As digits, with an optional leading minus sign.
    std::int64_t signed_digits(std::string_view name, int max_digits) const;
    // Two digit groups separated by a comma: "12,7".
    std::pair<std::int64_t, std::int64_t> digit_pair(std::string_view name, int max_digits) const;
    // Exactly 32 lowercase hex digits.
    const std::string& hex32(std::string_view name) const;

  private:
    const std::string& required(std::string_view name) const;

    std::vector<std::pair<std::string, std::string>> items_;
};

// Parses 1 to max_digits decimal digits; false for anything else.
bool parse_digits(std::string_view s, int max_digits, std::int64_t& out);

} // namespace ok::service
