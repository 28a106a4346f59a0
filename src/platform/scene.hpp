#pragma once
// The scene: game objects with transforms and components, found by name or tag, created from code or
// from named templates, activated, deactivated and destroyed. Components get the lifecycle calls of
// the frame loop (created, enabled, first frame, every frame, every physics step, contacts, triggers).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/contact.hpp"
#include "platform/draw_override.hpp"
#include "platform/math.hpp"
#include "platform/names.hpp"
#include "platform/routine.hpp"

namespace ok {

class Engine;
class GameObject;
class Scene;
class Time;
class Input;
class Random;
class Store;
class Physics;
class Physics2D;
class Tweens;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        stampPose();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = q.normalized();
        stampPose();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees) {
        localRotation_ = Quat::euler(degrees);
        stampPose();
    }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    Vec3 lossyScale() const;
    // Both at once, for a caller that would otherwise walk the parents twice.
    void setPositionAndRotation(Vec3 position, Quat rotation);
    struct WorldPose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        Vec3 toWorld(Vec3 local) const;
        Vec3 toLocal(Vec3 world) const;
    };
    WorldPose worldPose() const;
    // Settings are stamped from one clock, so that a world scale or pose can be re-read only once
    // something it depends on was set: for the scale, this transform's or an ancestor's scale or
    // parent; for the pose, any of its or an ancestor's local pose, scale or parent.
    static uint64_t settingsClock();
    bool scaleSetSince(uint64_t clock) const;
    bool poseSetSince(uint64_t clock) const;

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 right() const { return rotation() * Vec3::right(); }

    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool keepWorldPose = true);
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;

  private:
    void stampPose();
    // Whether `stamp` of this transform or an ancestor is later than `clock`.
    bool setSince(uint64_t Transform::*stamp, uint64_t clock) const;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    uint64_t scaleSetAt_ = 0; // the settings clock when the scale or the parent was last set
    uint64_t poseSetAt_ = 0;  // ... and when the local pose, the scale or the parent was
};

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    Time& time() const;
    Input& input() const;
    Random& random() const;             // play: anything that can change a match
    Random& presentationRandom() const; // looks and sound only
    Store& store() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Lifecycle, called by the scene and the frame loop.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    // The defaults mark themselves unused, so that the scene stops calling them: most components
    // have no per-frame code, and the sweeps over them were a tenth of a headless match.
    virtual void fixedUpdate() { idlePhases_ |= kFixedUpdatePhase; }
    virtual void update() { idlePhases_ |= kUpdatePhase; }
    virtual void lateUpdate() { idlePhases_ |= kLateUpdatePhase; }
    virtual void onDestroy() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter2D(const Collision2D&) {}
    virtual void onCollisionExit2D(const Collision2D&) {}
    virtual void onTriggerEnter2D(Collider2D&) {}
    virtual void onTriggerStay2D(Collider2D&) {}
    virtual void onTriggerExit2D(Collider2D&) {}

    // Routines owned by this component. A routine on an inactive object is refused, as it would never run.
    void startRoutine(Routine routine);
    void startRoutine(RoutineName name, Value arg = {});
    void stopRoutine(RoutineName name);
    void stopAllRoutines();
    int runningRoutines(RoutineName name) const;
    bool definesRoutine(RoutineName name) const { return routineTable_.contains(std::string(name.text)); }

    // Finding other objects (active ones only).
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    template <class T> T* findComponent(std::string_view objectName) const;

  protected:
    // Routines and operations that others start or bind by name.
    template <class C> void defineRoutine(RoutineName name, Routine (C::*fn)());
    template <class C, class A> void defineRoutine(RoutineName name, Routine (C::*fn)(A));
    template <class C> void defineOperation(OperationName name, void (C::*fn)());
    template <class C, class A> void defineOperation(OperationName name, void (C::*fn)(A));
    void defineOperation(OperationName name, std::function<void()> fn);

  private:
    friend class GameObject;
    friend class Scene;
    void addOperation(std::string fullName, std::function<void(const Value&)> fn);

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false; // onEnable called and onDisable not yet
    bool started_ = false;
    static constexpr uint8_t kFixedUpdatePhase = 1, kUpdatePhase = 2, kLateUpdatePhase = 4;
    uint8_t idlePhases_ = 0; // the per-frame calls whose default (empty) body has run
    std::unordered_map<std::string, std::function<Routine(const Value&)>> routineTable_;
};

class GameObject {
  public:
    GameObject(Scene& scene, uint64_t id, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    uint64_t id() const { return id_; }
    Scene& scene() const { return *scene_; }
    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }

    template <class T, class... Args> T& addComponent(Args&&... args);
    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls fn on every enabled component of this object while the object is active (contact delivery).
    template <class F> void forEachLiveComponent(F&& fn);

  private:
    friend class Scene;
    Component& attach(std::unique_ptr<Component> component);
    void subtree(std::vector<GameObject*>& out);
    template <class T, class Found> bool visitSubtree(bool includeInactive, Found&& found) const;

    Scene* scene_;
    uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
};

// A reference to an object that may be destroyed while it is held: get() answers null from the moment
// the object is destroyed, where a plain pointer would dangle once the frame ends.
class ObjectHandle {
  public:
    ObjectHandle() = default;
    explicit ObjectHandle(GameObject& object) : scene_(&object.scene()), id_(object.id()) {}
    GameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }

  private:
    Scene* scene_ = nullptr;
    uint64_t id_ = 0;
};

// A template object: a function that builds the object (and its children) in a scene.
using Prefab = std::function<GameObject&(Scene&)>;

class Scene {
  public:
    Scene(Engine& engine, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }

    // Objects made between beginBatch() and endBatch() get their created and enabled calls when the
    // outermost batch ends, so a builder can set every field first. Scene building is one batch.
    void beginBatch() { ++batchDepth_; }
    void endBatch();

    GameObject& create(std::string name, GameObject* parent = nullptr);
    void destroy(GameObject& object); // takes effect at the end of the frame
    void definePrefab(std::string name, Prefab prefab);
    bool hasPrefab(const std::string& name) const { return prefabs_.contains(name); }
    GameObject& instantiate(const std::string& prefab, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);

    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // Any object by name, active or not: for the scene builder and tests, never for components.
    GameObject* findAny(std::string_view name) const;
    // The object with this id while it exists and is not being destroyed, active or not.
    GameObject* findById(uint64_t id) const;
    const std::vector<GameObject*>& objects() const { return order_; }

    Physics& physics();
    Physics2D& physics2d();
    Tweens& tweens();
    bool hasPhysics() const { return physics_ != nullptr; }
    bool hasPhysics2D() const { return physics2d_ != nullptr; }
    // Read by the renderer each frame; the scene itself never looks at it.
    DrawOverride& drawOverride() { return drawOverride_; }
    const DrawOverride& drawOverride() const { return drawOverride_; }

    // Frame loop entry points (called by Engine).
    void runStarts();
    void fixedStep();
    void update();
    void lateUpdate();
    void advanceTweens();
    void flushDestroyed();

    // Moves an object (with its children) to another scene, for objects that outlive a scene load.
    void moveTo(GameObject& object, Scene& other);

  private:
    friend class GameObject;
    friend class Component;
    void onActivated(GameObject& object);   // became active in the hierarchy
    void onDeactivated(GameObject& object); // became inactive in the hierarchy
    void wake(GameObject& object);
    void index(GameObject& object);
    void unindex(GameObject& object);
    void componentAdded(Component& component);
    // The components of one per-frame call that may have code for it, in creation order.
    struct Phase {
        explicit Phase(uint8_t bit) : bit(bit) {}
        uint8_t bit;
        uint64_t generation = 0; // of the live cache it was filtered from
        bool stale = true;       // a component found its call empty since
        std::vector<Component*> components;
        std::vector<Component*> running; // kept for its memory
    };
    void runPhase(Phase& phase, void (Component::*call)());
    void liveChanged() { liveCacheValid_ = false; }

    Engine& engine_;
    std::string name_;
    uint64_t nextId_ = 1;
    int batchDepth_ = 0;
    std::vector<std::unique_ptr<GameObject>> owned_;
    std::vector<GameObject*> order_; // creation order
    std::unordered_map<std::string, std::vector<GameObject*>> byName_;
    std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
    std::vector<GameObject*> pendingWake_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> liveCache_; // live components in object creation order
    bool liveCacheValid_ = false;
    uint64_t liveGeneration_ = 0;
    Phase fixedUpdates_{Phase(Component::kFixedUpdatePhase)};
    Phase updates_{Phase(Component::kUpdatePhase)};
    Phase lateUpdates_{Phase(Component::kLateUpdatePhase)};
    std::vector<GameObject*> pendingDestroy_;
    std::unordered_map<std::string, Prefab> prefabs_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Physics2D> physics2d_;
    DrawOverride drawOverride_;
    std::unique_ptr<Tweens> tweens_;
};

// ---- templates ----

template <class T, class... Args> T& GameObject::addComponent(Args&&... args) {
    return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

// `c` as a T, or null. A final class has no subclasses: comparing the exact type is the same test,
// without the hierarchy walk a failing dynamic_cast makes (physics asks for bodies every step, the
// camera rig for its camera every frame). The game is one statically linked program, so a type has
// one type_info and its address is its identity; == on type_info would compare the names' text on
// every mismatch.
template <class T> T* componentAs(Component* c) {
    if constexpr (std::is_final_v<T>)
        return &typeid(*c) == &typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

template <class T> T* GameObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
}

// This object's T components, then each child's subtree in turn, each to `found` until it returns
// true (then true). Below an object that counts, a child counts when it is active itself (or inactive
// ones count).
template <class T, class Found> bool GameObject::visitSubtree(bool includeInactive, Found&& found) const {
    for (auto& c : components_)
        if (auto* t = componentAs<T>(c.get()); t && found(t)) return true;
    for (Transform* child : transform_.children()) {
        const GameObject& o = child->gameObject();
        if (!includeInactive && !o.activeSelf_) continue;
        if (o.visitSubtree<T>(includeInactive, found)) return true;
    }
    return false;
}

template <class T> std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (includeInactive || activeInHierarchy())
        visitSubtree<T>(includeInactive, [&found](T* t) {
            found.push_back(t);
            return false;
        });
    return found;
}

// The first that getComponentsInChildren would list, found without making the list: the camera rig
// asks for its drawing camera every frame.
template <class T> T* GameObject::getComponentInChildren(bool includeInactive) const {
    T* first = nullptr;
    if (includeInactive || activeInHierarchy())
        visitSubtree<T>(includeInactive, [&first](T* t) {
            first = t;
            return true;
        });
    return first;
}

template <class T> T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

template <class F> void GameObject::forEachLiveComponent(F&& fn) {
    if (destroyed_ || !activeInHierarchy()) return;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->live_) fn(*c);
    }
}

template <class T> T* Component::findComponent(std::string_view objectName) const {
    GameObject* o = find(objectName);
    return o ? o->getComponent<T>() : nullptr;
}

template <class C> void Component::defineRoutine(RoutineName name, Routine (C::*fn)()) {
    C* self = static_cast<C*>(this);
    routineTable_[std::string(name.text)] = [self, fn](const Value&) { return (self->*fn)(); };
}

template <class C, class A> void Component::defineRoutine(RoutineName name, Routine (C::*fn)(A)) {
    C* self = static_cast<C*>(this);
    routineTable_[std::string(name.text)] = [self, fn](const Value& v) {
        return (self->*fn)(valueAs<std::decay_t<A>>(v));
    };
}

template <class C> void Component::defineOperation(OperationName name, void (C::*fn)()) {
    C* self = static_cast<C*>(this);
    addOperation(std::string(name.text), [self, fn](const Value&) { (self->*fn)(); });
}

template <class C, class A> void Component::defineOperation(OperationName name, void (C::*fn)(A)) {
    C* self = static_cast<C*>(this);
    addOperation(std::string(name.text),
                 [self, fn](const Value& v) { (self->*fn)(valueAs<std::decay_t<A>>(v)); });
}

} // namespace ok
