#pragma once
// The small scene the program opens on: it loads the game scene in the background, shows the progress
// and lets the game scene in once it is fully loaded.
#include <memory>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"

namespace ok {

// The routines this component starts and stops by name.
namespace loadingSceneRoutines {
inline constexpr RoutineName progressRoutine{"progressRoutine"};
} // namespace loadingSceneRoutines

class loadingScene : public Component {
  public:
    static constexpr int kGameSceneIndex = 1;

    Label* loadingText = nullptr; // scene
    bool asyncflag = false;

    void awake() override;
    void start() override;

  private:
    Routine loader();
    Routine progressRoutine();

    std::shared_ptr<SceneLoad> operation_;
};

} // namespace ok
