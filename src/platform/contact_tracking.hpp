#pragma once
// What the 3D and 2D physics keep alike, for physics.cpp and physics2d.cpp: which collider pairs touch
// from one step to the next, the enter/stay/exit events that follow, handing those to the components
// of both objects, and the joints a world knows of.
#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene.hpp"

namespace ok {

enum class ContactPhase { Enter, Stay, Exit };

// The Component callback of each phase for one kind of report; a missing one is not called.
template <class Arg> struct ContactCallbacks {
    using Call = void (Component::*)(Arg);
    Call enter = nullptr;
    Call stay = nullptr;
    Call exit = nullptr;

    Call of(ContactPhase phase) const {
        switch (phase) {
        case ContactPhase::Enter:
            return enter;
        case ContactPhase::Stay:
            return stay;
        case ContactPhase::Exit:
            return exit;
        }
        return nullptr;
    }
};

// Calls `call` on every live component of the collider's object, then on those of its body's object
// when the collider sits on a child of it (the body is looked up after the first calls, which may
// have changed it).
template <class ColliderT, class Arg>
void sendToObjects(ColliderT& to, void (Component::*call)(Arg), std::type_identity_t<Arg> arg) {
    auto fn = [&](Component& component) { (component.*call)(arg); };
    GameObject& own = to.gameObject();
    own.forEachLiveComponent(fn);
    auto* body = to.attachedRigidbody();
    if (body && &body->gameObject() != &own) body->gameObject().forEachLiveComponent(fn);
}

// The touching pairs of one world. `Point` is what a collision report lists of each contact.
template <class ColliderT, class Point> class ContactTracker {
  public:
    // A touching pair, the lower side of its key first.
    struct Touch {
        ColliderT* first = nullptr;
        ColliderT* second = nullptr;
        bool trigger = false;
        std::vector<Point> points;
    };
    // A collider's side of a key: its object's id, then its registration number. Keys order the
    // events, so that they come in the same order on every run.
    using Side = std::pair<uint64_t, uint64_t>;
    using Key = std::pair<Side, Side>;
    struct Pair {
        Key key;
        Touch touch;
    };
    struct Event {
        Touch touch;
        ContactPhase phase;
    };

    // This step's entry of the pair (a, b), made on first sight; `swapped` tells that b is first. The
    // entries and their points reuse the storage of earlier steps' pairs, so that a match's steady
    // contacts allocate nothing.
    Touch& record(ColliderT& a, ColliderT& b, bool trigger, bool& swapped) {
        Side ka{a.gameObject().id(), a.serial_};
        Side kb{b.gameObject().id(), b.serial_};
        swapped = kb < ka;
        const Key key = swapped ? Key(kb, ka) : Key(ka, kb);
        Touch& touch = next_.entryOf(key);
        touch.first = swapped ? &b : &a;
        touch.second = swapped ? &a : &b;
        touch.trigger = trigger;
        return touch;
    }

    // In key order.
    std::span<const Pair> touching() const { return touching_.live(); }

    // A collider switched off or destroyed leaves its pairs silently: no exit is reported.
    void forget(const ColliderT& collider) {
        touching_.dropIf(
            [&collider](const Touch& t) { return t.first == &collider || t.second == &collider; });
    }

    // Moves on to the pairs recorded since the last call. The events: exits first (they carry no
    // points), then enters and stays, each in key order. They stay valid until the next call.
    std::span<const Event> advance() {
        next_.sortByKey();
        std::span<const Pair> was = touching_.live(), now = next_.live();
        size_t count = 0;
        auto add = [&](const Touch& touch, ContactPhase phase) {
            if (count == events_.size()) events_.emplace_back();
            Event& e = events_[count++];
            e.touch.first = touch.first;
            e.touch.second = touch.second;
            e.touch.trigger = touch.trigger;
            if (phase == ContactPhase::Exit)
                e.touch.points.clear();
            else
                e.touch.points = touch.points;
            e.phase = phase;
        };
        for (const Pair& old : was)
            if (!holds(now, old.key)) add(old.touch, ContactPhase::Exit);
        for (const Pair& pair : now)
            add(pair.touch, holds(was, pair.key) ? ContactPhase::Stay : ContactPhase::Enter);
        std::swap(touching_, next_);
        next_.clear();
        return {events_.data(), count};
    }

    // Both colliders are still registered: a callback may have switched one off, which then left
    // its pairs silently.
    static bool bothOn(const ColliderT& a, const ColliderT& b) { return a.physics_ && b.physics_; }

    // Tells each event to the first side, then to the second while both are on. Triggers are told of
    // the other collider; `collide(touch, phase)` makes and sends a collision's reports.
    template <class Collide>
    static void deliver(std::span<const Event> events, const ContactCallbacks<ColliderT&>& triggers,
                        Collide collide) {
        for (const auto& [touch, phase] : events) {
            ColliderT& a = *touch.first;
            ColliderT& b = *touch.second;
            if (!bothOn(a, b)) continue;
            if (!touch.trigger) {
                collide(touch, phase);
                continue;
            }
            sendToObjects(a, triggers.of(phase), b);
            if (bothOn(a, b)) sendToObjects(b, triggers.of(phase), a);
        }
    }

  private:
    // Whether `pairs`, in key order, hold `key`.
    static bool holds(std::span<const Pair> pairs, const Key& key) {
        auto at = std::lower_bound(pairs.begin(), pairs.end(), key,
                                   [](const Pair& p, const Key& k) { return p.key < k; });
        return at != pairs.end() && at->key == key;
    }

    // The pairs of one step, a flat list: a step has a handful of pairs, each met once a contact
    // point, so a search from the latest is quicker than a tree's. Entries past the live ones keep
    // their points' storage for the pairs of later steps.
    class Pairs {
      public:
        std::span<const Pair> live() const { return {entries_.data(), count_}; }

        Touch& entryOf(const Key& key) {
            // The points of one pair mostly come one after another.
            for (size_t i = count_; i-- > 0;)
                if (entries_[i].key == key) return entries_[i].touch;
            if (count_ == entries_.size()) entries_.emplace_back();
            Pair& fresh = entries_[count_++];
            fresh.key = key;
            fresh.touch.points.clear();
            return fresh.touch;
        }

        void sortByKey() {
            std::sort(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(count_),
                      [](const Pair& x, const Pair& y) { return x.key < y.key; });
        }

        // Keeps the order of the rest.
        template <class Pred> void dropIf(Pred drop) {
            auto end = entries_.begin() + static_cast<std::ptrdiff_t>(count_);
            auto kept =
                std::stable_partition(entries_.begin(), end, [&](const Pair& p) { return !drop(p.touch); });
            count_ = static_cast<size_t>(kept - entries_.begin());
        }

        void clear() { count_ = 0; }

      private:
        std::vector<Pair> entries_;
        size_t count_ = 0;
    };

    Pairs touching_;
    Pairs next_; // recorded this step
    std::vector<Event> events_;
};

// The joints of one world: every joint made in the scene, so that a destroyed body can be taken out of
// the joints that name it, and the enabled ones, which the world joins.
template <class Joint> class JointRegistry {
  public:
    void made(Joint& joint) { all_.push_back(&joint); }
    void destroyed(Joint& joint) { std::erase(all_, &joint); }

    template <class World> void add(Joint& joint, World& world) {
        joint.physics_ = &world;
        enabled_.push_back(&joint);
    }
    void remove(Joint& joint) {
        std::erase(enabled_, &joint);
        joint.physics_ = nullptr;
    }
    const std::vector<Joint*>& enabled() const { return enabled_; }

    // A destroyed body: the joints that named it are joined to the world instead.
    template <class Body> void forget(const Body& body) {
        for (Joint* joint : all_)
            if (joint->connected_ == &body) joint->setConnectedBody(nullptr);
    }
    // The world itself goes: no joint keeps a body of it.
    void dropConnections() {
        for (Joint* joint : all_)
            joint->connected_ = nullptr;
    }

  private:
    std::vector<Joint*> all_;
    std::vector<Joint*> enabled_;
};

} // namespace ok
