/*
 * Turns replies from one probe address into a status for a single listener. start() sends the
 * first probe and update() the later ones; the reply callback passes its verdict to report(),
 * which stores it and notifies the listener.
 */
#include "platform/reachability.hpp"

namespace ok {

std::string_view netStatusName(NetStatus status) {
    switch (status) {
    case NetStatus::Unknown:
        return "";
    case NetStatus::Offline:
        return "Offline";
    case NetStatus::PendingVerification:
        return "PendingVerification";
    case NetStatus::Error:
        return "Error";
    case NetStatus::Mismatch:
        return "Mismatch";
    case NetStatus::NetVerified:
        return "NetVerified";
    }
    return "";
}

ReachabilityMonitor::ReachabilityMonitor(HttpClient& http, ReachabilityProbe probe, double recheckSeconds)
    : http_(http), probe_(std::move(probe)), recheckSeconds_(recheckSeconds),
      self_(std::make_shared<ReachabilityMonitor*>(this)) {}

void ReachabilityMonitor::setListener(Listener listener) {
    listener_ = std::move(listener);
    if (listener_ && status_ != NetStatus::Unknown) listener_(status_);
}

void ReachabilityMonitor::start() {
    if (started_) return;
    started_ = true;
    if (probe_.url.empty()) {
        report(NetStatus::Offline);
        return;
    }
    report(NetStatus::PendingVerification);
    probe();
}

void ReachabilityMonitor::update(double realSeconds) {
    // Time spent waiting for a reply is not counted: with a 10 s interval and a 3 s reply, probes
    // start about 13 s apart.
    if (!started_ || probing_ || probe_.url.empty()) return;
    sinceLastVerdict_ += realSeconds;
    if (sinceLastVerdict_ >= recheckSeconds_) probe();
}

void ReachabilityMonitor::probe() {
    // Set before the request, so that a reply delivered inside get() can clear it; set afterwards,
    // it would stay true and block re-checks.
    probing_ = true;
    std::weak_ptr<ReachabilityMonitor*> self = self_;
    http_.get(probe_.url, [self](HttpResponse response) {
        auto alive = self.lock();
        if (!alive) return;
        ReachabilityMonitor& monitor = **alive;
        monitor.probing_ = false;
        monitor.sinceLastVerdict_ = 0;
        bool expected = response.httpStatus == monitor.probe_.expectedStatus &&
                        response.body == monitor.probe_.expectedBody;
        // Status 0 means Error whatever was expected; with the default probe, a 200 login page
        // gives Mismatch.
        if (response.httpStatus == 0)
            monitor.report(NetStatus::Error);
        else
            monitor.report(expected ? NetStatus::NetVerified : NetStatus::Mismatch);
    });
}

void ReachabilityMonitor::report(NetStatus status) {
    // A re-check with the same verdict stays silent.
    if (status == status_) return;
    status_ = status;
    if (listener_) listener_(status);
}

} // namespace ok
