// orvand-service: the online service the game talks to.

#include "service/clock.hpp"
#include "service/db.hpp"
#include "service/http_server.hpp"
#include "service/log.hpp"
#include "service/options.hpp"
#include "service/service.hpp"

#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace ok::service;

// Creates the folder of a SQLite file so a first start with the default path just works.
void prepare_sqlite_folder(const std::string& url) {
    if (!url.starts_with("sqlite:")) return;
    std::filesystem::path folder = std::filesystem::path(url.substr(7)).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
}

// Each open connection holds a descriptor; the usual soft limit of 1024 would cap the clients far
// below what the server can keep.
void raise_open_file_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// A PostgreSQL request spends most of its time waiting for the database's replies, so more threads
// than cores keep the cores busy. A SQLite read runs in the request's own thread, but a write waits
// for the writer thread: a second thread a core keeps reads going meanwhile and lets more writes
// share each commit (mix at 32 clients on 2 cores: 9.2k -> 10.3-13.6k requests/s, 8% less CPU a
// request; no change at 8 clients).
int request_threads(const Options& options, Dialect dialect) {
    if (options.threads > 0) return options.threads;
    const int threads_per_core = dialect == Dialect::postgresql ? 4 : 2;
    return default_worker_threads() * threads_per_core;
}

sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

int run(const Options& options) {
    raise_open_file_limit();
    prepare_sqlite_folder(options.database);
    std::unique_ptr<Database> db = Database::open(options.database);
    int threads = request_threads(options, db->dialect());
    // One connection a request thread and one for the maintenance thread: connections follow the
    // cores, never the clients.
    std::size_t connections = db->limit_connections(static_cast<std::size_t>(threads) + 1);
    if (connections <= static_cast<std::size_t>(threads))
        log::warn("the database allows " + std::to_string(connections) + " connections for " +
                  std::to_string(threads) + " request threads; requests will wait for them");
    SystemClock clock;
    ServiceConfig config;
    config.seed_bots = options.seed_bots;
    config.trusted_proxies = options.trusted_proxies;
    config.game.min_match_seconds = options.min_match_seconds;
    config.game.leaver_seconds = options.leaver_seconds;
    Service service(*db, clock, config);
    service.start();

    HttpOptions http_options;
    http_options.host = options.host;
    http_options.port = options.port;
    http_options.threads = threads;
    http_options.inline_reads = reads_run_inline(db->dialect());
    http_options.connections_per_address = options.connections_per_address;
    HttpServer http(service, http_options);
    int port = http.bind();
    log::info("listening on " + options.host + ":" + std::to_string(port) + " with " + db->describe() + ", " +
              std::to_string(threads) + " request threads, at most " + std::to_string(connections) +
              " database connections");
    MaintenanceThread maintenance(service);

    // SIGTERM or SIGINT stops accepting connections; serve() returns once the requests in flight
    // are answered.
    std::thread signals([&http] {
        sigset_t set = stop_signals();
        int signal = 0;
        sigwait(&set, &signal);
        log::info("stopping: finishing requests in flight");
        http.stop();
    });
    http.serve();
    pthread_kill(signals.native_handle(), SIGTERM); // no-op when a signal already ended serve()
    signals.join();
    log::info("stopped");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Blocked in every thread, so only the waiting thread receives them.
    sigset_t set = stop_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    auto parsed = parse_options(argc, argv);
    if (const int* code = std::get_if<int>(&parsed)) return *code;
    const Options& options = std::get<Options>(parsed);
    log::set_level(options.log_level);
    try {
        return run(options);
    } catch (const std::exception& e) {
        log::error(e.what());
        return 1;
    }
}
