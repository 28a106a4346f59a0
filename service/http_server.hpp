#pragma once
// The service's HTTP/1.1 front: a few event-driven I/O threads keep every connection (idle, slow or
// busy) without a thread of its own. Requests that only read from storage that answers reads at
// once run on their connection's I/O thread; the others go to a small pool of worker threads, whose
// storage calls may block.

#include "service/router.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace ok::service {

// Worker threads by default: one per core this process may use (at least two, so one slow request
// never holds up all).
int default_worker_threads();

// Whether a database's reads may run on the I/O threads: SQLite's run in the calling thread and never
// wait for a writer, while each of PostgreSQL's waits for round trips to its server.
bool reads_run_inline(Dialect dialect);

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8686; // 0: any free port
    int threads = default_worker_threads();
    // Threads that read and write the connections, each keeping its own share of them.
    int io_threads = default_worker_threads();
    // Read-only requests run on the I/O threads without a hand-off to a worker.
    bool inline_reads = false;
    // Connections one client address may hold open; more are answered 503 and closed.
    int connections_per_address = 256;

    // Request line and header fields together, in bytes, and the header field count.
    std::size_t max_header_bytes = 8 * 1024;
    int max_header_fields = 64;
    std::size_t max_body_bytes = 16 * 1024;

    // Deadlines counted from the first byte of a request's header, from the end of its header, and
    // from the start of a reply: slow senders cannot stretch them a byte at a time.
    std::chrono::milliseconds header_time{10'000};
    std::chrono::milliseconds body_time{10'000};
    std::chrono::milliseconds write_time{10'000};
    // How long a kept-alive connection may wait for its next request.
    std::chrono::milliseconds idle_time{15'000};
};

class HttpServer {
  public:
    HttpServer(Service& service, HttpOptions options);
    ~HttpServer();

    // Binds the listening socket; returns the port. Throws when the address cannot be bound.
    int bind();
    // Serves until stop(); returns once the requests in flight have been answered.
    void serve();
    // Stops accepting connections and closes idle ones; requests already begun are finished and
    // answered. Safe from any thread.
    void stop();

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace ok::service
