/*
 * Creates a reachability monitor when the component starts, drives it on each update and stores
 * the status names it reports.
 */
#include "online/NetStatusWatch.hpp"

#include "platform/engine.hpp"
#include "platform/reachability.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"

namespace ok {

NetStatusWatch::NetStatusWatch() = default;
NetStatusWatch::~NetStatusWatch() = default;

void NetStatusWatch::start() {
    store().setString("netStatus_", "");
    HttpClient* http = engine().http();
    // Without an HTTP client no monitor exists, and update() then does nothing.
    if (!http) return;
    ReachabilityProbe probe;
    if (!engine().serviceAddress().empty())
        probe = {engine().serviceAddress() + "/health", 200, R"({"status":1})"};
    monitor_ = std::make_unique<ReachabilityMonitor>(*http, probe, recheckSeconds);
    Store* kept = &store();
    monitor_->setListener([kept](NetStatus status) { kept->setString("netStatus_", netStatusName(status)); });
    monitor_->start();
}

void NetStatusWatch::update() {
    // Unscaled time keeps the recheck interval in real seconds when game time is slowed or paused.
    if (monitor_) monitor_->update(time().unscaledDeltaTime());
}

} // namespace ok
