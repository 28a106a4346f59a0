#pragma once
// Maps the game's request targets to the service's parts. The game's own paths carry their
// parameters after "&" with no "?", so targets are split here rather than by the HTTP library.

#include "service/params.hpp"
#include "service/reply.hpp"
#include "service/service.hpp"

#include <functional>
#include <string>

namespace ok::service {

inline constexpr std::size_t max_target_bytes = 2048;

class Router {
  public:
    explicit Router(Service& service) : service_(service) {}

    // `target` is the raw request target, undecoded; `peer` the connection's remote address and
    // `forwarded_for` its X-Forwarded-For header, read only when the peer is a trusted proxy.
    // `form` reads a POST's fields when needed. Never throws: every failure becomes a reply.
    Reply dispatch(std::string_view method, std::string_view target, const std::string& peer,
                   const std::function<Params()>& form, std::string_view forwarded_for = {});

    // Whether the request only reads storage, so it cannot wait for a writer: the game's look-ups and
    // /health. (A rank look-up writes once for a player found to have left a match.)
    static bool reads_only(std::string_view method, std::string_view target);

  private:
    Reply route(std::string_view method, std::string_view target, const std::string& client,
                const std::function<Params()>& form, std::string& name);

    Service& service_;
};

} // namespace ok::service
