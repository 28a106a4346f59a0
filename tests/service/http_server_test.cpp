// The HTTP front against clients that misbehave: slow or idle connections, floods of header bytes,
// pipelining, half-closed sockets and ambiguous framing, over raw sockets on loopback.

#include "service_test_support.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace ok::service::testing {
namespace {

using namespace std::chrono_literals;

// Long enough never to fire on a healthy run; a broken server fails the test instead of hanging it.
constexpr int receive_timeout_seconds = 10;

// A blocking TCP client socket from a chosen loopback source address (any 127.x.y.z works), so
// tests can act as many client addresses.
class RawSocket {
  public:
    RawSocket(int port, const std::string& from = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &source.sin_addr);
        timeval timeout{receive_timeout_seconds, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                     connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~RawSocket() { close(fd_); }
    RawSocket(const RawSocket&) = delete;

    bool connected() const { return connected_; }
    // False once the server has closed or reset the connection.
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void half_close() { shutdown(fd_, SHUT_WR); }
    // Everything until the server closes (or the receive timeout passes).
    std::string read_to_end() {
        std::string out;
        char buffer[16384];
        for (ssize_t n; (n = recv(fd_, buffer, sizeof buffer, 0)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }
    // Whether the server closed the connection within the receive timeout (what it sent before
    // closing is dropped).
    bool closed_by_server() {
        char buffer[4096];
        for (;;) {
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0) return true;
            if (n < 0) return errno == ECONNRESET;
        }
    }
    // Whether the connection is still open with nothing to read, checked without waiting.
    bool open_and_quiet() {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 0) == 0;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

struct RawReply {
    int status = 0;
    std::string head;
    std::string body;
};

// Splits a stream of HTTP/1.1 replies, each framed by Content-Length.
std::vector<RawReply> split_replies(std::string_view bytes) {
    std::vector<RawReply> out;
    while (bytes.starts_with("HTTP/1.")) {
        std::size_t head_end = bytes.find("\r\n\r\n");
        if (head_end == std::string_view::npos) break;
        RawReply r;
        r.head = std::string(bytes.substr(0, head_end));
        r.status = std::stoi(r.head.substr(9, 3));
        std::size_t at = r.head.find("Content-Length: ");
        std::size_t length = at == std::string::npos ? 0 : std::stoul(r.head.substr(at + 16));
        r.body = std::string(bytes.substr(head_end + 4, length));
        bytes.remove_prefix(std::min(bytes.size(), head_end + 4 + length));
        out.push_back(std::move(r));
    }
    return out;
}

std::string get(const std::string& target, const std::string& extra_headers = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra_headers + "\r\n";
}

// Enough descriptors for `count` connections at both ends in this process, or why not.
std::string raise_open_files_for(std::size_t count) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    rlim_t wanted = 2 * count + 256;
    if (limit.rlim_cur >= wanted) return {};
    if (limit.rlim_max < wanted)
        return "needs " + std::to_string(wanted) + " open files; the hard limit is " +
               std::to_string(limit.rlim_max);
    limit.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return "cannot raise the open-file limit";
    return {};
}

class HttpFront : public ::testing::Test {
  protected:
    HttpFront() : store_(Backend::sqlite) {}

    void start(HttpOptions options = test_http_options()) {
        live_ = std::make_unique<LiveService>(*store_.get(), quiet_config(), std::move(options));
    }
    LiveService& live() { return *live_; }
    int port() const { return live_->port(); }

    // One exchange on a fresh connection that asks the server to close after its reply.
    std::vector<RawReply> exchange(const std::string& bytes) {
        RawSocket s(port());
        EXPECT_TRUE(s.connected());
        s.send(bytes);
        return split_replies(s.read_to_end());
    }

    TestDatabase store_;
    std::unique_ptr<LiveService> live_;
};

TEST_F(HttpFront, PipelinedRequestsAreAnsweredInOrder) {
    start();
    const std::vector<std::pair<std::string, int>> kinds = {
        {"/health", 200}, {"/export.php?now_playing", 400}, {"/no/such/place", 404}};
    std::string bytes;
    std::vector<int> expected;
    for (int i = 0; i < 100; ++i) {
        const auto& [target, status] = kinds[static_cast<std::size_t>(i * 7 % 3)];
        bytes += get(target, i == 99 ? "Connection: close\r\n" : "");
        expected.push_back(status);
    }
    std::vector<RawReply> replies = exchange(bytes);
    ASSERT_EQ(replies.size(), expected.size());
    for (std::size_t i = 0; i < replies.size(); ++i)
        EXPECT_EQ(replies[i].status, expected[i]) << "reply " << i;
}

TEST_F(HttpFront, AHalfClosedClientStillGetsItsReplies) {
    start();
    RawSocket s(port());
    ASSERT_TRUE(s.connected());
    s.send(get("/health") + get("/export.php?countries"));
    s.half_close();
    std::vector<RawReply> replies = split_replies(s.read_to_end());
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_EQ(replies[0].body, R"({"status":1})");
    EXPECT_EQ(replies[1].status, 200);
    EXPECT_NE(replies[1].body.find("\"TUR\""), std::string::npos);
}

TEST_F(HttpFront, AmbiguousOrOversizedRequestsAreRefusedAndTheConnectionClosed) {
    start();
    const std::string post = "POST /import.php?send_score HTTP/1.1\r\nHost: x\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n";
    std::string many_fields;
    for (int i = 0; i < 100; ++i)
        many_fields += "X-" + std::to_string(i) + ": 1\r\n";
    struct Case {
        std::string name;
        std::string bytes;
        int status;
    };
    const std::vector<Case> cases = {
        {"two different lengths", post + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"length then chunked",
         post + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n", 400},
        {"chunked then length",
         post + "Transfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n4\r\nabcd\r\n0\r\n\r\n", 400},
        {"coding not ending in chunked", post + "Transfer-Encoding: gzip\r\n\r\nabcd", 400},
        {"too many header fields", get("/health", many_fields), 431},
        {"header too large", get("/health", "X-Big: " + std::string(10000, 'a') + "\r\n"), 431},
        {"body over 16 KiB", post + "Content-Length: 16385\r\n\r\n" + std::string(16385, 'a'), 413},
        {"chunked body over 16 KiB",
         post + "Transfer-Encoding: chunked\r\n\r\n4001\r\n" + std::string(16385, 'a') + "\r\n0\r\n\r\n",
         413},
        {"garbage", "NONSENSE\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A request after the bad one must not be read as a new request.
        std::vector<RawReply> replies = exchange(c.bytes + get("/health"));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].status, c.status);
        EXPECT_NE(replies[0].head.find("Connection: close"), std::string::npos) << replies[0].head;
        EXPECT_EQ(Json::parse(replies[0].body, nullptr, false).value("status", -1), 0) << replies[0].body;
    }
}

TEST_F(HttpFront, AFormBodyMayFillTheWhole16KiB) {
    start();
    std::string session = live().get("/export.php?start_match").body[0].get<std::string>();
    std::string fields = "team=TUR&score=0-1&sess_id=" + session + "&pad=";
    std::string body = fields + std::string(16 * 1024 - fields.size(), 'p');
    std::vector<RawReply> replies =
        exchange("POST /import.php?send_score HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n\r\n" + body);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 200) << replies[0].body;
    EXPECT_EQ(Json::parse(replies[0].body, nullptr, false)[1], 1) << replies[0].body;
}

TEST_F(HttpFront, AHeaderFloodIsCutOffWithA431) {
    start();
    // A flood far past the header limit, of many small fields or of one endless request line.
    std::string fields;
    while (fields.size() < 256 * 1024)
        fields += "X-a: b\r\n";
    const std::vector<std::string> floods = {"GET /health HTTP/1.1\r\n" + fields,
                                             "GET /" + std::string(256 * 1024, 'a')};
    for (const std::string& flood : floods) {
        RawSocket s(port());
        ASSERT_TRUE(s.connected());
        s.send(flood);
        std::vector<RawReply> replies = split_replies(s.read_to_end());
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].status, 431);
    }
    EXPECT_EQ(live().get("/health").status, 200);
}

TEST_F(HttpFront, DeadlinesCountFromTheStartNotFromTheLastByte) {
    HttpOptions options = test_http_options();
    options.header_time = 300ms;
    options.body_time = 300ms;
    options.idle_time = 300ms;
    start(options);
    const std::string post_head =
        "POST /import.php?send_score HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n";
    struct Case {
        std::string name;
        std::string lead; // sent at once
        char drip;        // then one of these every 50 ms
    };
    const std::vector<Case> cases = {{"header", "GET /health HTTP/1.1\r\nX-Slow: ", 'a'},
                                     {"body", post_head, 'b'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawSocket s(port());
        ASSERT_TRUE(s.connected());
        ASSERT_TRUE(s.send(c.lead));
        // 200 drops take 10 s: a deadline that restarted with each byte would never end it.
        bool cut = false;
        for (int i = 0; i < 200 && !cut; ++i) {
            std::this_thread::sleep_for(50ms);
            cut = !s.open_and_quiet() || !s.send(std::string(1, c.drip));
        }
        EXPECT_TRUE(cut);
        EXPECT_TRUE(s.closed_by_server());
    }
    // A kept-alive connection that asks nothing more is closed too.
    RawSocket idle(port());
    ASSERT_TRUE(idle.send(get("/health")));
    EXPECT_TRUE(idle.closed_by_server());
}

TEST_F(HttpFront, OneAddressMayHoldOnlyItsShareOfConnections) {
    HttpOptions options = test_http_options();
    options.connections_per_address = 4;
    start(options);
    std::vector<std::unique_ptr<RawSocket>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawSocket>(port(), "127.0.0.7"));
        ASSERT_TRUE(held.back()->send("GET /health HTTP/1.1\r\n")); // half a request, kept open
    }
    {
        RawSocket over(port(), "127.0.0.7");
        over.send(get("/health"));
        std::vector<RawReply> replies = split_replies(over.read_to_end());
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].status, 503);
    }
    RawSocket other(port(), "127.0.0.8");
    other.send(get("/health", "Connection: close\r\n"));
    EXPECT_EQ(split_replies(other.read_to_end()).at(0).status, 200) << "another address is served";
    // Finishing one of the held requests frees its place.
    held[0]->send("Connection: close\r\n\r\n");
    EXPECT_EQ(split_replies(held[0]->read_to_end()).at(0).status, 200);
    held.erase(held.begin());
    int status = 0;
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        // The server learns of the close a moment after the client.
        if (attempt > 0) std::this_thread::sleep_for(20ms);
        RawSocket s(port(), "127.0.0.7");
        s.send(get("/health", "Connection: close\r\n"));
        std::vector<RawReply> replies = split_replies(s.read_to_end());
        status = replies.empty() ? 0 : replies[0].status;
    }
    EXPECT_EQ(status, 200);
}

TEST_F(HttpFront, ThousandsOfSlowConnectionsLeaveOthersServed) {
    constexpr int slow = 2000, addresses = 20, probes = 50;
    if (std::string why = raise_open_files_for(slow + probes); !why.empty()) GTEST_SKIP() << why;
    start();
    std::vector<std::unique_ptr<RawSocket>> sockets;
    for (int i = 0; i < slow; ++i) {
        auto s = std::make_unique<RawSocket>(port(), "127.0.1." + std::to_string(1 + i % addresses));
        ASSERT_TRUE(s->connected()) << "connection " << i;
        // Half a header, as a client sending a byte now and then would have.
        ASSERT_TRUE(s->send(i % 2 ? "GET /health HTTP/1.1\r\nX-Slow: a" : "G"));
        sockets.push_back(std::move(s));
    }
    for (int i = 0; i < probes; ++i) {
        RawSocket s(port());
        ASSERT_TRUE(s.send(get("/health", "Connection: close\r\n")));
        std::vector<RawReply> replies = split_replies(s.read_to_end());
        ASSERT_EQ(replies.size(), 1u) << "probe " << i;
        EXPECT_EQ(replies[0].status, 200) << "probe " << i;
    }
    int open = 0;
    for (auto& s : sockets)
        open += s->open_and_quiet();
    EXPECT_EQ(open, slow) << "slow connections are kept until their deadline";
}

} // namespace
} // namespace ok::service::testing
