/*
 * Requests run side by side on one curl multi handle, driven by the caller's thread. Each public
 * request builds a Transfer with newTransfer, adds what is particular to it and hands it to start,
 * which queues it. Nothing moves until poll() is called; it advances the transfers and runs the
 * callbacks of those that ended. A Transfer is held by unique_ptr because curl keeps raw pointers
 * into it, so its address must not change while transfers_ grows or shrinks.
 */
#include "platform/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <new>

namespace ok {

struct HttpClient::Transfer {
    CURL* easy = nullptr;
    HttpCallback done;
    std::string body;
    std::string postBody; // curl reads it during the transfer, so it lives here
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    // The handle must already be out of the multi handle, as poll() and ~HttpClient see to. Both
    // calls accept null, so a Transfer without headers or handle needs no special case.
    ~Transfer() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
    }
};

namespace {

// The last argument is the Transfer's body string, as set by CURLOPT_WRITEDATA. Returning any
// other count than was received would make curl abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* transfer) {
    static_cast<std::string*>(transfer)->append(data, size * count);
    return size * count;
}

// A field "a b" with value "1&2" becomes a%20b=1%262, so separators inside values cannot split a
// field.
std::string formBody(const FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += percentEncode(name) + '=' + percentEncode(value);
    }
    return body;
}

// Reads the status from the easy handle, so it must run before the Transfer is destroyed.
HttpResponse responseOf(CURL* easy, CURLcode result, const char* errorText, std::string body) {
    HttpResponse response;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.httpStatus);
    response.body = std::move(body);
    curl_off_t retryAfter = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0)
        response.retryAfterSeconds = static_cast<long>(retryAfter);
    // A transfer failure takes precedence over the status, even if a 200 had arrived before the
    // connection broke. Otherwise any status outside 200 to 299 is an error, and its body is still
    // delivered.
    if (result != CURLE_OK)
        response.error = *errorText ? errorText : curl_easy_strerror(result);
    else if (response.httpStatus < 200 || response.httpStatus > 299)
        response.error = "HTTP " + std::to_string(response.httpStatus);
    response.ok = response.error.empty();
    return response;
}

} // namespace

HttpClient::HttpClient(HttpOptions options) : options_(options) {
    // curl's global set-up is shared by the process, so it runs once however many clients are
    // made.
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) throw std::bad_alloc();
}

// Requests still under way are dropped without their callbacks being called. Handles leave the
// multi handle before they are freed, and it goes last.
HttpClient::~HttpClient() {
    for (auto& transfer : transfers_)
        curl_multi_remove_handle(multi_, transfer->easy);
    transfers_.clear();
    curl_multi_cleanup(multi_);
}

void HttpClient::get(const std::string& url, HttpCallback done) {
    start(newTransfer(url, std::move(done)));
}

void HttpClient::postForm(const std::string& url, const FormFields& fields, HttpCallback done) {
    auto transfer = newTransfer(url, std::move(done));
    transfer->postBody = formBody(fields);
    // Setting the body makes it a POST with the form content type.
    curl_easy_setopt(transfer->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(transfer->postBody.size()));
    // curl keeps this pointer without copying, so postBody must not change from here on.
    curl_easy_setopt(transfer->easy, CURLOPT_POSTFIELDS, transfer->postBody.c_str());
    start(std::move(transfer));
}

// The callback gets the image's encoded bytes in the response body; nothing is decoded here.
void HttpClient::downloadTexture(const std::string& url, HttpCallback done) {
    auto transfer = newTransfer(url, std::move(done));
    transfer->headers = curl_slist_append(nullptr, "Accept: image/png, image/*");
    curl_easy_setopt(transfer->easy, CURLOPT_HTTPHEADER, transfer->headers);
    start(std::move(transfer));
}

std::unique_ptr<HttpClient::Transfer> HttpClient::newTransfer(const std::string& url, HttpCallback done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    if (!transfer->easy) throw std::bad_alloc();
    transfer->done = std::move(done);
    CURL* easy = transfer->easy;
    // curl copies the URL, so the caller's string may go; the body and error buffers below are
    // used in place.
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    // This limits the whole transfer, connecting and redirects included.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L); // timeouts must not raise signals in a threaded program
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "orvand-kettle");
    return transfer;
}

// If curl refuses the handle, the Transfer is freed and its callback never runs.
void HttpClient::start(std::unique_ptr<Transfer> transfer) {
    if (curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) throw std::bad_alloc();
    transfers_.push_back(std::move(transfer));
}

// Does only the work that is ready and returns without waiting for the network.
void HttpClient::poll() {
    int running = 0;
    curl_multi_perform(multi_, &running);

    // Take the finished transfers out first: their callbacks may start new ones.
    std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURLcode result = message->data.result; // the message is gone once its handle is removed
        CURL* easy = message->easy_handle;
        curl_multi_remove_handle(multi_, easy);
        auto found =
            std::find_if(transfers_.begin(), transfers_.end(), [&](auto& t) { return t->easy == easy; });
        finished.emplace_back(std::move(*found), result);
        transfers_.erase(found);
    }
    // A request started by a callback goes into transfers_, not this list, and first advances on
    // the next poll().
    for (auto& [transfer, result] : finished)
        transfer->done(responseOf(transfer->easy, result, transfer->errorText, std::move(transfer->body)));
}

// During a callback, the transfers that finished in the same poll() are no longer counted.
std::size_t HttpClient::pendingCount() const {
    return transfers_.size();
}

// Works byte by byte, so a UTF-8 "é" becomes %C3%A9. The bytes are read as unsigned because a
// negative char would index outside kHex.
std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0f];
        }
    }
    return encoded;
}

// Cuts at the first ? or &, whichever comes first: "a/b?x=1" gives "a/b". The result points into
// the argument's characters, which must outlive it.
std::string_view withoutParameters(std::string_view url) {
    return url.substr(0, url.find_first_of("?&"));
}

} // namespace ok
