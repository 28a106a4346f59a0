/*
 * Runs each stand as a chain of one-cycle routines. start() launches startCrowds(), which sets the
 * two chains off one after the other; bob() then moves its stand to one end and back to the other,
 * and starts its own routine again by name.
 */
#include "presentation/crowdControl.hpp"

#include "platform/tween.hpp"

namespace ok {

void crowdControl::awake() {
    defineRoutine(crowdControlRoutines::startCrowds, &crowdControl::startCrowds);
    defineRoutine(crowdControlRoutines::blueCrowdNum, &crowdControl::blueCrowdNum);
    defineRoutine(crowdControlRoutines::redCrowdNum, &crowdControl::redCrowdNum);
}

void crowdControl::start() {
    startRoutine(crowdControlRoutines::startCrowds);
}

Routine crowdControl::startCrowds() {
    startRoutine(crowdControlRoutines::blueCrowdNum, blueCrowdSpeed);
    co_await wait(kRedLag);
    startRoutine(crowdControlRoutines::redCrowdNum, redCrowdSpeed);
}

Routine crowdControl::blueCrowdNum(float halfBob) {
    return bob(true, halfBob);
}

Routine crowdControl::redCrowdNum(float halfBob) {
    return bob(false, halfBob);
}

Routine crowdControl::bob(bool blue, float halfBob) {
    // Looked up again after the wait, so a stand changed or cleared meanwhile is handled; without
    // a stand the cycle keeps its timing.
    auto stand = [this, blue] { return blue ? crowd1 : crowd2; };
    if (GameObject* s = stand())
        scene().tweens().moveLocal(s->transform(), blue ? kBlueLow : kRedLow, halfBob).setEase(Ease::Linear);
    // As long as the tween, so the next move starts when this one is due to end.
    co_await wait(halfBob);
    if (GameObject* s = stand())
        scene()
            .tweens()
            .moveLocal(s->transform(), blue ? kBlueHigh : kRedHigh, halfBob)
            .setEase(Ease::Linear);
    co_await wait(halfBob);
    // A fresh cycle rather than a loop, so a speed written meanwhile is picked up here.
    startRoutine(blue ? crowdControlRoutines::blueCrowdNum : crowdControlRoutines::redCrowdNum,
                 blue ? blueCrowdSpeed : redCrowdSpeed);
}

} // namespace ok
