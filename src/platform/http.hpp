#pragma once
// Asynchronous HTTP on libcurl's multi interface. Requests run while the game keeps drawing frames;
// poll(), called once a frame on the main thread, hands finished replies to their callbacks there, in
// the order the requests finished.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using CURLM = void; // as libcurl declares it, so this header need not include curl

namespace ok {

struct HttpResponse {
    bool ok = false;            // the transfer finished and the status is 2xx
    long httpStatus = 0;        // 0 when no HTTP reply arrived
    std::string body;           // the bytes as received, also for a non-2xx status
    std::string error;          // what went wrong (transport error text or "HTTP 404"); empty when ok
    long retryAfterSeconds = 0; // the reply's Retry-After in seconds; 0 when it gave none
};

using HttpCallback = std::function<void(HttpResponse)>;
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpOptions {
    std::chrono::milliseconds timeout{10000}; // whole transfer, connecting included
};

class HttpClient {
  public:
    explicit HttpClient(HttpOptions options = {});
    ~HttpClient(); // drops unfinished requests without calling their callbacks
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void get(const std::string& url, HttpCallback done);
    // POSTs the fields as application/x-www-form-urlencoded, each name and value percent-encoded.
    void postForm(const std::string& url, const FormFields& fields, HttpCallback done);
    // A GET that asks for an image; the callback gets the undecoded bytes.
    void downloadTexture(const std::string& url, HttpCallback done);

    // Moves every request on without waiting and calls the callbacks of those that finished. A callback
    // may start new requests; they run from the next poll on.
    void poll();
    std::size_t pendingCount() const;

  private:
    struct Transfer;
    std::unique_ptr<Transfer> newTransfer(const std::string& url, HttpCallback done);
    void start(std::unique_ptr<Transfer> transfer);

    HttpOptions options_;
    CURLM* multi_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

// Percent-encodes everything but RFC 3986's unreserved characters, for query values and form fields.
std::string percentEncode(std::string_view text);

// The address without its parameters, fit for a log line: request tokens travel in the parameters,
// which here may begin with "?" or, on the game service's paths, with "&".
std::string_view withoutParameters(std::string_view url);

} // namespace ok
