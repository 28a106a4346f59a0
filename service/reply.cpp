#include "service/reply.hpp"

namespace ok::service {

Reply success(Json members) {
    Json body = {{"status", 1}};
    // Moved, not copied: members may hold a whole leaderboard page.
    for (auto& [key, value] : members.items())
        body[key] = std::move(value);
    return {200, std::move(body)};
}

Reply refusal(const std::string& code, const std::string& message) {
    return {200, Json{{"status", 0}, {"code", code}, {"message", message}}};
}

Reply error_reply(int http_status, const std::string& code, const std::string& message) {
    return {http_status, Json{{"status", 0}, {"code", code}, {"error", message}}};
}

} // namespace ok::service
