#pragma once
// The reachability glue on "Online Root": probes the game's own service ("/health" answering 200 with
// {"status":1}) and writes each status change's name to the stored "netStatus_".
#include <memory>

#include "platform/scene.hpp"

namespace ok {

class ReachabilityMonitor;

class NetStatusWatch : public Component {
  public:
    double recheckSeconds = 10.0; // scene: real seconds between probes

    NetStatusWatch();
    ~NetStatusWatch() override;
    void start() override;
    void update() override;

  private:
    std::unique_ptr<ReachabilityMonitor> monitor_;
};

} // namespace ok
