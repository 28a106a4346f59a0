/*
 * Drives a ReachabilityMonitor against a local HTTP server and checks which verdict each kind of
 * reply leads to. The fixture owns the server, the HttpClient and a log of reported statuses. A
 * monitor sends its request through the client, and replies are taken in only while the test
 * polls, so the helpers loop over poll() until a condition holds or time runs out. Changing
 * `answer` between probes changes what the server returns without restarting it.
 */
#include "platform/local_http_server.hpp"
#include "platform/reachability.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ok {
namespace {

using namespace std::chrono_literals;

TEST(NetStatusTest, NamesAreTheStoredTexts) {
    const std::pair<NetStatus, std::string_view> names[] = {
        {NetStatus::Unknown, ""},
        {NetStatus::Offline, "Offline"},
        {NetStatus::PendingVerification, "PendingVerification"},
        {NetStatus::Error, "Error"},
        {NetStatus::Mismatch, "Mismatch"},
        {NetStatus::NetVerified, "NetVerified"},
    };
    for (auto [status, name] : names)
        EXPECT_EQ(netStatusName(status), name);
}

// The probe answers "pong" while `answer` is "pong"; a captive portal is played by changing it.
class ReachabilityTest : public ::testing::Test {
  protected:
    ReachabilityTest() {
        local.server().Get("/probe", [this](const httplib::Request&, httplib::Response& res) {
            // Both replies come back with the same status, so only the body tells them apart. The
            // value is atomic because httplib runs handlers on its own threads while the test
            // thread writes it.
            res.set_content(answer == 1 ? "pong" : "<html>Sign in to the hotel network</html>", "text/plain");
        });
    }

    ReachabilityProbe probeAt(const std::string& url) { return {url, 200, "pong"}; }

    // Polls the client as the frame loop does until the monitor reaches the status.
    bool reaches(ReachabilityMonitor& monitor, NetStatus status) {
        // The steady clock bounds the wait, so a status that never arrives fails the test after
        // ten seconds instead of hanging it.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (monitor.status() != status && std::chrono::steady_clock::now() < deadline) {
            http.poll();
            std::this_thread::sleep_for(1ms);
        }
        return monitor.status() == status;
    }

    bool drained() {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (http.pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            http.poll();
            std::this_thread::sleep_for(1ms);
        }
        return http.pendingCount() == 0;
    }

    test::LocalHttpServer local;
    std::atomic<int> answer{1};
    // Declared after the server, so the client is destroyed first.
    HttpClient http;
    std::vector<NetStatus> heard;
    ReachabilityMonitor::Listener record = [this](NetStatus s) { heard.push_back(s); };
};

TEST_F(ReachabilityTest, ExpectedReplyVerifiesTheLine) {
    ReachabilityMonitor monitor(http, probeAt(local.url("/probe")));
    monitor.setListener(record);
    monitor.start();
    ASSERT_TRUE(reaches(monitor, NetStatus::NetVerified));
    // The whole list is compared, so a repeated or extra notification fails too.
    EXPECT_EQ(heard, (std::vector{NetStatus::PendingVerification, NetStatus::NetVerified}));
}

TEST_F(ReachabilityTest, VerdictsOfFailedProbes) {
    struct Case {
        const char* name;
        ReachabilityProbe probe;
        NetStatus verdict;
    };
    answer = 0;
    const Case cases[] = {
        {"no probe configured", {}, NetStatus::Offline},
        {"nothing listens", probeAt(test::refusingUrl()), NetStatus::Error},
        {"another page answers", probeAt(local.url("/probe")), NetStatus::Mismatch},
        {"wrong status", {local.url("/nowhere"), 200, ""}, NetStatus::Mismatch},
    };
    for (const Case& c : cases) {
        // Each case gets a new monitor, so no verdict carries over from the case before.
        ReachabilityMonitor monitor(http, c.probe);
        monitor.start();
        EXPECT_TRUE(reaches(monitor, c.verdict)) << c.name << ": " << netStatusName(monitor.status());
    }
}

// The online match's watch treats anything but a verified line as a network problem, so a re-check must
// go straight from one verdict to the next.
TEST_F(ReachabilityTest, RecheckReportsOnlyRealChanges) {
    ReachabilityMonitor monitor(http, probeAt(local.url("/probe")), 5.0);
    monitor.setListener(record);
    monitor.start();
    ASSERT_TRUE(reaches(monitor, NetStatus::NetVerified));

    monitor.update(5.0); // due: a re-check that finds the same
    ASSERT_EQ(http.pendingCount(), 1u);
    // reaches() would return at once here, since the status is already NetVerified; draining makes
    // sure the second reply is really handled before `answer` changes.
    ASSERT_TRUE(drained());
    EXPECT_EQ(monitor.status(), NetStatus::NetVerified);
    answer = 0;
    // 4.0 stays below the interval of 5.0 and sends nothing; the next 1.0 brings the sum to 5.0
    // and starts the probe.
    monitor.update(4.0);
    EXPECT_EQ(http.pendingCount(), 0u) << "the interval counts from the last verdict";
    monitor.update(1.0);
    ASSERT_TRUE(reaches(monitor, NetStatus::Mismatch));
    EXPECT_EQ(heard,
              (std::vector{NetStatus::PendingVerification, NetStatus::NetVerified, NetStatus::Mismatch}));
}

TEST_F(ReachabilityTest, LateListenerHearsTheCurrentStatus) {
    ReachabilityMonitor monitor(http, probeAt(local.url("/probe")));
    monitor.start();
    ASSERT_TRUE(reaches(monitor, NetStatus::NetVerified));
    monitor.setListener(record);
    // One entry only: the earlier PendingVerification is not replayed.
    EXPECT_EQ(heard, std::vector{NetStatus::NetVerified});
}

TEST_F(ReachabilityTest, ReplyAfterTheMonitorIsGoneIsIgnored) {
    {
        // The request is still unanswered when the scope ends, because nothing has polled yet.
        // Draining afterwards delivers the reply with the monitor already destroyed.
        ReachabilityMonitor monitor(http, probeAt(local.url("/probe")));
        monitor.setListener(record);
        monitor.start();
    }
    ASSERT_TRUE(drained());
    EXPECT_EQ(heard, std::vector{NetStatus::PendingVerification});
}

} // namespace
} // namespace ok
