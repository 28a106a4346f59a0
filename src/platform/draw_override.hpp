#pragma once
// What a scene is drawn with instead of its live state, for as long as `active` is set: an instant
// replay draws recorded poses this way while the match itself stands untouched.
#include <optional>
#include <unordered_map>

#include "platform/math.hpp"

namespace ok {

class GameObject;
class Transform;

struct Pose {
    Vec3 position;
    Quat rotation;
};

struct DrawOverride {
    bool active = false;
    // Objects drawn at these poses; objects under one of them move with it as they are drawn.
    std::unordered_map<const Transform*, Pose> poses;
    // The active camera seen from here, with this field of view, instead of where it is.
    std::optional<Pose> eye;
    float fieldOfView = 60;
    // Only the widgets under this object are drawn (none when it is null).
    const GameObject* onlyUi = nullptr;
};

} // namespace ok
