/*
 * Turns a connection's peer address and its forwarding header into the text key a request is
 * counted under. Addresses are parsed and printed again so that different spellings of one address
 * compare equal. The header is read from its right end for as long as the current address is on
 * the trusted list, and the final address is shortened to its key.
 */
#include "service/client_address.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace ok::service {
namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string ipv6_text(const in6_addr& a) {
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &a, text, sizeof text);
    return text;
}

bool is_ipv4_mapped(const in6_addr& a) {
    static constexpr std::array<unsigned char, 12> prefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(a.s6_addr, prefix.data(), prefix.size()) == 0;
}

// The key of a canonical address: IPv4 whole, IPv6 by its first 64 bits.
std::string counted_as(const std::string& address) {
    in6_addr a{};
    // IPv4 text, and a peer that is no address at all, fail this parse and are used unchanged.
    if (inet_pton(AF_INET6, address.c_str(), &a) != 1) return address;
    std::fill(a.s6_addr + 8, a.s6_addr + 16, 0);
    return ipv6_text(a) + "/64";
}

} // namespace

std::optional<std::string> canonical_address(std::string_view text) {
    // No valid address text is this long. The copy below is needed because inet_pton wants a
    // terminated string, which a view does not promise.
    if (text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    std::string s(text);
    in_addr v4{};
    if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
        char out[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &v4, out, sizeof out);
        return std::string(out);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, s.c_str(), &v6) != 1) return std::nullopt;
    if (is_ipv4_mapped(v6)) {
        // A mapped address carries the IPv4 bytes in its last four, so both forms of one address
        // get the same text.
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        char out[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &v4, out, sizeof out);
        return std::string(out);
    }
    return ipv6_text(v6);
}

std::string client_address(std::string_view peer, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted_proxies) {
    std::string client = canonical_address(peer).value_or(std::string(peer));
    auto trusted = [&](const std::string& a) {
        // The comparison is by exact text, so a listed proxy address matches only in its canonical
        // spelling.
        return std::find(trusted_proxies.begin(), trusted_proxies.end(), a) != trusted_proxies.end();
    };
    // Walk back from the hop nearest to us while the hop that wrote the entry is trusted.
    while (trusted(client) && !forwarded_for.empty()) {
        std::size_t comma = forwarded_for.rfind(',');
        std::string_view entry =
            trimmed(comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1));
        forwarded_for = comma == std::string_view::npos ? std::string_view{} : forwarded_for.substr(0, comma);
        std::optional<std::string> hop = canonical_address(entry);
        // An unreadable entry ends the walk and the last good address stands.
        if (!hop) break;
        client = *hop;
    }
    return counted_as(client);
}

} // namespace ok::service
