// Built on Asio with Beast's HTTP parser rather than on libmicrohttpd: both held thousands of slow
// connections at a similar cost, but here every deadline, limit and the order of replies are our
// own code, while that library's timeout restarts with each byte it receives and its request
// handlers run on the I/O thread.

#include "service/http_server.hpp"

#include "service/log.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace ok::service {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

int default_worker_threads() {
    // The cores this process may run on (a CPU mask set by taskset or a container counts).
    cpu_set_t cpus;
    int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                    ? CPU_COUNT(&cpus)
                    : static_cast<int>(std::thread::hardware_concurrency());
    return std::max(2, cores);
}

bool reads_run_inline(Dialect dialect) {
    return dialect == Dialect::sqlite;
}

namespace {

using Request = http::request<http::string_body>;
using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

constexpr int listen_backlog = 1024;
// After a reply that ends a connection, what the client still sends is read and dropped for a
// while, so closing with unread data (which resets the connection) cannot destroy the reply.
constexpr std::chrono::milliseconds linger_time{2000};
constexpr std::size_t linger_bytes = 1 << 20;
constexpr std::size_t read_chunk = 4096;
// When the process is out of file descriptors, accepting waits this long instead of spinning.
constexpr std::chrono::milliseconds accept_pause{100};

std::string_view view(beast::string_view s) {
    return {s.data(), s.size()};
}

// The whole reply, status line to body, in one piece: one write, and no header container to fill.
std::string reply_text(const Reply& reply, unsigned version, bool keep_alive) {
    const std::string body = reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const auto status = static_cast<http::status>(reply.http_status);
    const beast::string_view reason = http::obsolete_reason(status);
    std::string out;
    out.reserve(160 + body.size());
    out += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    out += std::to_string(reply.http_status);
    out += ' ';
    out.append(reason.data(), reason.size());
    out += "\r\nContent-Type: application/json\r\nCache-Control: no-store\r\n";
    if (reply.retry_after > 0) out += "Retry-After: " + std::to_string(reply.retry_after) + "\r\n";
    // HTTP/1.1 keeps a connection unless told; HTTP/1.0 closes it unless told.
    if (version >= 11 && !keep_alive) out += "Connection: close\r\n";
    if (version < 11 && keep_alive) out += "Connection: keep-alive\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out += body;
    return out;
}

BadRequest bad_form() {
    return BadRequest(400, "bad_form", "the multipart form is malformed");
}

// The boundary parameter of a multipart Content-Type, without quotes.
std::string_view boundary_of(std::string_view content_type) {
    std::size_t at = content_type.find("boundary=");
    if (at == std::string_view::npos) throw bad_form();
    std::string_view b = content_type.substr(at + 9);
    b = b.substr(0, b.find(';'));
    if (b.size() >= 2 && b.front() == '"' && b.back() == '"') b = b.substr(1, b.size() - 2);
    if (b.empty() || b.size() > 70) throw bad_form();
    return b;
}

// The name="..." parameter of a part's Content-Disposition (not filename="...").
std::string part_name(std::string_view head) {
    for (std::size_t at = head.find("name=\""); at != std::string_view::npos;
         at = head.find("name=\"", at + 1)) {
        if (at == 0 || (head[at - 1] != ' ' && head[at - 1] != ';')) continue;
        std::size_t start = at + 6, end = head.find('"', start);
        if (end == std::string_view::npos) break;
        return std::string(head.substr(start, end - start));
    }
    throw bad_form();
}

Params multipart_fields(std::string_view body, std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    const std::string separator = "\r\n" + delimiter;
    std::size_t at = body.find(delimiter);
    if (at == std::string_view::npos) throw bad_form();
    at += delimiter.size();
    std::vector<std::pair<std::string, std::string>> fields;
    while (body.substr(at, 2) != "--") {
        if (body.substr(at, 2) != "\r\n") throw bad_form();
        std::size_t head_end = body.find("\r\n\r\n", at + 2);
        if (head_end == std::string_view::npos) throw bad_form();
        std::size_t content = head_end + 4;
        std::size_t next = body.find(separator, content);
        if (next == std::string_view::npos) throw bad_form();
        fields.emplace_back(part_name(body.substr(at + 2, head_end - at - 2)),
                            std::string(body.substr(content, next - content)));
        at = next + separator.size();
    }
    return Params::of(std::move(fields));
}

Params form_fields(const Request& req) {
    beast::string_view header = req[http::field::content_type];
    std::string_view type = view(header);
    if (type.size() >= 19 && beast::iequals(header.substr(0, 19), "multipart/form-data"))
        return multipart_fields(req.body(), boundary_of(type));
    return Params::parse(req.body());
}

// An IPv4 client of a dual-stack socket is named by its IPv4 address.
std::string address_text(const asio::ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
    return a.to_string();
}

// Framing a proxy in front of us might read differently: Content-Length beside Transfer-Encoding,
// or a transfer coding that does not end in chunked. (Two different Content-Length values are
// already refused by the parser.)
bool conflicting_framing(const http::request_parser<http::string_body>& parser) {
    const Request& req = parser.get();
    if (req.count(http::field::transfer_encoding) == 0) return false;
    return req.count(http::field::content_length) > 0 || !parser.chunked();
}

struct Refusal {
    int status;
    std::string code;
    std::string message;
};

// What a parse error is answered with; nothing when the connection should just close.
std::optional<Refusal> refusal_for(const beast::error_code& ec) {
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
        return Refusal{431, "bad_request", "the request header is too large"};
    if (ec == http::error::body_limit) return Refusal{413, "bad_request", "the request body is too large"};
    if (ec == beast::error::timeout || ec == http::error::end_of_stream ||
        ec == http::error::partial_message || ec.category() == asio::error::get_system_category() ||
        ec == asio::error::eof)
        return std::nullopt;
    return Refusal{400, "bad_request", "the request is malformed"};
}

} // namespace

class ClientConnection;

// One I/O thread's event loop and the connections it drives; the set is touched only on that
// thread.
struct IoLoop {
    asio::io_context io{1};
    std::unordered_set<ClientConnection*> connections;
    // Keeps the loop running while it has no connection yet, until the server stops.
    std::optional<WorkGuard> open{asio::make_work_guard(io)};
};

class HttpServer::Impl {
  public:
    Impl(Service& service, HttpOptions options)
        : router_(service), options_(std::move(options)), loops_(make_loops(options_.io_threads)),
          workers_(static_cast<std::size_t>(options_.threads)) {}

    int bind();
    void serve();
    void stop();

    Router& router() { return router_; }
    const HttpOptions& options() const { return options_; }
    asio::thread_pool& workers() { return workers_; }
    bool stopping() const { return stopping_; }

    // Counts a connection against its address's cap; false when the address holds its cap already.
    bool hold(const std::string& peer) {
        std::lock_guard lock(addresses_mutex_);
        int& held = per_address_[peer];
        if (held >= options_.connections_per_address) return false;
        ++held;
        return true;
    }
    void let_go(const std::string& peer) {
        std::lock_guard lock(addresses_mutex_);
        if (--per_address_[peer] == 0) per_address_.erase(peer);
    }

  private:
    static std::vector<std::unique_ptr<IoLoop>> make_loops(int count) {
        std::vector<std::unique_ptr<IoLoop>> loops;
        for (int i = 0; i < std::max(1, count); ++i)
            loops.push_back(std::make_unique<IoLoop>());
        return loops;
    }
    IoLoop& accepting_loop() { return *loops_.front(); }
    IoLoop& next_loop() { return *loops_[next_loop_++ % loops_.size()]; }
    void accept();
    void admit(IoLoop& loop, tcp::socket socket);
    static void close_all_idle(IoLoop& loop);

    Router router_;
    HttpOptions options_;
    std::mutex addresses_mutex_;
    std::unordered_map<std::string, int> per_address_;
    // Declared before the acceptor and the workers, whose pending handlers hold connections that
    // leave their loop's set when destroyed.
    std::vector<std::unique_ptr<IoLoop>> loops_;
    std::size_t next_loop_ = 0;
    tcp::acceptor acceptor_{accepting_loop().io};
    asio::steady_timer accept_pause_{accepting_loop().io};
    asio::thread_pool workers_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> stop_requested_{false};
};

// One client connection, driven by completions on its loop's thread: wait for a request, read its
// header and body under their deadlines, run it (in place or on a worker), write the reply, and only
// then read the next one, so pipelined requests are answered in order.
class ClientConnection : public std::enable_shared_from_this<ClientConnection> {
  public:
    // `counted`: whether the connection holds a place under its address's cap.
    ClientConnection(HttpServer::Impl& server, IoLoop& loop, tcp::socket socket, std::string peer,
                     bool counted)
        : server_(server), loop_(loop), options_(server.options()), stream_(std::move(socket)),
          peer_(std::move(peer)), counted_(counted),
          buffer_(options_.max_header_bytes + options_.max_body_bytes) {
        loop_.connections.insert(this);
    }
    ~ClientConnection() {
        loop_.connections.erase(this);
        if (counted_) server_.let_go(peer_);
    }

    void start() { wait_for_request(); }
    void refuse(const Refusal& r) { send_error(r); }

    // At shutdown: a connection between requests closes now; others finish their request first.
    void close_if_idle() {
        if (idle_) stream_.socket().close();
    }

  private:
    void wait_for_request() {
        if (buffer_.size() > 0) return read_header(); // a pipelined request already arrived
        if (server_.stopping()) return;
        idle_ = true;
        stream_.expires_after(options_.idle_time);
        stream_.async_read_some(buffer_.prepare(read_chunk),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->idle_ = false;
                                    if (ec) return;
                                    self->buffer_.commit(n);
                                    self->read_header();
                                });
    }

    void read_header() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(options_.max_header_bytes));
        parser_->body_limit(options_.max_body_bytes);
        stream_.expires_after(options_.header_time);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
    }

    void on_header(beast::error_code ec) {
        if (ec) return fail(ec);
        const Request& req = parser_->get();
        if (std::distance(req.begin(), req.end()) > options_.max_header_fields)
            return send_error({431, "bad_request", "the request has too many header fields"});
        if (conflicting_framing(*parser_))
            return send_error({400, "bad_request", "the request's length is ambiguous"});
        if (parser_->is_done()) return handle();
        if (beast::iequals(req[http::field::expect], "100-continue")) return send_continue();
        read_body();
    }

    void send_continue() {
        static constexpr std::string_view go_on = "HTTP/1.1 100 Continue\r\n\r\n";
        stream_.expires_after(options_.write_time);
        asio::async_write(stream_, asio::buffer(go_on.data(), go_on.size()),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (!ec) self->read_body();
                          });
    }

    void read_body() {
        stream_.expires_after(options_.body_time);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->fail(ec);
                             self->handle();
                         });
    }

    void fail(beast::error_code ec) {
        if (std::optional<Refusal> r = refusal_for(ec)) return send_error(*r);
    }

    // Runs a read in place (it never waits for anyone); anything else on a worker, whose reply
    // comes back to this loop to be written.
    void handle() {
        stream_.expires_never();
        request_ = parser_->release();
        parser_.reset();
        if (options_.inline_reads &&
            Router::reads_only(view(request_.method_string()), view(request_.target())))
            return send(run_request());
        asio::post(
            server_.workers(), [self = shared_from_this(), work = asio::make_work_guard(loop_.io)]() mutable {
                Reply reply = self->run_request();
                auto& io = self->loop_.io;
                asio::post(io, [self = std::move(self), reply = std::move(reply)] { self->send(reply); });
            });
    }

    Reply run_request() const {
        const Request& req = request_;
        return server_.router().dispatch(
            view(req.method_string()), view(req.target()), peer_, [&req] { return form_fields(req); },
            view(req["X-Forwarded-For"]));
    }

    void send(const Reply& reply) { send(reply, request_.version(), request_.keep_alive()); }

    void send_error(const Refusal& r) {
        parser_.reset();
        send(error_reply(r.status, r.code, r.message), 11, false);
    }

    void send(const Reply& reply, unsigned version, bool keep_alive) {
        keep_alive = keep_alive && !server_.stopping();
        reply_ = reply_text(reply, version, keep_alive);
        stream_.expires_after(options_.write_time);
        asio::async_write(stream_, asio::buffer(reply_),
                          [self = shared_from_this(), keep_alive](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              self->reply_.clear();
                              self->request_ = {};
                              if (keep_alive) return self->wait_for_request();
                              self->linger();
                          });
    }

    // Ends our side and drops what the client still sends until it closes or the bounds run out.
    void linger() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(linger_time);
        drain(0);
    }

    void drain(std::size_t dropped) {
        buffer_.consume(buffer_.size());
        if (dropped > linger_bytes) return;
        stream_.async_read_some(buffer_.prepare(read_chunk),
                                [self = shared_from_this(), dropped](beast::error_code ec, std::size_t n) {
                                    if (!ec) self->drain(dropped + n);
                                });
    }

    HttpServer::Impl& server_;
    IoLoop& loop_;
    const HttpOptions& options_;
    beast::tcp_stream stream_;
    std::string peer_;
    bool counted_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Request request_;
    std::string reply_;
    bool idle_ = false;
};

int HttpServer::Impl::bind() {
    const std::string where = options_.host + ":" + std::to_string(options_.port);
    try {
        tcp::resolver resolver(accepting_loop().io);
        tcp::endpoint endpoint =
            resolver.resolve(options_.host, std::to_string(options_.port), tcp::resolver::passive)
                ->endpoint();
        acceptor_.open(endpoint.protocol());
        // Reusing an address in TIME_WAIT allows a quick restart; a second live instance on the
        // same port still fails to bind.
        acceptor_.set_option(tcp::acceptor::reuse_address(true));
        acceptor_.bind(endpoint);
        acceptor_.listen(listen_backlog);
        return acceptor_.local_endpoint().port();
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error("cannot listen on " + where + ": " + e.code().message());
    }
}

void HttpServer::Impl::serve() {
    if (!stop_requested_) {
        accept();
        std::vector<std::thread> others;
        for (std::size_t i = 1; i < loops_.size(); ++i)
            others.emplace_back([loop = loops_[i].get()] { loop->io.run(); });
        accepting_loop().io.run();
        for (std::thread& t : others)
            t.join();
    }
    workers_.join();
}

void HttpServer::Impl::stop() {
    stop_requested_ = true;
    asio::post(accepting_loop().io, [this] {
        stopping_ = true;
        beast::error_code ignored;
        acceptor_.close(ignored);
        accept_pause_.cancel();
        for (auto& loop : loops_)
            asio::post(loop->io, [loop = loop.get()] {
                close_all_idle(*loop);
                loop->open.reset();
            });
    });
}

void HttpServer::Impl::close_all_idle(IoLoop& loop) {
    // Closing completes the connection's pending read, which may end it: walk a copy.
    std::vector<ClientConnection*> all(loop.connections.begin(), loop.connections.end());
    for (ClientConnection* c : all)
        if (loop.connections.count(c)) c->close_if_idle();
}

void HttpServer::Impl::accept() {
    IoLoop& loop = next_loop();
    acceptor_.async_accept(loop.io, [this, &loop](beast::error_code ec, tcp::socket socket) {
        if (stopping_) return;
        if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
            ec == asio::error::no_memory) {
            log::warn("cannot accept connections for now: " + ec.message());
            accept_pause_.expires_after(accept_pause);
            accept_pause_.async_wait([this](beast::error_code e) {
                if (!e && !stopping_) accept();
            });
            return;
        }
        if (!ec) admit(loop, std::move(socket));
        accept();
    });
}

// On the accepting thread; the connection then lives on the loop its socket belongs to.
void HttpServer::Impl::admit(IoLoop& loop, tcp::socket socket) {
    beast::error_code ec;
    tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec) return;
    socket.set_option(tcp::no_delay(true), ec);
    std::string peer = address_text(remote.address());
    bool counted = hold(peer);
    asio::post(loop.io, [this, &loop, socket = std::move(socket), peer = std::move(peer), counted]() mutable {
        auto connection = std::make_shared<ClientConnection>(*this, loop, std::move(socket), peer, counted);
        if (counted)
            connection->start();
        else
            connection->refuse({503, "too_many_connections", "too many connections from this address"});
    });
}

HttpServer::HttpServer(Service& service, HttpOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {}

HttpServer::~HttpServer() = default;

int HttpServer::bind() {
    return impl_->bind();
}

void HttpServer::serve() {
    impl_->serve();
}

void HttpServer::stop() {
    impl_->stop();
}

} // namespace ok::service
