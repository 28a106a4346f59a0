// Hostile clients against a running service, on loopback:
//   quiet   - a normal client's latency with nothing else going on;
//   slow    - the same while thousands of connections send their header a byte a second (reopened
//             whenever the server drops them) and hundreds more poll over idle keep-alive
//             connections every 2 s;
//   floods  - connections sending 20 MB of small header fields each (twice), then 32 MB request
//             lines, while the service's resident memory is sampled.
// Slow clients come from many loopback addresses (127.0.x.y), as many clients would.
// Prints RESULT lines for bench/service/run.

#include <CLI/CLI.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The process id is used just for reading memory figures from /proc; requests need the port alone.
struct Target {
    int port = 0;
    int pid = 0;
};

// A TCP connection from `from` to the service, blocking unless asked otherwise; -1 on failure.
int connect_from(const Target& t, const std::string& from, bool non_blocking = false) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in source{}, server{};
    source.sin_family = server.sin_family = AF_INET;
    // The source port stays 0, so the kernel picks a free one on the given address.
    inet_pton(AF_INET, from.c_str(), &source.sin_addr);
    server.sin_port = htons(static_cast<uint16_t>(t.port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Limits a blocking send or receive to 5 seconds, so a server that stops reading or answering
    // cannot hang a thread for good.
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    // Switched after connecting, so the connect itself blocks even for the crowd's sockets.
    if (non_blocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Makes a single send call and treats a short write as failure, which on a non-blocking socket
// includes a full buffer. MSG_NOSIGNAL turns a write to a closed connection into an error instead
// of a SIGPIPE that would end the program.
bool send_all(int fd, const std::string& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// The status of a reply read to the end of its headers and body (the server closes after it).
int read_status(int fd) {
    // Reads until the server closes, the timeout passes or an error occurs. In "HTTP/1.1 200" the
    // code occupies characters 9 to 11, hence the minimum length of 12; anything else yields 0.
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(n));
    return reply.size() >= 12 && reply.starts_with("HTTP/1.") ? std::stoi(reply.substr(9, 3)) : 0;
}

// Finds the line of the process's status file that starts with the field name and returns its
// number, in kB. stol skips the padding before the digits and stops at the unit. The result is 0
// if the process has gone or the field is absent.
long resident_kb(int pid, const char* field = "VmRSS:") {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field)) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// The times of successful requests, with failures counted apart so that they do not distort the
// percentiles.
struct Latency {
    std::vector<double> ms;
    int failures = 0;
    // Sorts in place, then indexes by rank: with 200 samples p50 is element 100, and p100 would be
    // element 200, so it is clamped to 199, the maximum. No samples gives 0.
    double percentile(double p) {
        if (ms.empty()) return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p / 100.0 * ms.size()))];
    }
};

// A normal client: one request on a fresh connection every `gap`, for `seconds`.
Latency probe(const Target& t, const std::vector<std::string>& targets, double seconds,
              std::chrono::milliseconds gap) {
    Latency out;
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (std::size_t i = 0; Clock::now() < end; ++i) {
        // The clock starts before the connect, so time spent waiting to be accepted counts as
        // latency.
        auto started = Clock::now();
        int fd = connect_from(t, "127.0.0.1");
        int status = 0;
        if (fd >= 0) {
            // Asking for the close matters, as read_status reads to the end of the connection.
            if (send_all(fd, "GET " + targets[i % targets.size()] +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"))
                status = read_status(fd);
            close(fd);
        }
        if (status == 200)
            out.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        else
            ++out.failures;
        // Measured from the start of the request, so a 2 ms answer leaves 3 ms of a 5 ms gap. An
        // answer slower than the gap is followed by the next request at once.
        std::this_thread::sleep_until(started + gap);
    }
    return out;
}

std::string loopback_address(int i) {
    return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
}

// Slow senders and idle pollers, kept at their counts until `stop`.
struct SlowCrowd {
    // Set the counts before run starts. At 20 clients to an address, the default 2500 clients use
    // 125 addresses.
    int slow = 0, pollers = 0, per_address = 20;
    // Written by the main thread and polled by run; the counters go the other way and are printed
    // after the join.
    std::atomic<bool> stop{false};
    std::atomic<long> reopened{0}, poll_replies{0}, open_at_end{0};

    // Drives the whole crowd from one thread. A round opens missing connections, sends whatever is
    // due, then waits in poll for up to 50 ms and reads replies or notices closures.
    void run(const Target& t) {
        struct Client {
            int fd = -1;
            bool poller = false;
            Clock::time_point next;
            std::string address;
        };
        std::vector<Client> clients(static_cast<std::size_t>(slow + pollers));
        auto now = Clock::now();
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            // The first `slow` entries are the slow senders, the rest the pollers.
            c.poller = static_cast<int>(i) >= slow;
            c.address = loopback_address(static_cast<int>(i) / per_address);
            c.next = now + std::chrono::milliseconds(i * 997 % 1000); // spread over a second
        }
        std::vector<pollfd> fds;
        char buffer[4096];
        while (!stop) {
            now = Clock::now();
            for (Client& c : clients) {
                if (c.fd < 0) {
                    c.fd = connect_from(t, c.address, true);
                    if (c.fd < 0) continue;
                    // There is no blank line at the end, so the header stays unfinished and the
                    // single X bytes sent later keep extending it.
                    if (!c.poller) send_all(c.fd, "GET /health HTTP/1.1\r\nHost: x\r\n");
                }
                if (now < c.next) continue;
                bool ok = c.poller ? send_all(c.fd, "GET /health HTTP/1.1\r\nHost: x\r\n\r\n")
                                   : send_all(c.fd, "X");
                c.next = now + (c.poller ? 2s : 1s);
                // A failed send gives up the connection; the next round opens a new one from the
                // same address.
                if (!ok) {
                    close(c.fd);
                    c.fd = -1;
                    ++reopened;
                }
            }
            // Replies to pollers are read; a closed connection is reopened next round.
            fds.clear();
            // Rebuilt in client order, so fds[i] belongs to clients[i]. A closed client keeps its
            // place with -1, which poll ignores.
            for (Client& c : clients)
                fds.push_back({c.fd, POLLIN, 0});
            // The timeout also bounds how late a due byte goes out and how long a stop request
            // waits.
            poll(fds.data(), fds.size(), 50);
            for (std::size_t i = 0; i < clients.size(); ++i) {
                if (clients[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = recv(clients[i].fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    // Counts opening braces as replies, since one read may hold several; this
                    // holds while a health reply contains exactly one.
                    poll_replies +=
                        std::count(std::string_view(buffer, static_cast<std::size_t>(n)).begin(),
                                   std::string_view(buffer, static_cast<std::size_t>(n)).end(), '{');
                } else {
                    close(clients[i].fd);
                    clients[i].fd = -1;
                    ++reopened;
                }
            }
        }
        // Connections still open when the phase stops, counted before they are closed.
        for (Client& c : clients) {
            open_at_end += c.fd >= 0;
            if (c.fd >= 0) close(c.fd);
        }
    }
};

struct FloodResult {
    long peak_kb = 0;
    int answered = 0; // connections that got a 4xx before being closed
    double sent_mb = 0;
};

// `connections` clients each sending `bytes` of `unit` repeated after `lead`, as fast as the
// server takes them; the service's resident memory is sampled meanwhile.
FloodResult flood(const Target& t, int connections, std::size_t bytes, const std::string& lead,
                  const std::string& unit) {
    FloodResult out;
    std::atomic<bool> done{false};
    std::atomic<long> peak{0};
    // Samples every 10 ms and keeps the largest value, so a shorter spike can slip between two
    // samples.
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), resident_kb(t.pid));
            std::this_thread::sleep_for(10ms);
        }
    });
    std::string chunk;
    // Built from whole units, so a field line is not split between chunks: the 8 byte header field
    // fits 8192 times into 65536 bytes.
    while (chunk.size() < 64 * 1024)
        chunk += unit;
    std::atomic<int> answered{0};
    std::atomic<long> sent{0};
    std::vector<std::thread> senders;
    for (int c = 0; c < connections; ++c)
        senders.emplace_back([&, c] {
            int fd = connect_from(t, loopback_address(1000 + c));
            if (fd < 0) return;
            std::size_t total = lead.size();
            send_all(fd, lead);
            // Stops at the byte goal or at the first send that fails, usually because the server
            // closed or stopped reading. The failed chunk is left out of the total.
            while (total < bytes && send_all(fd, chunk))
                total += chunk.size();
            sent += static_cast<long>(total);
            // Tried even after a failed send, as the refusal may already have arrived.
            int status = read_status(fd);
            if (status >= 400 && status < 500) ++answered;
            close(fd);
        });
    for (auto& s : senders)
        s.join();
    // Set after all senders have finished, so sampling covers the whole flood.
    done = true;
    sampler.join();
    out.peak_kb = peak;
    out.answered = answered;
    out.sent_mb = static_cast<double>(sent) / 1e6;
    return out;
}

// Lifts the soft limit to the hard one; the default crowd alone needs 2500 sockets, above the
// common soft limit of 1024.
void raise_open_file_limit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

std::vector<std::string> probe_targets(const std::string& accounts_file) {
    std::vector<std::string> targets = {"/health"};
    std::ifstream in(accounts_file);
    // Lines may carry more fields than these three (the seeder adds the opponent).
    std::string line, id, phone, token;
    for (int i = 0; i < 1000 && std::getline(in, line); ++i)
        if (std::istringstream(line) >> id >> phone >> token)
            targets.push_back("/games/Orvand_Kettle/import/getMyInfo&user_id=" + id + "&phone_id=" + phone +
                              "&hash=" + token);
    return targets;
}

// Takes a copy, because percentile sorts the samples.
void print_latency(const char* phase, Latency l) {
    std::printf("RESULT phase=%s probes=%zu failures=%d p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n", phase,
                l.ms.size(), l.failures, l.percentile(50), l.percentile(99), l.percentile(100));
}

} // namespace

// Runs the phases one after another, with the quiet one first as the baseline for the later
// latencies. The memory figures all come from the process given by --pid, which must be the one
// listening on --port.
int main(int argc, char** argv) {
    Target t;
    std::string accounts;
    int slow = 2000, pollers = 500;
    double seconds = 10;
    CLI::App app{"Hostile clients against a running service on loopback"};
    app.add_option("--port", t.port, "the service's loopback port")->required();
    app.add_option("--pid", t.pid, "the service's process, for its resident memory")->required();
    app.add_option("--accounts", accounts, "'id phone token' lines: probes also ask getMyInfo");
    app.add_option("--slow", slow, "connections sending a header byte a second");
    app.add_option("--pollers", pollers, "idle keep-alive connections polling every 2 s");
    app.add_option("--seconds", seconds, "probing time of each latency phase");
    CLI11_PARSE(app, argc, argv);
    raise_open_file_limit();
    std::vector<std::string> targets = probe_targets(accounts);

    std::printf("RESULT phase=start rss_mb=%.1f\n", resident_kb(t.pid) / 1024.0);
    print_latency("quiet", probe(t, targets, seconds, 5ms));

    SlowCrowd crowd;
    crowd.slow = slow;
    crowd.pollers = pollers;
    std::thread crowd_thread([&] { crowd.run(t); });
    std::this_thread::sleep_for(3s); // let every slow connection open
    // Taken before the probes, so it shows the cost of the crowd itself.
    long rss_slow = resident_kb(t.pid);
    print_latency("slow", probe(t, targets, seconds, 5ms));
    crowd.stop = true;
    crowd_thread.join();
    std::printf("RESULT phase=crowd slow=%d pollers=%d open_at_end=%ld reopened=%ld poll_replies=%ld "
                "rss_mb=%.1f\n",
                slow, pollers, crowd.open_at_end.load(), crowd.reopened.load(), crowd.poll_replies.load(),
                rss_slow / 1024.0);

    struct Flood {
        const char* name;
        std::size_t bytes;
        std::string lead, unit;
    };
    // The header flood runs twice so that the two peaks can be compared: a second peak well above
    // the first would mean memory is still growing, not being reused.
    const std::vector<Flood> floods = {
        {"header_fields", 20'000'000, "GET /health HTTP/1.1\r\n", "X-a: b\r\n"},
        {"header_fields_again", 20'000'000, "GET /health HTTP/1.1\r\n", "X-a: b\r\n"},
        {"request_line", 32'000'000, "GET /", "a"},
    };
    for (const Flood& f : floods) {
        FloodResult r = flood(t, 8, f.bytes, f.lead, f.unit);
        std::printf("RESULT phase=flood kind=%s connections=8 answered=%d sent_mb=%.1f peak_rss_mb=%.1f\n",
                    f.name, r.answered, r.sent_mb, r.peak_kb / 1024.0);
    }
    // Shows whether normal requests are still answered, and how fast, once the floods are over.
    print_latency("after_floods", probe(t, targets, 2, 5ms));
    std::printf("RESULT phase=end rss_mb=%.1f hwm_mb=%.1f\n", resident_kb(t.pid) / 1024.0,
                resident_kb(t.pid, "VmHWM:") / 1024.0);
    return 0;
}
