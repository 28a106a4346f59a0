#include "presentation/carPatrol.hpp"

#include "platform/random.hpp"

namespace ok {

// One vehicle's fields and the way it drives: which sign a leg takes and which way it faces after it.
struct carPatrol::Vehicle {
    GameObject* car;
    Tween& pos;
    Tween& rot;
    bool& yon;
    float legWhileYon;      // the z distance of a leg started while the flag is true
    float headingWhenYon;   // the y angle to turn to when the flipped flag is true
    float headingOtherwise; // ... and when it is false
    Ease turnEase;
};

void carPatrol::awake() {
    defineRoutine(carPatrolRoutines::arac1YurumeNum, &carPatrol::arac1YurumeNum);
    defineRoutine(carPatrolRoutines::arac2YurumeNum, &carPatrol::arac2YurumeNum);
}

void carPatrol::start() {
    startRoutine(carPatrolRoutines::arac1YurumeNum);
    startRoutine(carPatrolRoutines::arac2YurumeNum);
}

Routine carPatrol::arac1YurumeNum() {
    return patrol(1);
}

Routine carPatrol::arac2YurumeNum() {
    return patrol(2);
}

carPatrol::Vehicle carPatrol::vehicle(int which) {
    if (which == 1) return {arac1, arac1PosTween, arac1RotTween, yon1, kLegLength, 180, 0, Ease::InOutBack};
    return {arac2, arac2PosTween, arac2RotTween, yon2, -kLegLength, 0, 180, Ease::Linear};
}

Routine carPatrol::patrol(int which) {
    for (;;) {
        co_await wait(kPause);
        int seconds = presentationRandom().range(kShortestLeg, kLongestLeg + 1);
        Vehicle v = vehicle(which); // fresh after every wait: the scene may have changed the fields
        v.rot.kill();
        v.pos.kill();
        if (v.car) {
            Vec3 p = v.car->transform().position();
            float leg = v.yon ? v.legWhileYon : -v.legWhileYon;
            v.pos = scene()
                        .tweens()
                        .move(v.car->transform(), {p.x, 0, p.z + leg}, float(seconds))
                        .setEase(Ease::Linear)
                        .setAutoKill(false);
        }
        v.yon = !v.yon;
        co_await wait(seconds);
        Vehicle after = vehicle(which);
        if (after.car)
            after.rot =
                scene()
                    .tweens()
                    .rotate(after.car->transform(),
                            {0, after.yon ? after.headingWhenYon : after.headingOtherwise, 0}, kTurnTime)
                    .setEase(after.turnEase);
    }
}

} // namespace ok
