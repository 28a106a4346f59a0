#pragma once
// Stand-ins for screens of later parts of the game: components that register the operations the
// match controller reaches by name and count the calls.
#include <map>
#include <string>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace ok::testing {

class FakeCollaborators : public Component {
  public:
    std::map<std::string, int> calls;
    int count(const std::string& op) const {
        auto it = calls.find(op);
        return it == calls.end() ? 0 : it->second;
    }
    void awake() override {
        for (const char* op :
             {"adsManager.showIntAd", "adsManager.requestIntAd", "MainScript.areyousureexitButtonIn",
              "MainScript.youCantRestartOpen", "MainScript.tournamentSureQuitOpen",
              "MainScript.redWinsTournament_InFunction", "MainScript.blueWinsTournament_InFunction",
              "MainScript.settingsMenuOut", "MainScript.firstRegisterClose",
              "MainMenuScript.arrowActivatorTrig", "ApiClass_.endGameFunction"})
            engine().operations().add(op, this,
                                      [this, name = std::string(op)](const Value&) { ++calls[name]; });
    }
};

} // namespace ok::testing
