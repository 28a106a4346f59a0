#pragma once
// The service's command line.

#include "service/log.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ok::service {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8686;
    std::string database; // "sqlite:PATH" or "postgresql://..."
    int seed_bots = 300;
    LogLevel log_level = LogLevel::info;
    int threads = 0;                   // request worker threads; 0: a few per core, by database
    int connections_per_address = 256; // open connections one client address may hold
    // A result reported sooner than this after its match started does not count.
    int min_match_seconds = 15;
    // A started match not reported for this long counts as left, and its player pays at the next login.
    int leaver_seconds = 30 * 60;
    // Proxies whose X-Forwarded-For header names the client, as canonical addresses.
    std::vector<std::string> trusted_proxies;
};

// Options, or the exit code when the command line ends the program (help, or an error already
// reported on standard error).
std::variant<Options, int> parse_options(int argc, const char* const* argv);

// "HOST:PORT" with a port from 0 to 65535; an IPv6 host goes in brackets.
bool parse_listen(std::string_view text, std::string& host, int& port);

// sqlite:$XDG_DATA_HOME/orvand-kettle/service.db, or under ~/.local/share without XDG_DATA_HOME.
std::string default_database_url();

} // namespace ok::service
