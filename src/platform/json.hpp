#pragma once
// The parsed reply document of a service request, read through five accessors. Object members keep
// their document order, because some replies are read by position.
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ok {

// One value of a parsed document, or the missing node. Reading through a missing node gives the
// missing node again, so a handler can chain accessors and check the final reading once. A node keeps
// its document alive, so it may be held across a routine's waits.
class JsonNode {
  public:
    JsonNode() = default; // the missing node
    JsonNode(std::shared_ptr<const nlohmann::ordered_json> document, const nlohmann::ordered_json* value);

    bool exists() const { return value_ != nullptr; }

    // Member by name; missing unless this is an object with that member.
    JsonNode member(std::string_view name) const;
    // On an array the element at index; on an object the value of the member at index in document
    // order; missing otherwise or out of range.
    JsonNode at(std::size_t index) const;
    // Number of elements of an array; nothing for any other value.
    std::optional<std::size_t> count() const;
    // Only a JSON integer that fits an int; a string ("1"), real (1.0), boolean, null or missing value
    // gives nothing.
    std::optional<int> integer() const;
    // The value written as text: a string gives its characters, an integer its decimal digits, any
    // other value its compact JSON text ("true", "1.5", "{}"). Nothing only for the missing node.
    std::optional<std::string> text() const;

  private:
    std::shared_ptr<const nlohmann::ordered_json> document_;
    const nlohmann::ordered_json* value_ = nullptr;
};

// The outcome of parsing a reply body: the root node, or why the body is not JSON.
struct JsonParseResult {
    std::optional<JsonNode> document;
    std::string error;
    explicit operator bool() const { return document.has_value(); }
};

// Never throws: a malformed body yields the error.
JsonParseResult parseJson(std::string_view body);

} // namespace ok
