#pragma once
// Internet-reachability monitor: verifies real access by fetching a known probe address and comparing
// the reply with the expected one (a captive portal or a proxy's error page answers, but differently),
// and reports each change of its status.
#include "platform/http.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ok {

enum class NetStatus { Unknown, Offline, PendingVerification, Error, Mismatch, NetVerified };

// The status names the game stores: "", "Offline", "PendingVerification", "Error", "Mismatch", "NetVerified".
std::string_view netStatusName(NetStatus status);

struct ReachabilityProbe {
    std::string url; // empty: no probe is configured and the monitor reports Offline
    long expectedStatus = 204;
    std::string expectedBody;
};

class ReachabilityMonitor {
  public:
    using Listener = std::function<void(NetStatus)>;

    ReachabilityMonitor(HttpClient& http, ReachabilityProbe probe, double recheckSeconds = 10.0);
    ReachabilityMonitor(const ReachabilityMonitor&) = delete;
    ReachabilityMonitor& operator=(const ReachabilityMonitor&) = delete;

    // Replaces the listener. A listener that comes after the first verdict hears the current status at
    // once, so it is never left with the unknown status while the monitor knows better.
    void setListener(Listener listener);
    // Starts the first verification (PendingVerification), or reports Offline without a probe.
    void start();
    // Called once a frame with the real (unscaled) frame time: probes again every recheck interval.
    // Re-checks keep the current status until their verdict, so a verified line never flickers.
    void update(double realSeconds);
    NetStatus status() const { return status_; }

  private:
    void probe();
    void report(NetStatus status);

    HttpClient& http_;
    ReachabilityProbe probe_;
    double recheckSeconds_;
    double sinceLastVerdict_ = 0;
    bool probing_ = false;
    bool started_ = false;
    NetStatus status_ = NetStatus::Unknown;
    Listener listener_;
    std::shared_ptr<ReachabilityMonitor*> self_; // lets a reply that outlives the monitor find it gone
};

} // namespace ok
