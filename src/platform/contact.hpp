#pragma once
// What a contact or trigger callback tells a component about the other object.
#include <vector>

#include "platform/math.hpp"

namespace ok {

class GameObject;
class Collider;
class RigidBody;
class Collider2D;
class RigidBody2D;

struct ContactPoint {
    Vec3 point;
    Vec3 normal; // pointing from the other object towards this one
    float separation = 0;
};

// A 3D report is refilled for the next pair once its callbacks return: keep a copy, not a reference.
struct Collision {
    GameObject* gameObject = nullptr; // the other object
    Collider* collider = nullptr;     // the other object's collider
    RigidBody* rigidbody = nullptr;   // the other object's body, if it has one
    Vec3 relativeVelocity;
    std::vector<ContactPoint> contacts;
};

struct Collision2D {
    GameObject* gameObject = nullptr;
    Collider2D* collider = nullptr;
    RigidBody2D* rigidbody = nullptr;
    Vec2 relativeVelocity;
    std::vector<Vec2> points;
};

} // namespace ok
