/*
 * Wraps a parsed JSON document in nodes that pair a shared owner with a pointer to one value
 * inside it. parseJson() makes the root node, and member() and at() derive further nodes that
 * share the same document. A wrong type or a missing value gives an empty result instead of an
 * exception.
 */
#include "platform/json.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace ok {

using Json = nlohmann::ordered_json;

// value must point into document, because the shared pointer is what keeps it valid.
JsonNode::JsonNode(std::shared_ptr<const Json> document, const Json* value)
    : document_(std::move(document)), value_(value) {}

JsonNode JsonNode::member(std::string_view name) const {
    if (!value_ || !value_->is_object()) return {};
    auto found = value_->find(std::string(name));
    if (found == value_->end()) return {};
    return {document_, &*found};
}

JsonNode JsonNode::at(std::size_t index) const {
    if (!value_) return {};
    if (value_->is_array()) {
        const auto& elements = value_->get_ref<const Json::array_t&>();
        return index < elements.size() ? JsonNode(document_, &elements[index]) : JsonNode();
    }
    if (value_->is_object()) {
        // The ordered object is a vector of members in document order, so this is direct indexing.
        const auto& members = value_->get_ref<const Json::object_t&>();
        return index < members.size() ? JsonNode(document_, &(members.begin() + index)->second) : JsonNode();
    }
    return {};
}

std::optional<std::size_t> JsonNode::count() const {
    if (!value_ || !value_->is_array()) return std::nullopt;
    return value_->size();
}

std::optional<int> JsonNode::integer() const {
    if (!value_) return std::nullopt;
    // The library also counts unsigned numbers as integers, so this test comes first; otherwise a
    // huge unsigned value would be read as signed. 2147483647 is accepted and 2147483648 gives
    // nothing.
    if (value_->is_number_unsigned()) {
        auto v = value_->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(v);
    }
    if (value_->is_number_integer()) {
        auto v = value_->get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(v);
    }
    return std::nullopt;
}

std::optional<std::string> JsonNode::text() const {
    if (!value_) return std::nullopt;
    if (value_->is_string()) return value_->get<std::string>();
    // Invalid UTF-8 is replaced, as the default handler would throw.
    return value_->dump(-1, ' ', false, Json::error_handler_t::replace);
}

JsonParseResult parseJson(std::string_view body) {
    try {
        auto document = std::make_shared<const Json>(Json::parse(body.begin(), body.end()));
        // Taken before the move below empties document.
        const Json* root = document.get();
        return {JsonNode(std::move(document), root), {}};
    } catch (const Json::exception& e) {
        return {std::nullopt, e.what()};
    }
}

} // namespace ok
