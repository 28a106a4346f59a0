#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace ok::service {

// Object members keep their order: the game reads some replies by position.
using Json = nlohmann::ordered_json;

struct Reply {
    int http_status = 200;
    Json body;
    std::int64_t retry_after = 0; // seconds, sent as Retry-After when set
};

// {"status": 1, ...members}
Reply success(Json members = Json::object());
// An application refusal: HTTP 200 with status 0, so the game takes its own failure path.
Reply refusal(const std::string& code, const std::string& message);
// Malformed or unroutable input: a 4xx with a JSON body naming what was wrong.
Reply error_reply(int http_status, const std::string& code, const std::string& message);

} // namespace ok::service
