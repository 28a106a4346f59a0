#pragma once
// Planar side effector: slows the planar ball "Top" when it enters the side's trigger, once the side
// has been armed by an earlier entry. Acts only on 2D bodies.
#include "platform/scene.hpp"

namespace ok {

class areaEffector : public Component {
  public:
    bool rightEffect = true;
    bool leftEffect = true;
    bool rightFirstHit_inNewRound = false;
    bool leftFirstHit_inNewRound = false;

    void start() override;
    void onTriggerEnter2D(Collider2D& other) override;

  private:
    // The flags of the side this object stands for, or null when its name names no side.
    struct Side {
        bool* effect;
        bool* firstHit;
    };
    Side side();
    Routine effectPause(bool* effect);
};

} // namespace ok
