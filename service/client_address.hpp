#pragma once
// The address a request is counted under by the limits on guessing and the write budgets.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ok::service {

// The canonical text of an IPv4 or IPv6 address (an IPv4 address mapped into IPv6 as IPv4), or
// nothing when `text` is not one.
std::optional<std::string> canonical_address(std::string_view text);

// The client's address: the peer's, unless the peer is one of `trusted_proxies`; then the nearest
// address in `forwarded_for` (X-Forwarded-For, each proxy appending the address it saw) that is
// not a trusted proxy. A header the proxies did not write well counts as the peer's own request.
// IPv6 clients are counted by their /64, the block a single subscriber is given.
std::string client_address(std::string_view peer, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted_proxies);

} // namespace ok::service
