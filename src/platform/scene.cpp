/*
 * Builds and runs a tree of game objects. Transforms store local values and derive world ones by
 * walking up their parents, stamping each setting from one shared counter so that callers can tell
 * when a cached world value is out of date. A component is woken once, then switches between live
 * and not live as it, its object or an ancestor is turned on or off. Live components feed cached
 * lists that the frame phases sweep. Destruction has two steps: destroy() disables and hides
 * objects at once, and flushDestroyed() frees them later, so pointers held during a sweep stay
 * valid.
 */
#include "platform/scene.hpp"

#include <algorithm>
#include <atomic>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/physics2d.hpp"
#include "platform/tween.hpp"

namespace ok {

// ---- Transform ----

namespace {
// Shared by every scene: one being built on a worker thread stamps its transforms too.
std::atomic<uint64_t> settings{0};

// Adds one to the old value so that the stamp equals what settingsClock() reads right after. With
// the counter at 4 the stamp is 5: a reader that saved 5 sees no change (5 > 5 is false), and the
// next setting, stamped 6, shows up. Relaxed order is enough to make stamps unique and increasing,
// but it does not publish the transform's data to other threads.
uint64_t nextStamp() {
    return settings.fetch_add(1, std::memory_order_relaxed) + 1;
}
} // namespace

uint64_t Transform::settingsClock() {
    return settings.load(std::memory_order_relaxed);
}

// Setting a parent does not touch its children's stamps, so the whole chain has to be checked
// here. The member pointer selects which of the two stamps is compared.
bool Transform::setSince(uint64_t Transform::*stamp, uint64_t clock) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t->*stamp > clock) return true;
    return false;
}

bool Transform::scaleSetSince(uint64_t clock) const {
    return setSince(&Transform::scaleSetAt_, clock);
}

bool Transform::poseSetSince(uint64_t clock) const {
    return setSince(&Transform::poseSetAt_, clock);
}

void Transform::stampPose() {
    poseSetAt_ = nextStamp();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    scaleSetAt_ = poseSetAt_ = nextStamp(); // the children's world poses scale with it
}

// Scale, then rotate, then translate. With position (10, 0, 0), no rotation and scale 2, local (1,
// 0, 0) becomes (12, 0, 0). toLocal() undoes these steps in reverse order, so the two must change
// together.
Vec3 Transform::WorldPose::toWorld(Vec3 local) const {
    return position + rotation * Vec3{local.x * scale.x, local.y * scale.y, local.z * scale.z};
}

Vec3 Transform::WorldPose::toLocal(Vec3 world) const {
    Vec3 v = rotation.inverse() * (world - position);
    // An axis scaled to zero has no inverse. It yields 0 instead of infinity or NaN, so a point
    // does not survive the round trip on that axis.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(v.x, scale.x), safeDiv(v.y, scale.y), safeDiv(v.z, scale.z)};
}

Transform::WorldPose Transform::worldPose() const {
    if (!parent_) return {localPosition_, localRotation_, localScale_};
    // One walk up the chain: asking the parent for its position, rotation and scale one by one
    // walked it again for each, and again for each of those at every level above.
    WorldPose p = parent_->worldPose();
    // Scales multiply axis by axis with no regard to the rotation between levels, so a rotated
    // child of an unevenly scaled parent gets no shear. lossyScale() follows the same rule.
    return {p.toWorld(localPosition_),
            p.rotation * localRotation_,
            {p.scale.x * localScale_.x, p.scale.y * localScale_.y, p.scale.z * localScale_.z}};
}

Vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    stampPose();
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quat world) {
    // Solves parent * local = world for local, so the parent's inverse has to stand on the left.
    // Normalizing keeps rounding errors from building up over repeated sets.
    localRotation_ = (parent_ ? parent_->rotation().inverse() * world : world).normalized();
    stampPose();
}

void Transform::setPositionAndRotation(Vec3 position, Quat rotation) {
    // Stamped first because the root case returns early.
    stampPose();
    if (!parent_) {
        localPosition_ = position;
        localRotation_ = rotation.normalized();
        return;
    }
    WorldPose p = parent_->worldPose();
    localPosition_ = p.toLocal(position);
    localRotation_ = (p.rotation.inverse() * rotation).normalized();
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    Vec3 p = parent_->lossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return worldPose().toWorld(local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return worldPose().toLocal(world);
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    // Parenting to itself or to one of its own descendants would close a loop, and every walk up
    // the parents would then run forever. Such a call is ignored silently.
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(*this))) return;
    // Read before parent_ changes, since both are computed through the old parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    scaleSetAt_ = poseSetAt_ = nextStamp(); // the world scale and pose now come from other ancestors
    if (parent_) parent_->children_.push_back(this);
    // Only position and rotation are kept. The local scale stays as it is, so the world scale
    // changes if the new ancestors are scaled differently. Without keepWorldPose the local values
    // stand and are read relative to the new parent.
    if (keepWorldPose) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
}

// For "arm/hand", head is "arm" and the rest is searched below each child of that name. A
// same-named sibling is still tried when the first one has no "hand" below it. Inactive objects
// are found too.
Transform* Transform::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->gameObject().name() != head) continue;
        if (slash == std::string_view::npos) return child;
        if (Transform* deeper = child->find(path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

// Starts at the parent, so a transform does not count as its own child.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// ---- Component ----

Transform& Component::transform() const {
    return owner_->transform();
}
Scene& Component::scene() const {
    return owner_->scene();
}
Engine& Component::engine() const {
    return owner_->scene().engine();
}
Time& Component::time() const {
    return engine().time();
}
Input& Component::input() const {
    return engine().input();
}
Random& Component::random() const {
    return engine().random();
}
Random& Component::presentationRandom() const {
    return engine().presentationRandom();
}
Store& Component::store() const {
    return engine().store();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_->activeInHierarchy() && !owner_->destroyed();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!awoken_) return; // the object has not been woken: its enable call comes with the wake
    scene().liveChanged();
    // On an inactive object only the flag changes; wake() makes the enable call once the object
    // becomes active.
    if (enabled && !live_ && owner_->activeInHierarchy()) {
        // Set before the callback, so that a component disabling itself inside onEnable() is seen
        // as live and gets its onDisable(). It is still queued below, and runStarts() skips it.
        live_ = true;
        onEnable();
        scene().pendingStart_.push_back(this);
    } else if (!enabled && live_) {
        live_ = false;
        onDisable();
    }
}

void Component::startRoutine(Routine routine) {
    routine.rethrowFatal(); // it has already run, refused or not
    if (!owner_->activeInHierarchy()) {
        log::warn("routine refused: " + owner_->name() + " is inactive");
        return;
    }
    engine().routines().add(this, {}, std::move(routine));
}

void Component::startRoutine(RoutineName routineName, Value arg) {
    const std::string name(routineName.text);
    auto it = routineTable_.find(name);
    if (it == routineTable_.end()) {
        log::error("no routine named " + name + " on " + owner_->name());
        return;
    }
    // Checked before the table entry is called, so a refused routine's function is not even
    // entered, unlike in the overload that takes a ready Routine.
    if (!owner_->activeInHierarchy()) {
        log::warn("routine " + name + " refused: " + owner_->name() + " is inactive");
        return;
    }
    engine().routines().add(this, name, it->second(arg));
}

void Component::stopRoutine(RoutineName name) {
    engine().routines().stop(this, std::string(name.text));
}
void Component::stopAllRoutines() {
    engine().routines().stopAll(this);
}
int Component::runningRoutines(RoutineName name) const {
    return engine().routines().count(this, std::string(name.text));
}

GameObject* Component::find(std::string_view name) const {
    return scene().find(name);
}
GameObject* Component::findWithTag(std::string_view tag) const {
    return scene().findWithTag(tag);
}

void Component::defineOperation(OperationName name, std::function<void()> fn) {
    addOperation(std::string(name.text), [fn = std::move(fn)](const Value&) { fn(); });
}

// The operation is registered under this component as owner. The stored function may hold a raw
// pointer to it, so removeOwner() has to run before the component is freed, as flushDestroyed()
// and the scene's destructor do.
void Component::addOperation(std::string fullName, std::function<void(const Value&)> fn) {
    engine().operations().add(std::move(fullName), this, std::move(fn));
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, uint64_t id, std::string name)
    : scene_(&scene), id_(id), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setName(std::string name) {
    // Has to come before the change, because unindex() looks the object up under its current name
    // and tag. index() then appends it to the back of both lists, which can change which of
    // several same-named objects find() returns first.
    scene_->unindex(*this);
    name_ = std::move(name);
    scene_->index(*this);
}

void GameObject::setTag(std::string tag) {
    scene_->unindex(*this);
    tag_ = std::move(tag);
    scene_->index(*this);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    // Under an inactive parent the object is inactive either way, so only its own flag changes and
    // no callbacks run. The flag takes effect when the ancestor is activated.
    bool parentActive = !transform_.parent() || transform_.parent()->gameObject().activeInHierarchy();
    activeSelf_ = active;
    if (!parentActive) return;
    if (active)
        scene_->onActivated(*this);
    else
        scene_->onDeactivated(*this);
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
    // The owner must be set before componentAdded(), which may run awake() at once, and nearly
    // every accessor goes through owner_.
    component->owner_ = this;
    components_.push_back(std::move(component));
    Component& c = *components_.back();
    scene_->componentAdded(c);
    return c;
}

// Lists parents before their children; flushDestroyed() walks the result backwards and relies on
// that order.
void GameObject::subtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (Transform* child : transform_.children())
        child->gameObject().subtree(out);
}

// ---- Scene ----

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() {
    // Components go first (they may still reach physics and tweens), newest objects first.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
        // Routines and operations are dropped for all components before the first one is freed, so
        // neither is left holding a dead component. No onDisable() or onDestroy() is called on
        // this path.
        for (auto& c : (*it)->components_) {
            engine_.routines().stopAll(c.get());
            engine_.operations().removeOwner(c.get());
        }
    }
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        while (!(*it)->components_.empty())
            (*it)->components_.pop_back();
    // Objects are freed only after all components are gone, so a component's destructor can still
    // reach its own and other objects.
    owned_.clear();
}

void Scene::endBatch() {
    // Only the outermost batch wakes anything. The reset below keeps an extra endBatch() from
    // leaving the depth negative.
    if (--batchDepth_ > 0) return;
    batchDepth_ = 0;
    // Taken out of the member first, since an awake() may open a batch of its own and fill the
    // list again.
    auto pending = std::move(pendingWake_);
    pendingWake_.clear();
    // An object that is inactive now is dropped from the queue and woken by onActivated() later.
    for (GameObject* o : pending)
        if (!o->destroyed_ && o->activeInHierarchy()) wake(*o);
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    owned_.push_back(std::make_unique<GameObject>(*this, nextId_++, std::move(name)));
    GameObject& o = *owned_.back();
    order_.push_back(&o);
    // A new object has a default local pose, so it is placed at its parent's origin instead of
    // keeping a world pose.
    if (parent) o.transform().setParent(&parent->transform(), false);
    index(o);
    return o;
}

void Scene::componentAdded(Component& c) {
    GameObject& o = c.gameObject();
    if (batchDepth_ > 0) {
        // Queued once per object, however many components it gets, because wake() goes through all
        // of them.
        if (std::find(pendingWake_.begin(), pendingWake_.end(), &o) == pendingWake_.end())
            pendingWake_.push_back(&o);
        return;
    }
    if (!o.activeInHierarchy()) return;
    c.awoken_ = true;
    c.awake();
    // Tested again because awake() may have disabled the component or its object, or switched it
    // off and on, which already made it live.
    if (c.enabled_ && o.activeInHierarchy() && !c.live_) {
        liveChanged();
        c.live_ = true;
        c.onEnable();
        pendingStart_.push_back(&c);
    }
}

void Scene::wake(GameObject& o) {
    // Index loop: a component's awake may add further components to its own object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // On reactivation awake() is skipped and only the enable call repeats.
        if (!c.awoken_) {
            c.awoken_ = true;
            c.awake();
        }
        if (c.enabled_ && !c.live_ && o.activeInHierarchy() && !o.destroyed_) {
            liveChanged();
            c.live_ = true;
            c.onEnable();
            pendingStart_.push_back(&c);
        }
    }
}

void Scene::onActivated(GameObject& object) {
    std::vector<GameObject*> all;
    // Collected up front, since the callbacks may change the hierarchy. Activity is tested again
    // for each object below, which also leaves out branches that are switched off themselves.
    object.subtree(all);
    for (GameObject* o : all) {
        if (!o->activeInHierarchy()) continue;
        if (batchDepth_ > 0) {
            if (std::find(pendingWake_.begin(), pendingWake_.end(), o) == pendingWake_.end())
                pendingWake_.push_back(o);
            continue;
        }
        wake(*o);
    }
}

void Scene::onDeactivated(GameObject& object) {
    std::vector<GameObject*> all;
    object.subtree(all);
    for (GameObject* o : all) {
        // Children that were already inactive themselves saw no change.
        bool wasActive = true;
        // Stops short of the object itself, whose flag is already false; counting it would make
        // the whole subtree look unchanged.
        for (const Transform* t = &o->transform(); t && t != &object.transform(); t = t->parent())
            if (!t->gameObject().activeSelf_) wasActive = false;
        if (!wasActive) continue;
        for (auto& c : o->components_) {
            engine_.routines().stopAll(c.get());
            if (c->live_) {
                liveChanged();
                c->live_ = false;
                c->onDisable();
            }
        }
    }
}

void Scene::destroy(GameObject& object) {
    if (object.destroyed_) return;
    std::vector<GameObject*> all;
    object.subtree(all);
    // The whole subtree is disabled before any of it is marked, so onDisable() can still find
    // these objects by name or tag.
    for (GameObject* o : all) {
        for (auto& c : o->components_) {
            engine_.routines().stopAll(c.get());
            if (c->live_) {
                liveChanged();
                c->live_ = false;
                c->onDisable();
            }
        }
    }
    for (GameObject* o : all) {
        o->destroyed_ = true;
        unindex(*o);
        pendingDestroy_.push_back(o);
    }
}

void Scene::flushDestroyed() {
    if (pendingDestroy_.empty()) return;
    // Objects destroyed from within an onDestroy() go to the emptied list and wait for the next
    // flush.
    auto doomed = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    liveChanged();
    for (GameObject* o : doomed) {
        for (auto& c : o->components_) {
            if (c->awoken_) c->onDestroy();
            // Repeated after destroy(), because a routine may have been started on the object
            // since then.
            engine_.routines().stopAll(c.get());
            engine_.operations().removeOwner(c.get());
            // The start queue holds raw pointers, so a component destroyed before its first frame
            // must leave it.
            std::erase(pendingStart_, c.get());
        }
        if (tweens_) tweens_->killLinked(*o);
    }
    // Children before parents, so no transform points at a freed parent.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        GameObject* o = *it;
        while (!o->components_.empty())
            o->components_.pop_back();
        o->transform().setParent(nullptr, false);
        // Iterates over a copy, as setParent() removes the child from the list being read.
        // Children attached after destroy() was called are not freed here; they become roots with
        // their local values unchanged.
        for (Transform* child : std::vector<Transform*>(o->transform().children()))
            child->setParent(nullptr, false);
        std::erase(order_, o);
        std::erase(pendingWake_, o);
        std::erase_if(owned_, [o](const auto& p) { return p.get() == o; });
    }
}

void Scene::definePrefab(std::string name, Prefab prefab) {
    prefabs_[std::move(name)] = std::move(prefab);
}

GameObject& Scene::instantiate(const std::string& prefab, Vec3 position, Quat rotation, Transform* parent) {
    auto it = prefabs_.find(prefab);
    // Thrown before the batch opens, so an unknown name leaves the batch depth as it was.
    if (it == prefabs_.end()) throw std::runtime_error("no template object named " + prefab);
    beginBatch();
    GameObject& o = it->second(*this);
    if (parent) o.transform().setParent(parent, false);
    // Set after parenting, so position and rotation are in world space. Under an unrotated,
    // unscaled parent at (5, 0, 0), asking for (7, 0, 0) gives a local (2, 0, 0). The open batch
    // holds back awake() until the object is in place, or longer if an outer batch is open.
    o.transform().setPosition(position);
    o.transform().setRotation(rotation);
    endBatch();
    return o;
}

namespace {
GameObject* firstActive(const std::unordered_map<std::string, std::vector<GameObject*>>& index,
                        std::string_view key) {
    auto it = index.find(std::string(key));
    if (it == index.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) return o;
    return nullptr;
}
} // namespace

GameObject* Scene::find(std::string_view name) const {
    return firstActive(byName_, name);
}
GameObject* Scene::findWithTag(std::string_view tag) const {
    return firstActive(byTag_, tag);
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    auto it = byTag_.find(std::string(tag));
    if (it == byTag_.end()) return found;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) found.push_back(o);
    return found;
}

GameObject* Scene::findAny(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() || it->second.empty() ? nullptr : it->second.front();
}

// A linear search over all objects, and ObjectHandle::get() runs it on each call, so a handle is
// best resolved once per use.
GameObject* Scene::findById(uint64_t id) const {
    for (GameObject* o : order_)
        if (o->id() == id) return o->destroyed_ ? nullptr : o;
    return nullptr;
}

GameObject* ObjectHandle::get() const {
    return scene_ ? scene_->findById(id_) : nullptr;
}

void Scene::index(GameObject& o) {
    // Keeps a rename or a new tag on a destroyed object from making it findable again.
    if (o.destroyed_) return;
    byName_[o.name_].push_back(&o);
    byTag_[o.tag_].push_back(&o);
}

void Scene::unindex(GameObject& o) {
    auto drop = [&o](auto& index, const std::string& key) {
        auto it = index.find(key);
        if (it == index.end()) return;
        std::erase(it->second, &o);
        // Empty lists are removed so that the maps do not grow with names no longer in use.
        if (it->second.empty()) index.erase(it);
    };
    drop(byName_, o.name_);
    drop(byTag_, o.tag_);
}

Physics& Scene::physics() {
    if (!physics_) physics_ = std::make_unique<Physics>(*this);
    return *physics_;
}

Physics2D& Scene::physics2d() {
    if (!physics2d_) physics2d_ = std::make_unique<Physics2D>(*this);
    return *physics2d_;
}

Tweens& Scene::tweens() {
    if (!tweens_) tweens_ = std::make_unique<Tweens>(engine_);
    return *tweens_;
}

// Works from two caches: all live components, rebuilt after liveChanged(), and each phase's share
// of them, filtered again when the generation moves or a component turns out to be idle. Both hold
// raw pointers, so code that frees components or changes live_ must call liveChanged().
void Scene::runPhase(Phase& phase, void (Component::*call)()) {
    if (!liveCacheValid_) {
        liveCache_.clear();
        for (GameObject* o : order_)
            for (auto& c : o->components_)
                if (c->live_) liveCache_.push_back(c.get());
        liveCacheValid_ = true;
        ++liveGeneration_;
    }
    if (phase.stale || phase.generation != liveGeneration_) {
        phase.components.clear();
        for (Component* c : liveCache_)
            if (!(c->idlePhases_ & phase.bit)) phase.components.push_back(c);
        phase.generation = liveGeneration_;
        phase.stale = false;
    }
    // A copy: components may create, disable or destroy others while they run. Components disabled
    // meanwhile are skipped; destroyed ones are still allocated until the end of the frame.
    std::vector<Component*> live = std::move(phase.running);
    live.assign(phase.components.begin(), phase.components.end());
    for (Component* c : live) {
        // A component without its start() call yet is passed over until runStarts() has handled
        // it.
        if (!c->live_ || c->owner_->destroyed_ || !c->started_) continue;
        (c->*call)();
        // The default body sets this bit, so an unused call is made once and then filtered out. An
        // override must not call the base version, or its own code would be dropped from the phase
        // too.
        if (c->idlePhases_ & phase.bit) phase.stale = true;
    }
    phase.running = std::move(live);
}

void Scene::runStarts() {
    // A component's first-frame call may enable others; they start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c->started_ || !c->live_) continue;
        // Set before the call and not cleared afterwards, so start() runs once in a component's
        // life even if it was queued twice by being switched off and on.
        c->started_ = true;
        c->start();
    }
    // Disabled or deactivated ones are queued again when they are next enabled.
    pendingStart_.clear();
}

void Scene::fixedStep() {
    // Runs before the physics steps, so what components set here takes part in the same step. A
    // physics world nobody has asked for does not exist and is skipped.
    runPhase(fixedUpdates_, &Component::fixedUpdate);
    if (physics_) physics_->step(Time::kFixedStep);
    if (physics2d_) physics2d_->step(Time::kFixedStep);
}

void Scene::update() {
    runPhase(updates_, &Component::update);
}

void Scene::lateUpdate() {
    runPhase(lateUpdates_, &Component::lateUpdate);
}

void Scene::advanceTweens() {
    if (tweens_) tweens_->update();
}

void Scene::moveTo(GameObject& object, Scene& other) {
    liveChanged();
    other.liveChanged();
    // The old parent stays in this scene, so the link is cut with the world pose kept. Links
    // inside the moved subtree remain.
    object.transform().setParent(nullptr, true);
    std::vector<GameObject*> all;
    object.subtree(all);
    for (GameObject* o : all) {
        unindex(*o);
        std::erase(order_, o);
        std::erase(pendingWake_, o);
        auto it = std::find_if(owned_.begin(), owned_.end(), [o](const auto& p) { return p.get() == o; });
        // Ownership changes hands while the object stays at the same address, so pointers to it
        // and its components remain valid.
        auto holder = std::move(*it);
        owned_.erase(it);
        o->scene_ = &other;
        other.owned_.push_back(std::move(holder));
        other.order_.push_back(o);
        other.index(*o);
    }
}

} // namespace ok
