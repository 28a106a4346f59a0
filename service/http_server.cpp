#include "service/http_server.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <stdexcept>
#include <thread>

namespace ok::service {
namespace {

constexpr int listen_backlog = 1024;
constexpr std::size_t max_body_bytes = 16 * 1024;

std::string body_of(const Reply& r) {
    return r.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Params form_fields(const httplib::Request& req) {
    if (!req.is_multipart_form_data()) return Params::parse(req.body);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& [name, part] : req.files)
        fields.emplace_back(name, part.content);
    return Params::of(std::move(fields));
}

} // namespace

HttpServer::HttpServer(Service& service, HttpOptions options)
    : router_(service), options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
    auto& s = *server_;
    int threads = options_.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.set_tcp_nodelay(true);
    s.set_keep_alive_timeout(3);
    s.set_keep_alive_max_count(100);
    s.set_read_timeout(5);
    s.set_write_timeout(5);
    s.set_payload_max_length(max_body_bytes);
    // Reusing an address in TIME_WAIT allows a quick restart; a second live instance on the same
    // port must still fail to bind (the library's default would share the port).
    s.set_socket_options([this](int fd) {
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listen_fd_ = fd;
    });

    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Reply r = router_.dispatch(
            req.method, req.target, req.remote_addr, [&req] { return form_fields(req); },
            req.get_header_value("X-Forwarded-For"));
        res.status = r.http_status;
        if (r.retry_after > 0) res.set_header("Retry-After", std::to_string(r.retry_after));
        res.set_header("Cache-Control", "no-store");
        res.set_content(body_of(r), "application/json");
    };
    const std::string any = R"([\s\S]*)";
    s.Get(any, handle);
    s.Post(any, handle);
    s.Put(any, handle);
    s.Patch(any, handle);
    s.Delete(any, handle);
    s.Options(any, handle);
    // Requests the library refuses itself (malformed request line, oversized headers or body).
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        Reply r = error_reply(res.status, "bad_request",
                              "the request is malformed (HTTP " + std::to_string(res.status) + ")");
        res.set_content(body_of(r), "application/json");
    });
}

HttpServer::~HttpServer() = default;

int HttpServer::bind() {
    int port = options_.port;
    if (port == 0)
        port = server_->bind_to_any_port(options_.host);
    else if (!server_->bind_to_port(options_.host, port))
        port = -1;
    if (port <= 0)
        throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    // The library listens with a tiny backlog; a burst of new clients would see refused connections.
    ::listen(listen_fd_, listen_backlog);
    return port;
}

void HttpServer::serve() {
    serving_ = true;
    if (!stop_requested_) server_->listen_after_bind();
    serving_ = false;
}

void HttpServer::stop() {
    stop_requested_ = true;
    // The library ignores a stop that arrives before its accept loop runs: wait for the loop.
    while (serving_ && !server_->is_running())
        std::this_thread::yield();
    server_->stop();
}

} // namespace ok::service
