#pragma once

#include "service/router.hpp"

#include <atomic>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace ok::service {

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8686; // 0: any free port
    int threads = 64;
};

class HttpServer {
  public:
    HttpServer(Service& service, HttpOptions options);
    ~HttpServer();

    // Binds the listening socket; returns the port. Throws when the address cannot be bound.
    int bind();
    // Serves until stop(); returns once the requests in flight have been answered.
    void serve();
    // Stops accepting connections. Safe from any thread.
    void stop();

  private:
    Router router_;
    HttpOptions options_;
    std::unique_ptr<httplib::Server> server_;
    int listen_fd_ = -1;
    std::atomic<bool> serving_{false};
    std::atomic<bool> stop_requested_{false};
};

} // namespace ok::service
