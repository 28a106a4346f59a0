/*
 * Drives HttpClient against a real server on the loopback address, and checks two URL text helpers
 * on their own. A request is started with a callback, and the tests then call poll until the
 * callback has stored what they wait for. The callbacks write to plain local variables without
 * locks, which relies on replies being handed over inside poll on the calling thread. A gated
 * route keeps a request unanswered for as long as a test needs.
 */
#include "platform/http.hpp"
#include "platform/local_http_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace ok {
namespace {

using namespace std::chrono_literals;

// Polls as a frame loop would until the condition holds; the deadline only keeps a broken client from
// hanging the test run.
bool pollUntil(HttpClient& client, const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // The condition is tested before the deadline and before polling, so one that already holds
    // returns true without handing over any further reply.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        client.poll();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The server member is constructed, and listening, before this constructor's body adds the routes;
// the tests send their requests only after that.
class HttpClientTest : public ::testing::Test {
  protected:
    HttpClientTest() {
        auto& server = local.server();
        server.Get("/fast", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("fast", "text/plain");
        });
        server.Get("/gated", [this](const httplib::Request&, httplib::Response& res) {
            // Blocks the server's handler until the gate opens. A test that never opens it relies
            // on the server's destructor, which opens the gate before joining its thread.
            local.waitAtGate();
            res.set_content("gated", "text/plain");
        });
        server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("a") + "," + req.get_param_value("b"), "text/plain");
        });
        server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            // Echoes the content type and the decoded fields, so one string shows both how the
            // form was labelled and whether its values survived encoding.
            res.set_content(req.get_header_value("Content-Type") + "|" + req.get_param_value("team") + "|" +
                                req.get_param_value("score") + "|" + req.get_param_value("sess_id"),
                            "text/plain");
        });
        server.Get("/image", [](const httplib::Request& req, httplib::Response& res) {
            // The explicit length of 11 is needed because the bytes contain NULs; without it the
            // string would end after the first 8. The Accept header is appended so the test can
            // see what the client asked for.
            res.set_content(std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11) + req.get_header_value("Accept"),
                            "image/png");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
    }

    test::LocalHttpServer local;
};

TEST_F(HttpClientTest, RepliesAreHandedOverInCompletionOrder) {
    HttpClient client;
    std::vector<std::string> handled;
    auto record = [&](HttpResponse response) { handled.push_back(response.body); };
    // The gated request goes first, yet only the fast one can finish while the gate is shut, so
    // completion order differs from sending order.
    client.get(local.url("/gated"), record);
    client.get(local.url("/fast"), record);

    ASSERT_TRUE(pollUntil(client, [&] { return !handled.empty(); }));
    EXPECT_EQ(handled, std::vector<std::string>{"fast"});
    client.poll();
    EXPECT_EQ(client.pendingCount(), 1u) << "poll returns while a request is still unanswered";

    local.openGate();
    ASSERT_TRUE(pollUntil(client, [&] { return handled.size() == 2; }));
    EXPECT_EQ(handled, (std::vector<std::string>{"fast", "gated"}));
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientTest, GetAndFormPostDeliverTheirData) {
    HttpClient client;
    std::optional<HttpResponse> got, posted;
    client.get(local.url("/echo?a=1&b=x%20y"), [&](HttpResponse r) { got = std::move(r); });
    // The last value holds characters with a meaning in form encoding: unencoded, the & would
    // start a new field and the + would be read as a space.
    client.postForm(local.url("/form"), {{"team", "TUR"}, {"score", "2-3"}, {"sess_id", "a&b=c d+%"}},
                    [&](HttpResponse r) { posted = std::move(r); });
    ASSERT_TRUE(pollUntil(client, [&] { return got && posted; }));

    EXPECT_TRUE(got->ok) << got->error;
    EXPECT_EQ(got->httpStatus, 200);
    EXPECT_EQ(got->body, "1,x y");
    EXPECT_TRUE(posted->ok) << posted->error;
    EXPECT_EQ(posted->body, "application/x-www-form-urlencoded|TUR|2-3|a&b=c d+%");
}

TEST_F(HttpClientTest, TextureDownloadGivesTheRawBytes) {
    HttpClient client;
    std::optional<HttpResponse> image;
    client.downloadTexture(local.url("/image"), [&](HttpResponse r) { image = std::move(r); });
    ASSERT_TRUE(pollUntil(client, [&] { return image.has_value(); }));
    EXPECT_TRUE(image->ok) << image->error;
    EXPECT_EQ(image->body, std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11) + "image/png, image/*");
}

TEST_F(HttpClientTest, FailuresAreReportedToTheCallback) {
    struct Case {
        const char* name;
        std::string url;
        std::chrono::milliseconds timeout;
        long status;
    };
    // The status is 0 wherever no HTTP reply arrived; only the missing page has one to report.
    // Nothing opens the gate during this test, so the gated request can end only by its 200 ms
    // timeout.
    const Case cases[] = {
        {"connection refused", test::refusingUrl(), 10s, 0},
        {"not found", local.url("/missing"), 10s, 404},
        {"timed out", local.url("/gated"), 200ms, 0},
        {"not http", "file:///etc/passwd", 10s, 0},
        {"malformed", "http://[::1", 10s, 0},
    };
    for (const Case& c : cases) {
        // The timeout belongs to the client, so each case needs its own.
        HttpClient client({.timeout = c.timeout});
        int calls = 0;
        HttpResponse response;
        client.get(c.url, [&](HttpResponse r) {
            ++calls;
            response = std::move(r);
        });
        ASSERT_TRUE(pollUntil(client, [&] { return calls > 0; })) << c.name;
        // One more poll after the callback has run would expose a failure delivered twice.
        client.poll();
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_FALSE(response.ok) << c.name;
        EXPECT_FALSE(response.error.empty()) << c.name;
        EXPECT_EQ(response.httpStatus, c.status) << c.name;
    }
}

TEST_F(HttpClientTest, NotFoundKeepsTheBodyForTheCaller) {
    HttpClient client;
    std::optional<HttpResponse> response;
    client.get(local.url("/missing"), [&](HttpResponse r) { response = std::move(r); });
    ASSERT_TRUE(pollUntil(client, [&] { return response.has_value(); }));
    // A 404 counts as a failure, but the server did answer, so the error text is built from the
    // status and the body stays readable.
    EXPECT_EQ(response->error, "HTTP 404");
    EXPECT_EQ(response->body, "no such page");
}

// A retry starts its next attempt from inside the failed attempt's callback.
TEST_F(HttpClientTest, CallbackMayStartTheNextRequest) {
    HttpClient client;
    std::vector<bool> outcomes;
    // The second get runs while poll is still handing over the first reply, so the client must
    // accept a new request at that point. The expected outcomes are a refused attempt, then a
    // successful one.
    client.get(test::refusingUrl(), [&](HttpResponse first) {
        outcomes.push_back(first.ok);
        client.get(local.url("/fast"), [&](HttpResponse second) { outcomes.push_back(second.ok); });
    });
    ASSERT_TRUE(pollUntil(client, [&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
}

// The client is destroyed at the end of the inner scope while the gate is still shut. The flag
// lives outside that scope, so a callback run during destruction would be noticed.
TEST_F(HttpClientTest, ClientGoneWithRequestsInFlightCallsNothing) {
    bool called = false;
    {
        HttpClient client;
        client.get(local.url("/gated"), [&](HttpResponse) { called = true; });
        client.poll();
    }
    EXPECT_FALSE(called);
}

TEST(UrlTextTest, PercentEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(percentEncode("Az09-._~"), "Az09-._~");
    // Encoding works on UTF-8 bytes, so Ç becomes the two escapes %C3 and %87. A space becomes %20
    // rather than +, and a literal + becomes %2B.
    EXPECT_EQ(percentEncode("Kaan Ç&x=1+2/?#%"), "Kaan%20%C3%87%26x%3D1%2B2%2F%3F%23%25");
    EXPECT_EQ(percentEncode(""), "");
}

// Tokens travel in the parameters, so a log line must stop before them, whichever way they begin.
TEST(UrlTextTest, WithoutParametersCutsAtTheFirstParameter) {
    // This address has no question mark at all, so the cut must also happen at a bare &. In the
    // next one the ? comes first and the later & no longer matters.
    EXPECT_EQ(withoutParameters("https://h/games/Orvand_Kettle/import/openGame&phone_id=1&hash=abc"),
              "https://h/games/Orvand_Kettle/import/openGame");
    EXPECT_EQ(withoutParameters("https://h/export.php?now_playing&team=TUR"), "https://h/export.php");
    EXPECT_EQ(withoutParameters("https://h/plain"), "https://h/plain");
}

} // namespace
} // namespace ok
