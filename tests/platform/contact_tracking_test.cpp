#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/contact_tracking.hpp"

using namespace ok;

namespace {

// The tracker only asks a collider for its object's id and its registration number.
struct FakeObject {
    uint64_t objectId;
    uint64_t id() const { return objectId; }
};
struct FakeCollider {
    const char* name;
    FakeObject object;
    uint64_t serial_;
    const FakeObject& gameObject() const { return object; }
};
using Tracker = ContactTracker<FakeCollider, int>;

// Keys in the order a < b < c < d: object 1 holds a and b (registered in that order), then c, then d.
FakeCollider a{"a", {1}, 0}, b{"b", {1}, 1}, c{"c", {2}, 0}, d{"d", {3}, 0};

struct Seen {
    FakeCollider* one;
    FakeCollider* other;
    int point;
    bool trigger = false;
};

std::string describe(const Tracker::Event& e) {
    const char* phase = e.phase == ContactPhase::Enter  ? "enter"
                        : e.phase == ContactPhase::Stay ? "stay"
                                                        : "exit";
    std::string text = std::string(phase) + " " + e.touch.first->name + e.touch.second->name;
    if (e.touch.trigger) text += " trigger";
    for (int p : e.touch.points)
        text += " " + std::to_string(p);
    return text;
}

struct Step {
    std::vector<Seen> seen;
    std::vector<FakeCollider*> forgottenAfter; // switched off once the step's events are out
    std::vector<std::string> events;
};

// Each step records contact points in the order a world would meet them, then reads the events: exits
// first, then enters and stays, each in key order whatever the order of recording, the lower side
// first, the points in the order they were recorded. A forgotten collider's pairs end without an exit.
TEST(ContactTracker, EventsComeInKeyOrderWithTheLowerSideFirst) {
    const std::vector<Step> steps{
        {{{&d, &c, 1}, {&c, &a, 2}, {&d, &c, 3}, {&a, &b, 4, true}},
         {},
         {"enter ab trigger 4", "enter ac 2", "enter cd 1 3"}},
        {{{&c, &d, 5}, {&b, &a, 6, true}}, {}, {"exit ac", "stay ab trigger 6", "stay cd 5"}},
        {{}, {}, {"exit ab trigger", "exit cd"}},
        {{{&b, &d, 8}, {&a, &c, 7}}, {&c}, {"enter ac 7", "enter bd 8"}},
        {{{&d, &b, 9}}, {}, {"stay bd 9"}},
        {{{&c, &a, 10}}, {}, {"exit bd", "enter ac 10"}},
    };
    Tracker tracker;
    for (size_t i = 0; i < steps.size(); ++i) {
        for (const Seen& s : steps[i].seen) {
            bool swapped = false;
            Tracker::Touch& touch = tracker.record(*s.one, *s.other, s.trigger, swapped);
            EXPECT_EQ(swapped, touch.first == s.other) << "step " << i;
            touch.points.push_back(s.point);
        }
        std::vector<std::string> events;
        for (const Tracker::Event& e : tracker.advance())
            events.push_back(describe(e));
        EXPECT_EQ(events, steps[i].events) << "step " << i;
        for (FakeCollider* gone : steps[i].forgottenAfter)
            tracker.forget(*gone);
    }
}

} // namespace
