/*
 * Gives the service tests a real service to talk to, over a throwaway SQLite file or a private
 * PostgreSQL cluster. TestDatabase opens the storage; LiveService runs the service and its HTTP
 * server on top, serving from a thread of its own, so it must go before the database does.
 * Requests travel over one kept-alive client or, with get_from(), over a new socket bound to a
 * chosen loopback address, and both ways end in an HttpReply. register_player() comes before the
 * helpers that take a Player, since it obtains the id and token they send.
 */
#include "service_test_support.hpp"

#include "service/token.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace ok::service::testing {

namespace fs = std::filesystem;

// mkdtemp() writes the chosen name over the X's in place, so path_ is taken from pattern only
// afterwards. The folder is open to its creator alone.
TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orvand-svc-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code form keeps remove_all from throwing out of a destructor; a failed removal is
    // ignored.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Runs a program found through PATH and waits for it. Returns its exit code, 127 if it could not
// be started, or -1 if the fork failed or a signal ended it. argv needs at least the program's
// name.
int run_program(const std::vector<std::string>& argv, const std::string& log_file) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (!log_file.empty()) {
            // Appends, so several runs can share a log, as the start and stop of the cluster do.
            int fd = open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and buffered output the
        // child inherited from the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PostgresCluster::binaries() {
    std::vector<fs::path> found;
    // With an error code, a missing folder gives an empty loop instead of an exception, and the
    // empty string returned then means "not installed".
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(entry.path() / "bin" / "initdb") && fs::exists(entry.path() / "bin" / "pg_ctl"))
            found.push_back(entry.path() / "bin");
    if (found.empty()) return {};
    // Puts the version folders in path order and takes the last: with 14 and 16 installed, 16 is
    // used.
    std::sort(found.begin(), found.end());
    return found.back().string();
}

namespace {

// PostgreSQL will not run as root: pick an unprivileged account for the cluster.
std::string unprivileged_user() {
    // An empty name means that no change of user is needed, and as_owner() then leaves commands as
    // they are.
    if (geteuid() != 0) return {};
    if (getpwnam("nobody")) return "nobody";
    // The outcome is not looked at here: if the account is still missing, the constructor finds no
    // passwd entry for it and throws.
    if (!getpwnam("orvand-pg")) run_program({"useradd", "--system", "--no-create-home", "orvand-pg"});
    return "orvand-pg";
}

} // namespace

std::vector<std::string> PostgresCluster::as_owner(std::vector<std::string> argv) const {
    if (user_.empty()) return argv;
    // The "--" ends runuser's own options, so that flags such as -D reach the PostgreSQL program.
    std::vector<std::string> wrapped = {"runuser", "-u", user_, "--"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

PostgresCluster::PostgresCluster(int max_connections)
    : bin_(binaries()), user_(unprivileged_user()), dir_(std::make_unique<TempDir>()) {
    if (bin_.empty()) throw std::runtime_error("PostgreSQL is not installed");
    const std::string dir = dir_->path().string();
    if (!user_.empty()) {
        // The folder belongs to root and is closed to others, so it has to change hands before
        // initdb, running as user_, can create data in it.
        passwd* pw = getpwnam(user_.c_str());
        if (!pw || chown(dir.c_str(), pw->pw_uid, pw->pw_gid) != 0)
            throw std::runtime_error("cannot hand the cluster folder to " + user_);
    }
    const std::string log = dir + "/server.log";
    // The superuser created here, orvand, is the one uri() logs in as, and "trust" lets it in
    // without a password. Change the name in both places.
    int init = run_program(as_owner({bin_ + "/initdb", "-D", dir + "/data", "-U", "orvand", "-A", "trust",
                                     "--no-sync", "-E", "UTF8", "--locale=C"}),
                           dir + "/initdb.log");
    if (init != 0) throw std::runtime_error("initdb failed (see " + dir + "/initdb.log)");
    // Unix socket only, in the cluster's folder: no port clashes between tests running at once.
    std::string options = "-k " + dir +
                          " -c listen_addresses='' -p 5432 -c fsync=off -c synchronous_commit=off "
                          "-c full_page_writes=off -c max_connections=" +
                          std::to_string(max_connections);
    // With -w, pg_ctl returns only once the server accepts connections, so uri() can be used as
    // soon as the constructor ends. The port in the options merely names the socket file.
    int start = run_program(
        as_owner({bin_ + "/pg_ctl", "-D", dir + "/data", "-l", log, "-w", "-o", options, "start"}),
        dir + "/pg_ctl.log");
    if (start != 0) throw std::runtime_error("PostgreSQL did not start (see " + log + ")");
    running_ = true;
}

// The immediate mode skips an orderly shutdown, as the data is about to be deleted. Waiting with
// -w matters: dir_ removes the folder next, and the server must be gone by then.
PostgresCluster::~PostgresCluster() {
    if (running_)
        run_program(as_owner({bin_ + "/pg_ctl", "-D", dir_->path().string() + "/data", "-m", "immediate",
                              "-w", "stop"}),
                    dir_->path().string() + "/pg_ctl.log");
}

std::string PostgresCluster::uri() const {
    // The host is left out before the slash and given as a folder, which tells the PostgreSQL
    // client library to use the Unix socket there.
    return "postgresql://orvand@/postgres?host=" + dir_->path().string() + "&port=5432";
}

// Also serves as a suffix for parameterized test names, so it must stay within letters, digits and
// underscores.
std::string backend_name(Backend b) {
    return b == Backend::sqlite ? "SQLite" : "PostgreSQL";
}

TestDatabase::TestDatabase(Backend backend) {
    if (backend == Backend::sqlite) {
        dir_ = std::make_unique<TempDir>();
        url_ = "sqlite:" + (dir_->path() / "service.db").string();
        db_ = Database::open(url_);
        return;
    }
    // Not an error: db_ stays null and skip_reason_ says why, so a test that may run on PostgreSQL
    // must check get() before using it.
    if (PostgresCluster::binaries().empty()) {
        skip_reason_ =
            "PostgreSQL server binaries not found under /usr/lib/postgresql (scripts/setup installs them)";
        return;
    }
    cluster_ = std::make_unique<PostgresCluster>();
    url_ = cluster_->uri();
    db_ = Database::open(url_);
}

// No bots and a fixed seed, so counts and shuffles in a test depend only on what the test does.
// Tests that need bots seed them themselves.
ServiceConfig quiet_config() {
    ServiceConfig c;
    c.seed_bots = 0;
    c.bot_match_seconds = 0;
    c.random_seed = 42;
    return c;
}

std::string url_encode(const std::string& s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte. The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127: "ş"
    // is the bytes C5 9F and becomes %C5%9F.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

// Parameters follow the endpoint with "&" and no "?", as in .../import/getOnlineCount&room_id=1.
// Values go in unchanged, so the caller encodes those that need it.
std::string game_target(const std::string& endpoint,
                        const std::vector<std::pair<std::string, std::string>>& params) {
    std::string t = "/games/Orvand_Kettle/import/" + endpoint;
    for (const auto& [name, value] : params)
        t += "&" + name + "=" + value;
    return t;
}

HttpOptions test_http_options() {
    HttpOptions o;
    o.host = "127.0.0.1";
    // Port 0 lets the system pick a free one, so tests running side by side do not collide.
    o.port = 0;
    o.threads = 8;
    return o;
}

LiveService::LiveService(Database& db, ServiceConfig config, HttpOptions http)
    : service_(std::make_unique<Service>(db, clock, config)) {
    service_->start();
    // Reads run where the service itself would run them for this database.
    http.inline_reads = reads_run_inline(db.dialect());
    http_ = std::make_unique<HttpServer>(*service_, std::move(http));
    // The real port is known only after bind(), and the client below needs it, so binding happens
    // here and not in the serving thread.
    port_ = http_->bind();
    serving_ = std::thread([this] { http_->serve(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // Send targets exactly as written, as the game does.
    client_->set_url_encode(false);
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
}

// The order matters: the client drops its kept-alive connection, stop() makes serve() return, and
// only then can join() finish. A thread still joinable when destroyed would end the whole process.
LiveService::~LiveService() {
    client_.reset();
    http_->stop();
    serving_.join();
}

namespace {

HttpReply reply_of(const httplib::Result& r) {
    // Only a failed transport throws. An HTTP error such as 429 or 503 is an ordinary reply for
    // the test to judge.
    if (!r) throw std::runtime_error("request failed: " + httplib::to_string(r.error()));
    HttpReply out;
    out.status = r->status;
    // Parsing with exceptions off turns a body that is not JSON into a discarded value, which is
    // neither object nor array.
    out.body = Json::parse(r->body, nullptr, false);
    if (r->has_header("Retry-After")) out.retry_after = std::stoll(r->get_header_value("Retry-After"));
    return out;
}

// The status, Retry-After and body of a whole HTTP/1.1 response read to the connection's end.
HttpReply parse_response(const std::string& raw) {
    HttpReply out;
    std::size_t head_end = raw.find("\r\n\r\n");
    // Twelve characters are the least that hold "HTTP/1.1 200"; the status code is the three
    // starting at position 9.
    if (raw.size() < 12 || head_end == std::string::npos) throw std::runtime_error("no HTTP response");
    out.status = std::stoi(raw.substr(9, 3));
    std::string head = raw.substr(0, head_end);
    std::size_t at = head.find("\r\nRetry-After: ");
    // Skips the 15 characters of the search text, line break and space included, to reach the
    // number.
    if (at != std::string::npos) out.retry_after = std::stoll(head.substr(at + 15));
    out.body = Json::parse(raw.substr(head_end + 4), nullptr, false);
    return out;
}

} // namespace

HttpReply LiveService::get(const std::string& target) {
    return reply_of(client_->Get(target.c_str()));
}

HttpReply LiveService::post(const std::string& target, const std::string& body,
                            const std::string& content_type) {
    return reply_of(client_->Post(target.c_str(), body, content_type.c_str()));
}

HttpReply LiveService::get_from(const std::string& source, const std::string& target,
                                const std::vector<std::string>& headers) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("no socket");
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    to.sin_port = htons(static_cast<std::uint16_t>(port_));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The source port was left at zero, so the system chooses one and only the address is fixed.
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        throw std::runtime_error("cannot connect from " + source);
    }
    // "Connection: close" makes the server end the connection after its reply, which is what ends
    // the recv loop below.
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& h : headers)
        request += h + "\r\n";
    request += "\r\n";
    // MSG_NOSIGNAL turns a connection the server has already closed into an error return; the
    // default signal would kill the test process.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string raw;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        raw.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return parse_response(raw);
}

std::string LiveService::next_phone() {
    // Spreads six-digit numbers over 100000 to 999998. Count 1 gives 107919, 2 gives 115838, and
    // 114 wraps round: 902766 leaves 2767, hence 102767.
    return std::to_string(100000 + 7919 * ++phones_ % 899999);
}

// Follows the game's own three steps: announce the device, save a name, then log in with the new
// account. A refusal at any step throws, so a test never goes on with a half-made player.
Player LiveService::register_player(const std::string& name, const std::string& source) {
    auto game = [&](const std::string& endpoint,
                    const std::vector<std::pair<std::string, std::string>>& params) {
        return source.empty() ? get(game_target(endpoint, params))
                              : get_from(source, game_target(endpoint, params));
    };
    Player p;
    p.name = name;
    p.phone = next_phone();
    // Before an account exists the token is made from the device number alone, and saveName is
    // recognised by it.
    std::string device_token = request_token(p.phone);
    HttpReply open = game("openGame", {{"phone_id", p.phone}, {"hash", device_token}});
    if (open.body.value("status", 0) != 1) throw std::runtime_error("openGame refused: " + open.body.dump());
    HttpReply saved = game("saveName", {{"username", url_encode(name)}, {"hash", device_token}});
    if (saved.body.value("status", 0) != 1)
        throw std::runtime_error("saveName refused: " + saved.body.dump());
    p.id = saved.body["user_id"].get<std::int64_t>();
    // With id 7 and number 107919 the key is "7_107919". From here on the account's requests carry
    // the token made from this key.
    p.key = std::to_string(p.id) + "_" + p.phone;
    p.token = request_token(p.key);
    HttpReply login = game("openGame", {{"phone_id", p.key}, {"hash", p.token}});
    if (login.body.value("status", 0) != 1) throw std::runtime_error("login refused: " + login.body.dump());
    return p;
}

HttpReply LiveService::board(const Player& p, const std::string& page) {
    return game("getBoard", {{"user_id", std::to_string(p.id)}, {"page", page}, {"hash", p.token}});
}

HttpReply LiveService::my_info(const Player& p) {
    return game("getMyInfo", {{"user_id", std::to_string(p.id)}, {"phone_id", p.phone}, {"hash", p.token}});
}

HttpReply LiveService::start_game(const Player& p, std::int64_t opponent) {
    return game("startGame", {{"user_id", std::to_string(p.id)},
                              {"other_user", std::to_string(opponent)},
                              {"phone_id", p.phone},
                              {"hash", p.token}});
}

// Both lists put the reporting player first, and their order must agree: player 7 beating player 9
// by 5 to 3 sends "7,9" and "5,3".
HttpReply LiveService::game_data(const Player& p, std::int64_t opponent, int own, int other) {
    return game("gameData", {{"user_ids", std::to_string(p.id) + "," + std::to_string(opponent)},
                             {"baskets", std::to_string(own) + "," + std::to_string(other)},
                             {"phone_id", p.phone},
                             {"hash", p.token}});
}

HttpReply LiveService::penalty(const Player& p) {
    return game("penalty", {{"user_id", std::to_string(p.id)}, {"phone_id", p.phone}, {"hash", p.token}});
}

} // namespace ok::service::testing
