// Kills the service with SIGKILL in the middle of a stream of match results, restarts it, and checks
// that every result it had acknowledged is stored. The results are those of the matches the seeder
// opened for the sample's reporters (service_bench_seed --open-matches), each reported once.

#include "service/db.hpp"

#include <CLI/CLI.hpp>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

using namespace ok::service;
using namespace std::chrono_literals;

namespace {

// Fields stand in the order of the words on a line of the accounts file.
struct Account {
    std::string id, phone, token, opponent;
};

// Forks and runs the service on loopback, returning the child's process id at once, without
// waiting for it to listen. If the exec fails the child leaves with 127, and the caller notices
// because wait_healthy runs out.
pid_t start_service(const std::string& binary, const std::string& db, int port) {
    pid_t pid = fork();
    if (pid == 0) {
        std::string listen = "127.0.0.1:" + std::to_string(port);
        execl(binary.c_str(), binary.c_str(), "--db", db.c_str(), "--listen", listen.c_str(), "--seed-bots",
              "0", "--log-level", "error", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Makes up to 400 tries with 25 ms between them, so about 10 seconds of waiting plus the time of
// the requests themselves.
bool wait_healthy(int port) {
    httplib::Client c("127.0.0.1", port);
    for (int i = 0; i < 400; ++i) {
        if (auto r = c.Get("/health"); r && r->status == 200) return true;
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

// An opponent of 0 marks an account with no match to report, so it is dropped here.
std::vector<Account> read_accounts(const std::string& path) {
    std::vector<Account> out;
    std::ifstream in(path);
    for (Account a; in >> a.id >> a.phone >> a.token >> a.opponent;)
        if (a.opponent != "0") out.push_back(a);
    return out;
}

// Reports the results of this reporter's share of the open matches until the service stops
// answering or the share is done.
void report_results(int port, const std::vector<Account>& reporters, std::size_t first, std::size_t step,
                    std::mutex& m, std::vector<std::int64_t>& acknowledged) {
    httplib::Client c("127.0.0.1", port);
    c.set_url_encode(false);
    c.set_tcp_nodelay(true);
    c.set_keep_alive(true);
    const std::string prefix = "/games/Orvand_Kettle/import/";
    // The threads split the list by stride and share no entry: with 8 threads, number 3 takes 3,
    // 11, 19 and so on. That keeps a match from being reported twice.
    for (std::size_t i = first; i < reporters.size(); i += step) {
        const Account& a = reporters[i];
        // The 5,2 score is what main looks for in the database after the restart; change both
        // together.
        auto reported = c.Get((prefix + "gameData&user_ids=" + a.id + "," + a.opponent +
                               "&baskets=5,2&phone_id=" + a.phone + "&hash=" + a.token)
                                  .c_str());
        // No reply means the service is gone. The result in flight was not acknowledged, so it is
        // not counted, whether or not it was stored.
        if (!reported) return;
        auto body = nlohmann::json::parse(reported->body, nullptr, false);
        // A replayed answer refers to a result that was stored earlier, so it says nothing about
        // this write.
        if (body.value("status", 0) == 1 && !body.contains("replayed")) {
            std::lock_guard lock(m);
            acknowledged.push_back(body["match_id"].get<std::int64_t>());
        }
    }
}

} // namespace

// Exits with 0 when all acknowledged results survived, 1 when some are missing or none was
// acknowledged, and 2 when the service did not come up or restart.
int main(int argc, char** argv) {
    std::string binary, db_url, accounts_file;
    int port = 18790, threads = 8;
    double seconds = 5.0;
    CLI::App app{"SIGKILL durability check of the service"};
    app.add_option("--service", binary, "path of orvand-service")->required();
    app.add_option("--db", db_url, "sqlite:PATH of a seeded database")->required();
    app.add_option("--accounts", accounts_file, "'id phone token opponent' lines from service_bench_seed")
        ->required();
    app.add_option("--port", port, "loopback port");
    app.add_option("--seconds", seconds, "load time before the kill");
    app.add_option("--threads", threads, "concurrent reporters");
    CLI11_PARSE(app, argc, argv);

    std::vector<Account> accounts = read_accounts(accounts_file);
    pid_t pid = start_service(binary, db_url, port);
    if (!wait_healthy(port)) {
        std::cerr << "service did not come up\n";
        return 2;
    }
    std::mutex m;
    std::vector<std::int64_t> acknowledged;
    std::vector<std::thread> reporters;
    for (int t = 0; t < threads; ++t)
        reporters.emplace_back([&, t] {
            report_results(port, accounts, static_cast<std::size_t>(t), static_cast<std::size_t>(threads), m,
                           acknowledged);
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // SIGKILL cannot be caught, so the service gets no chance to flush or close its database. The
    // reporters are still sending at this point unless their shares have run out.
    kill(pid, SIGKILL);
    // Reaps the process, so the old one is gone before a new one takes the same port and database.
    waitpid(pid, nullptr, 0);
    // After the joins nothing else touches the acknowledged list, so it is read below without the
    // lock.
    for (auto& r : reporters)
        r.join();

    pid = start_service(binary, db_url, port);
    if (!wait_healthy(port)) {
        std::cerr << "service did not restart\n";
        return 2;
    }
    std::size_t missing = 0;
    {
        // Opened beside the running service, after its restart has passed the health check. The
        // inner scope closes this handle before the service is told to stop.
        auto db = Database::open(db_url);
        db->read([&](Tx& tx) {
            for (std::int64_t id : acknowledged) {
                Rows r = tx.query("SELECT state, own_goals, other_goals FROM matches WHERE id = $1", id);
                // A row must exist, have state 1 and hold the 5 and 2 that were sent; a
                // half-written result counts as missing too.
                if (r.empty() || r[0].integer(0) != 1 || r[0].integer(1) != 5 || r[0].integer(2) != 2)
                    ++missing;
            }
        });
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::cout << "RESULT acknowledged=" << acknowledged.size() << " missing_after_restart=" << missing
              << "\n";
    // An empty list fails the run, because with no acknowledged result nothing was put to the
    // test.
    return missing == 0 && !acknowledged.empty() ? 0 : 1;
}
