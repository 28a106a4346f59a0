/*
 * Turns the command line into an Options value, or into an exit code when the program should end.
 * Flags write straight into one Options object, so its defaults stand for whatever is not given.
 * CLI11 checks single values as it parses; the listen address, the relation between the two match
 * times and the proxy addresses are checked afterwards.
 */
#include "service/options.hpp"

#include "service/client_address.hpp"
#include "service/params.hpp"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace ok::service {

bool parse_listen(std::string_view text, std::string& host, int& port) {
    // The last colon splits off the port, so those inside an IPv6 host stay with it: "[::1]:8686"
    // gives "::1" and 8686.
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view h = text.substr(0, colon);
    if (h.starts_with('[') && h.ends_with(']')) h = h.substr(1, h.size() - 2);
    std::int64_t p = 0;
    // The host is tested after the brackets are gone, which refuses "[]:80". The outputs are
    // written only once everything has passed.
    if (h.empty() || !parse_digits(text.substr(colon + 1), 5, p) || p > 65535) return false;
    host = std::string(h);
    port = static_cast<int>(p);
    return true;
}

std::string default_database_url() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // Only an absolute path counts; a relative or empty XDG_DATA_HOME falls through to HOME.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // With HOME unset or empty the path starts at the working directory.
        base = std::string(home && home[0] ? home : ".") + "/.local/share";
    }
    return "sqlite:" + base + "/orvand-kettle/service.db";
}

std::variant<Options, int> parse_options(int argc, const char* const* argv) {
    Options o;
    // Built from the defaults in Options, so the help text shows the address really used.
    std::string listen = o.host + ":" + std::to_string(o.port);
    std::string level = "info";
    CLI::App app{
        "Orvand Kettle online service: accounts, leaderboards, online matches and the country league"};
    // CLI11 keeps references to the bound variables and fills them in parse, so they must outlive
    // that call.
    app.add_option("--listen", listen, "address to listen on, HOST:PORT")->capture_default_str();
    app.add_option("--db", o.database,
                   "sqlite:PATH or postgresql://... (default: " + default_database_url() + ")");
    app.add_option("--seed-bots", o.seed_bots, "bot accounts to keep for a living online area")
        ->capture_default_str()
        ->check(CLI::Range(0, 100000));
    app.add_option("--log-level", level, "error, warn, info or debug")
        ->capture_default_str()
        ->check(CLI::IsMember({"error", "warn", "info", "debug"}));
    // No default is captured, since 0 means the count is chosen later by database; the range
    // refuses an explicit 0.
    app.add_option(
           "--threads", o.threads,
           "threads that run requests (connections take none); default: two per core, four over PostgreSQL")
        ->check(CLI::Range(1, 1024));
    app.add_option("--connections-per-address", o.connections_per_address,
                   "connections one client address may hold open")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000));
    app.add_option("--min-match-seconds", o.min_match_seconds,
                   "a result reported sooner after its match started does not count (the game's fastest "
                   "real matches take longer)")
        ->capture_default_str()
        ->check(CLI::Range(0, 3600));
    app.add_option("--leaver-seconds", o.leaver_seconds,
                   "a started match not reported for this long counts as left and costs its player "
                   "points at the next login")
        ->capture_default_str()
        ->check(CLI::Range(1, 7 * 86400));
    std::vector<std::string> proxies;
    app.add_option("--trusted-proxy", proxies,
                   "address of a proxy in front of the service whose X-Forwarded-For names the client "
                   "(repeatable; default none: the header is ignored)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError; exit prints the fitting text and
        // returns 0 for help, another code for errors.
        return app.exit(e);
    }
    if (!parse_listen(listen, o.host, o.port)) {
        std::cerr << "--listen: expected HOST:PORT, got '" << listen << "'\n";
        return 2;
    }
    if (o.leaver_seconds <= o.min_match_seconds) {
        // Every report would come either too soon or too late.
        std::cerr << "--leaver-seconds must be more than --min-match-seconds\n";
        return 2;
    }
    for (const std::string& proxy : proxies) {
        std::optional<std::string> address = canonical_address(proxy);
        if (!address) {
            std::cerr << "--trusted-proxy: expected an IPv4 or IPv6 address, got '" << proxy << "'\n";
            return 2;
        }
        // Kept in canonical form rather than as typed; one bad entry ends the start.
        o.trusted_proxies.push_back(*address);
    }
    // Covers both a missing --db and one given as an empty string.
    if (o.database.empty()) o.database = default_database_url();
    // The dereference relies on IsMember above: a name added there must also be known to
    // parse_log_level.
    o.log_level = *parse_log_level(level);
    return o;
}

} // namespace ok::service
