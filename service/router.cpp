/*
 * Turns a raw request target into a reply. dispatch() works out the client's address, lets route()
 * choose the handler, and makes an error reply of what route() throws. route() hands back the
 * endpoint's name through a reference, so a log line can still name it after a throw. reads_only()
 * sorts requests without touching the service, but cuts the target with the same helper, so the
 * two must keep agreeing on prefixes and separators.
 */
#include "service/router.hpp"

#include "service/client_address.hpp"
#include "service/log.hpp"

#include <algorithm>
#include <array>
#include <chrono>

namespace ok::service {
namespace {

constexpr std::string_view game_prefix = "/games/Orvand_Kettle/import/";

// Cuts at the first `c` only and drops it: "getUsers&a=1&b=2" gives "getUsers" and "a=1&b=2".
// Without a `c` the second part is empty. Both parts point into the text of `s`, which must
// outlive them.
std::pair<std::string_view, std::string_view> split_at(std::string_view s, char c) {
    std::size_t at = s.find(c);
    if (at == std::string_view::npos) return {s, {}};
    return {s.substr(0, at), s.substr(at + 1)};
}

Reply wrong_method() {
    return error_reply(405, "method_not_allowed", "this path does not take this method");
}

Reply unknown() {
    return error_reply(404, "unknown_endpoint", "no such endpoint");
}

constexpr std::array<std::string_view, 5> read_only_endpoints = {"getBoard", "getMyInfo", "getUsers2",
                                                                 "getUsers", "getSeasonInfo"};

} // namespace

// Unlisted endpoints and the league paths give false, so a new look-up counts as a writer until it
// is listed.
bool Router::reads_only(std::string_view method, std::string_view target) {
    if (method != "GET") return false;
    if (target.starts_with(game_prefix)) {
        std::string_view endpoint = split_at(target.substr(game_prefix.size()), '&').first;
        return std::find(read_only_endpoints.begin(), read_only_endpoints.end(), endpoint) !=
               read_only_endpoints.end();
    }
    return split_at(target, '?').first == "/health";
}

Reply Router::dispatch(std::string_view method, std::string_view target, const std::string& peer,
                       const std::function<Params()>& form, std::string_view forwarded_for) {
    auto started = std::chrono::steady_clock::now();
    const std::string client = client_address(peer, forwarded_for, service_.config().trusted_proxies);
    std::string name = "unknown";
    Reply reply;
    try {
        // The first matching handler wins, so std::exception must stay last.
        reply = route(method, target, client, form, name);
    } catch (const BadRequest& e) {
        reply = error_reply(e.http_status(), e.code(), e.what());
    } catch (const DbError& e) {
        log::error(name + ": storage failed: " + e.what());
        reply =
            error_reply(503, "storage_unavailable", "the service's storage is not available; retry later");
    } catch (const std::exception& e) {
        log::error(name + ": " + e.what());
        reply = error_reply(500, "internal_error", "the service failed on this request");
    }
    if (log::enabled(LogLevel::debug)) {
        auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        // A refusal also has HTTP status 200, so its code is logged to tell it from a success.
        std::string outcome = reply.body.is_object() && reply.body.contains("code")
                                  ? " " + reply.body["code"].get<std::string>()
                                  : "";
        log::debug(std::string(method) + " " + name + " -> " + std::to_string(reply.http_status) + outcome +
                   " in " + std::to_string(us.count()) + " us from " + client);
    }
    return reply;
}

Reply Router::route(std::string_view method, std::string_view target, const std::string& client,
                    const std::function<Params()>& form, std::string& name) {
    if (target.size() > max_target_bytes)
        return error_reply(414, "too_long", "the request target is too long");
    std::string_view t = target;
    if (t.starts_with(game_prefix)) {
        auto [endpoint, query] = split_at(t.substr(game_prefix.size()), '&');
        // Tested before the method, so an unknown endpoint gets 404 even on a POST. `name` is set
        // only afterwards, so an endpoint the game does not know is logged as "unknown".
        if (!service_.game().knows(endpoint)) return unknown();
        name = endpoint;
        if (method != "GET") return wrong_method();
        return service_.game().handle(endpoint, Params::parse(query), client);
    }
    auto [path, query] = split_at(t, '?');
    // "/import.php?send_score&a=1" gives the action "send_score" and the rest "a=1".
    auto [action, rest] = split_at(query, '&');
    if (path == "/health") {
        name = "health";
        if (method != "GET") return wrong_method();
        if (!service_.healthy())
            return error_reply(503, "storage_unavailable", "the database does not answer");
        return success();
    }
    // send_score is kept out here, so a GET cannot reach it through /export.php; it falls through
    // to the 404.
    if (path == "/export.php" && service_.league().knows(action) && action != "send_score") {
        name = action;
        if (method != "GET") return wrong_method();
        return service_.league().handle(action, Params::parse(rest), client);
    }
    if (path == "/import.php" && action == "send_score") {
        name = action;
        if (method != "POST") return wrong_method();
        // The form is read only here, once path, action and method have all matched.
        return service_.league().handle(action, form(), client);
    }
    return unknown();
}

} // namespace ok::service
