#include "presentation/crowdControl.hpp"

#include "platform/tween.hpp"

namespace ok {

void crowdControl::awake() {
    defineRoutine("startCrowds", &crowdControl::startCrowds);
    defineRoutine("blueCrowdNum", &crowdControl::blueCrowdNum);
    defineRoutine("redCrowdNum", &crowdControl::redCrowdNum);
}

void crowdControl::start() {
    startRoutine("startCrowds");
}

Routine crowdControl::startCrowds() {
    startRoutine("blueCrowdNum", blueCrowdSpeed);
    co_await wait(kRedLag);
    startRoutine("redCrowdNum", redCrowdSpeed);
}

Routine crowdControl::blueCrowdNum(float halfBob) {
    return bob(true, halfBob);
}

Routine crowdControl::redCrowdNum(float halfBob) {
    return bob(false, halfBob);
}

Routine crowdControl::bob(bool blue, float halfBob) {
    auto stand = [this, blue] { return blue ? crowd1 : crowd2; };
    if (GameObject* s = stand())
        scene().tweens().moveLocal(s->transform(), blue ? kBlueLow : kRedLow, halfBob).setEase(Ease::Linear);
    co_await wait(halfBob);
    if (GameObject* s = stand())
        scene()
            .tweens()
            .moveLocal(s->transform(), blue ? kBlueHigh : kRedHigh, halfBob)
            .setEase(Ease::Linear);
    co_await wait(halfBob);
    // A fresh cycle rather than a loop, so a speed written meanwhile is picked up here.
    startRoutine(blue ? "blueCrowdNum" : "redCrowdNum", blue ? blueCrowdSpeed : redCrowdSpeed);
}

} // namespace ok
