/*
 * Finds presentation components for the rest of the game, by tag for the two sound sources and by
 * object name for the replay and camera.
 */
#include "presentation/presentation.hpp"

namespace ok {

namespace {
// Gives null both when no object is found and when the object has no T.
template <class T> T* componentOnTagged(const Component& from, std::string_view tag) {
    GameObject* o = from.findWithTag(tag);
    return o ? o->getComponent<T>() : nullptr;
}
} // namespace

InstantReplay* instantReplayOf(const Component& from) {
    return from.findComponent<InstantReplay>("ReplayObj");
}

Effects* effectsOf(const Component& from) {
    return componentOnTagged<Effects>(from, "effectSource");
}

BallEffects* ballEffectsOf(const Component& from) {
    return componentOnTagged<BallEffects>(from, "effectSourceBall");
}

CameraShake* cameraShakeOf(const Component& from) {
    return from.findComponent<CameraShake>("Main Camera");
}

} // namespace ok
