#pragma once
// Stand-ins for screens whose components are not in the scene: components that register the operations the
// match controller reaches by name and count the calls.
#include <map>
#include <string>

#include "ads/ads.hpp"
#include "match/match.hpp"
#include "online/online.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace ok::testing {

class FakeCollaborators : public Component {
  public:
    std::map<std::string, int> calls;
    int count(OperationName op) const {
        auto it = calls.find(std::string(op.text));
        return it == calls.end() ? 0 : it->second;
    }
    void awake() override {
        for (OperationName op :
             {adsManagerOps::showIntAd, adsManagerOps::requestIntAd, MainScriptOps::youCantRestartOpen,
              MainScriptOps::tournamentSureQuitOpen, MainScriptOps::redWinsTournament_InFunction,
              MainScriptOps::blueWinsTournament_InFunction, ApiClass_Ops::endGameFunction})
            engine().operations().add(std::string(op.text), this,
                                      [this, name = std::string(op.text)](const Value&) { ++calls[name]; });
    }
};

} // namespace ok::testing
