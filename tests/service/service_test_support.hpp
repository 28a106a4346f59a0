#pragma once
// Helpers shared by the service tests: throwaway databases (SQLite files and a real PostgreSQL
// cluster started for the test), and a live service on an ephemeral loopback port.

#include "service/clock.hpp"
#include "service/db.hpp"
#include "service/http_server.hpp"
#include "service/service.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ok::service::testing {

using Json = nlohmann::ordered_json;

// A folder removed with everything in it when the object dies.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs a program (no shell) and returns its exit status; output goes to `log_file` when given.
int run_program(const std::vector<std::string>& argv, const std::string& log_file = {});

// A PostgreSQL cluster in a temporary folder, reachable only through a Unix socket there. As root
// it runs as an unprivileged user, since PostgreSQL refuses to run as root.
class PostgresCluster {
  public:
    // The folder holding initdb and pg_ctl, or empty when PostgreSQL is not installed.
    static std::string binaries();
    // Throws std::runtime_error when the cluster does not come up.
    explicit PostgresCluster(int max_connections = 200);
    ~PostgresCluster();
    std::string uri() const;

  private:
    std::vector<std::string> as_owner(std::vector<std::string> argv) const;

    std::string bin_;
    std::string user_;
    std::unique_ptr<TempDir> dir_;
    bool running_ = false;
};

enum class Backend { sqlite, postgresql };
std::string backend_name(Backend b);

// A fresh, empty database of the given kind. Without PostgreSQL installed, get() is null and
// skip_reason() says why; the test then skips.
class TestDatabase {
  public:
    explicit TestDatabase(Backend backend);
    Database* get() const { return db_.get(); }
    // The address of the same database, for opening a second instance over it.
    const std::string& url() const { return url_; }
    // Why the database is missing, when it is.
    const std::string& skip_reason() const { return skip_reason_; }

  private:
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<PostgresCluster> cluster_;
    std::unique_ptr<Database> db_;
    std::string url_;
    std::string skip_reason_;
};

ServiceConfig quiet_config();
// The server's defaults with eight request threads on an ephemeral loopback port.
HttpOptions test_http_options();

struct HttpReply {
    int status = 0;
    Json body;
    std::int64_t retry_after = 0; // the Retry-After header, 0 without one
};

struct Player {
    std::string name;
    std::string phone;
    std::int64_t id = 0;
    std::string key;   // "<id>_<phone>"
    std::string token; // of the key
};

// "/games/Orvand_Kettle/import/<endpoint>&a=1&b=2", values inserted as given (the game's own form).
std::string game_target(const std::string& endpoint,
                        const std::vector<std::pair<std::string, std::string>>& params);

// The service on 127.0.0.1 with an ephemeral port, served from a thread of this process, on a
// manual clock. The maintenance thread is not run; tests call maintain() when they want it.
class LiveService {
  public:
    explicit LiveService(Database& db, ServiceConfig config = quiet_config(),
                         HttpOptions http = test_http_options());
    ~LiveService();

    ManualClock clock{1'767'225'600}; // 2026-01-01 00:00 UTC
    Service& service() { return *service_; }
    int port() const { return port_; }

    HttpReply get(const std::string& target);
    // A GET on a connection of its own from `source` (any 127.0.0.0/8 address), with extra header
    // lines ("Name: value").
    HttpReply get_from(const std::string& source, const std::string& target,
                       const std::vector<std::string>& headers = {});
    HttpReply post(const std::string& target, const std::string& body, const std::string& content_type);
    HttpReply game(const std::string& endpoint,
                   const std::vector<std::pair<std::string, std::string>>& params) {
        return get(game_target(endpoint, params));
    }

    // The game's first opening and registration: openGame with the device number, saveName, then
    // openGame with the new account key. The nickname goes through percent-encoding. From `source`
    // (a 127.0.0.0/8 address) when given.
    Player register_player(const std::string& name, const std::string& source = {});
    std::string next_phone();

    // Requests as the game sends them for a registered player.
    HttpReply board(const Player& p, const std::string& page);
    HttpReply my_info(const Player& p);
    HttpReply start_game(const Player& p, std::int64_t opponent);
    HttpReply game_data(const Player& p, std::int64_t opponent, int own, int other);
    HttpReply penalty(const Player& p);

  private:
    std::unique_ptr<Service> service_;
    std::unique_ptr<HttpServer> http_;
    std::thread serving_;
    int port_ = 0;
    int phones_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

std::string url_encode(const std::string& s);

} // namespace ok::service::testing
