// The built program: command line, default database place, restarts, and a SIGTERM that lets the
// request in flight finish.

#include "service_test_support.hpp"

#include "service/token.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ok::service::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Looks in the folder named by OK_BINARY_DIR, or in the current folder when that is unset.
std::string service_binary() {
    const char* dir = std::getenv("OK_BINARY_DIR");
    return (fs::path(dir ? dir : ".") / "orvand-service").string();
}

// Binding to port 0 lets the system choose a port, which getsockname then reads back. The socket
// is closed before returning so that the service can bind the same port itself.
int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Gives a raw socket, so a test can send a request in pieces. Returns -1 when the connection is
// refused; otherwise the caller must close the descriptor.
int connect_to(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One run of orvand-service as a child process, its standard error kept in a file.
class ServiceProcess {
  public:
    // The run counter goes into the log name, so two processes sharing a folder keep separate
    // logs. The arguments are completed before the fork, and the child then only redirects its
    // output, sets its environment and starts the program.
    ServiceProcess(const fs::path& dir, std::vector<std::string> args, std::vector<std::string> env = {})
        : log_((dir / ("service-" + std::to_string(++runs_) + ".log")).string()) {
        args.insert(args.begin(), service_binary());
        pid_ = fork();
        if (pid_ == 0) {
            int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Standard output joins standard error in the same file, so log() shows both.
            dup2(fd, 2);
            dup2(fd, 1);
            // putenv keeps the pointer it is given instead of copying the text, so the strings
            // must live until execv. The variables are set after the fork and leave the test's own
            // environment untouched.
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. Plain exit would run the test program's exit handlers
            // and flush its copied buffers a second time in the child.
            _exit(127);
        }
    }
    // A failed ASSERT can leave a test while the service still runs, so it is killed and reaped
    // here. Once exited() has reaped the child, its pid may belong to another process and must not
    // be signalled.
    ~ServiceProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Tries up to 200 times with 25 ms between attempts, so about five seconds plus the time of
    // the requests. A process that has already ended stops the wait early, and the caller can
    // print its log.
    bool wait_healthy(int port) {
        httplib::Client c("127.0.0.1", port);
        for (int i = 0; i < 200; ++i) {
            if (auto r = c.Get("/health"); r && r->status == 200) return true;
            if (exited()) return false;
            std::this_thread::sleep_for(25ms);
        }
        return false;
    }
    // waitpid reports a finished child only once, so the outcome is stored and later calls answer
    // from it. A process ended by a signal has no exit code and is recorded as -1.
    bool exited() {
        if (exited_) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return exited_;
    }
    // The exit code, waiting up to `limit`; -2 when the process is still running then.
    int wait_exit(std::chrono::milliseconds limit = 10s) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (!exited() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        return exited_ ? code_ : -2;
    }
    void signal(int sig) { kill(pid_, sig); }
    std::string log() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    static inline int runs_ = 0;
    std::string log_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int code_ = -1;
};

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running.
        if (!fs::exists(service_binary())) GTEST_SKIP() << service_binary() << " is not built";
    }
    TempDir dir_;
};

Json get_json(int port, const std::string& target) {
    httplib::Client c("127.0.0.1", port);
    c.set_url_encode(false);
    auto r = c.Get(target.c_str());
    // A failed request gives null, whose "status" matches no expected number. Parsing is told not
    // to throw, so a body that is not JSON gives a discarded value.
    return r ? Json::parse(r->body, nullptr, false) : Json{};
}

TEST_F(Program, KeepsAccountsAcrossARestart) {
    int port = free_port();
    std::string db = "sqlite:" + (dir_.path() / "svc.db").string();
    // Both runs use these same arguments, so the second start meets a database that already holds
    // its five bots.
    std::vector<std::string> args = {
        "--listen", "127.0.0.1:" + std::to_string(port), "--db", db, "--seed-bots", "5"};
    std::string phone = "424242", key;
    {
        ServiceProcess first(dir_.path(), args);
        ASSERT_TRUE(first.wait_healthy(port)) << first.log();
        EXPECT_EQ(get_json(port, game_target("openGame", {{"phone_id", phone},
                                                          {"hash", request_token(phone)}}))["status"],
                  1);
        Json saved = get_json(
            port, game_target("saveName", {{"username", "Survivor"}, {"hash", request_token(phone)}}));
        ASSERT_EQ(saved["status"], 1) << saved.dump();
        // The account key joins the id and the phone: id 6 would give "6_424242". It is declared
        // outside the block because the second run logs in with it.
        key = std::to_string(saved["user_id"].get<std::int64_t>()) + "_" + phone;
        first.signal(SIGTERM);
        // The first process must be gone before the second starts, since both use the same port
        // and database file.
        EXPECT_EQ(first.wait_exit(), 0) << first.log();
    }
    ServiceProcess second(dir_.path(), args);
    ASSERT_TRUE(second.wait_healthy(port)) << second.log();
    EXPECT_EQ(
        get_json(port, game_target("openGame", {{"phone_id", key}, {"hash", request_token(key)}}))["status"],
        1);
    // The user id is the part of the key before the underscore, while the token is made from the
    // whole key.
    Json board = get_json(port, game_target("getBoard", {{"user_id", key.substr(0, key.find('_'))},
                                                         {"page", "1"},
                                                         {"hash", request_token(key)}}));
    EXPECT_EQ(board["page_count"], 1) << "five bots and the survivor, no second seeding: " << board.dump();
    // Five bots and one player; seeding again would have raised the total to eleven.
    EXPECT_EQ(board["users"].size(), 6u);
}

TEST_F(Program, SigtermLetsTheRequestInFlightFinish) {
    int port = free_port();
    ServiceProcess service(dir_.path(), {"--listen", "127.0.0.1:" + std::to_string(port), "--db",
                                         "sqlite:" + (dir_.path() / "svc.db").string(), "--seed-bots", "0"});
    ASSERT_TRUE(service.wait_healthy(port)) << service.log();
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    // The blank line that ends the headers is held back, so the server has an unfinished request
    // on its hands.
    std::string head = "GET /export.php?countries HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_GT(send(fd, head.data(), head.size(), MSG_NOSIGNAL), 0);
    // Gives the server time to accept the connection and read the first part before the signal
    // arrives.
    std::this_thread::sleep_for(100ms);
    service.signal(SIGTERM);
    // Long enough for the shutdown to begin, so the next two checks see a server that is stopping.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(service.exited()) << "exited with a request half received";
    EXPECT_LT(connect_to(port), 0) << "still accepting new connections";
    // Asking for the connection to be closed makes the server end it after the reply, which is
    // what ends the read loop below.
    std::string rest = "Connection: close\r\n\r\n";
    ASSERT_GT(send(fd, rest.data(), rest.size(), MSG_NOSIGNAL), 0);
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << reply.substr(0, 100);
    EXPECT_NE(reply.find("\"TUR\""), std::string::npos);
    EXPECT_EQ(service.wait_exit(), 0) << service.log();
}

TEST_F(Program, DefaultDatabaseLivesInTheXdgDataFolder) {
    int port = free_port();
    std::string xdg = "XDG_DATA_HOME=" + (dir_.path() / "data").string();
    // No --db is given, so the service has to work out the path itself from XDG_DATA_HOME, which
    // is set only in the child.
    ServiceProcess service(dir_.path(), {"--listen", "127.0.0.1:" + std::to_string(port), "--seed-bots", "0"},
                           {xdg});
    ASSERT_TRUE(service.wait_healthy(port)) << service.log();
    EXPECT_TRUE(fs::exists(dir_.path() / "data" / "orvand-kettle" / "service.db"));
    service.signal(SIGTERM);
    EXPECT_EQ(service.wait_exit(), 0);
}

TEST_F(Program, BadStartsExitWithAMessage) {
    int port = free_port();
    std::string db = "sqlite:" + (dir_.path() / "svc.db").string();
    struct Case {
        std::vector<std::string> args;
        std::optional<int> code; // any failure code when empty (the command-line library picks it)
        std::string message;
    };
    // The port 99999 is above the 65535 limit, and /proc does not allow new folders, so that
    // database file cannot be created.
    const std::vector<Case> cases = {
        {{"--listen", "nowhere"}, 2, "--listen"},
        {{"--listen", "127.0.0.1:99999"}, 2, "--listen"},
        {{"--seed-bots", "many"}, std::nullopt, "seed-bots"},
        {{"--db", "mysql://x", "--listen", "127.0.0.1:" + std::to_string(port)}, 1, "unsupported database"},
        {{"--db", "sqlite:/proc/no/such/folder/x.db", "--listen", "127.0.0.1:" + std::to_string(port)},
         1,
         ""},
    };
    for (const Case& c : cases) {
        // In each case the second argument is the bad value, which names the case in a failure
        // report.
        SCOPED_TRACE(c.args[1]);
        ServiceProcess p(dir_.path(), c.args);
        int code = p.wait_exit();
        EXPECT_NE(code, 0);
        // A result of -2 means the program was still running after ten seconds, so it had accepted
        // the bad value.
        EXPECT_NE(code, -2);
        if (c.code) {
            EXPECT_EQ(code, *c.code) << p.log();
        }
        // An empty message is found in any log, so the last case checks the exit code alone.
        EXPECT_NE(p.log().find(c.message), std::string::npos) << p.log();
    }
    // A second instance on a port in use fails instead of sharing it.
    ServiceProcess first(dir_.path(),
                         {"--listen", "127.0.0.1:" + std::to_string(port), "--db", db, "--seed-bots", "0"});
    // The first instance must already hold the port, or the two would race for it and either could
    // be the one to fail.
    ASSERT_TRUE(first.wait_healthy(port)) << first.log();
    ServiceProcess second(dir_.path(),
                          {"--listen", "127.0.0.1:" + std::to_string(port), "--db", db, "--seed-bots", "0"});
    EXPECT_EQ(second.wait_exit(), 1) << second.log();
    EXPECT_NE(second.log().find("cannot listen"), std::string::npos) << second.log();
}

} // namespace
} // namespace ok::service::testing
