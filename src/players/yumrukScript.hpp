#pragma once
// Sits on a forward's head: a forearm touching it knocks that forward down, raises a 5 s shield and
// gives the point to the other team, with smoke on the head, a spark at the hit and a camera shake.
#include <string>
#include <vector>

#include "platform/scene.hpp"

namespace ok {

class Match;

// The routines this component starts and stops by name.
namespace yumrukScriptRoutines {
inline constexpr RoutineName blueShieldNum{"blueShieldNum"};
inline constexpr RoutineName redShieldNum{"redShieldNum"};
} // namespace yumrukScriptRoutines

class yumrukScript : public Component {
  public:
    GameObject* blue2 = nullptr; // "BluePlayer2", found when created
    GameObject* red2 = nullptr;  // "RedPlayer2", found when created
    GameObject* blue2head = nullptr;
    GameObject* red2head = nullptr;
    bool blueShield = false;
    bool redShield = false;
    // Effect templates by prefab name: copies are made with Scene::instantiate. Empty: no effect.
    std::string smokeObj;
    std::vector<std::string> hitParticleObjs;

    Routine blueShieldNum();
    Routine redShieldNum();

    void awake() override;
    void onCollisionEnter(const Collision& collision) override;

  private:
    static bool isForearm(const GameObject& other);
    bool jumpingKeeper(const GameObject& forearm) const;
    bool goalsOpen() const;
    void knockOut(bool blueForward, const Collision& collision);
    void showSmoke(GameObject* head);
    void showSpark(const Collision& collision);
    void shakeCamera();
    Match* match() const;
};

} // namespace ok
