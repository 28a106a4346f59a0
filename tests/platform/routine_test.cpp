/*
 * Drives component routines (coroutines) frame by frame through a real engine and checks when they
 * start, resume, stop and fail. A routine appends a string to a shared event list as it passes
 * each step, so the order and number of entries show how far it got. The fixture loads a scene
 * holding one recording component; a test then starts routines, advances time in fixed steps and
 * inspects the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/fatal_error.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"

using namespace ok;

namespace {

constexpr RoutineName kTicker{"ticker"}, kCountdown{"countdown"}, kSelfStopper{"selfStopper"};

class Recorder : public Component {
  public:
    std::vector<std::string> events;

    // Binds names to member coroutines, so tests can start them by name; the other routines are
    // passed to startRoutine as Routine objects.
    void awake() override {
        defineRoutine(kTicker, &Recorder::ticker);
        defineRoutine(kCountdown, &Recorder::countdown);
        defineRoutine(kSelfStopper, &Recorder::selfStopper);
    }
    Routine ticker(float seconds) {
        events.push_back("begin");
        co_await wait(seconds);
        events.push_back("after game wait");
    }
    Routine countdown() {
        events.push_back("real begin");
        co_await waitReal(1.0);
        events.push_back("after real wait");
    }
    Routine selfStopper() {
        events.push_back("stopper");
        co_await nextFrame();
        // Stopping itself does not unwind the running body: the next line still executes, and the
        // following co_await is where it ends.
        stopRoutine(kSelfStopper);
        events.push_back("still running until suspended");
        co_await nextFrame();
        events.push_back("never");
    }
    // Starts a routine whose wait is over at once: it must still wait for the next pass.
    Routine starter() {
        co_await nextFrame();
        events.push_back("starter resumed");
        // The new routine runs to its first wait inside this call, so its "started" entry appears
        // in the same pass.
        startRoutine(started());
    }
    Routine started() {
        events.push_back("started");
        co_await waitUntil([] { return true; });
        events.push_back("started resumed");
    }
    Routine frames() {
        events.push_back("f0");
        co_await nextFrame();
        events.push_back("f1");
        co_await endOfFrame();
        events.push_back("eof");
    }
};

// Throws `Error` before its first wait or after `waits` frames.
template <class Error> Routine throwAfter(std::vector<std::string>& events, int waits) {
    events.push_back("thrower started");
    // With 0 waits the throw happens inside startRoutine; with 1 it happens while a frame runs.
    // The list is held by reference and must outlive the routine.
    for (int i = 0; i < waits; ++i)
        co_await nextFrame();
    throw Error("the save could not be written");
}

struct RoutineTest : ::testing::Test {
    Engine engine;
    // Non-owning pointers into the loaded scene, filled by the builder lambda when loadScene runs.
    Recorder* rec = nullptr;
    GameObject* object = nullptr;

    void SetUp() override {
        engine.registerScene(0, "test", [this](Scene& s) {
            object = &s.create("Holder");
            rec = &object->addComponent<Recorder>();
        });
        engine.loadScene(0);
    }
    // The default step makes n frames last n * 0.1 s of unscaled time.
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(dt);
    }
    int count(const std::string& e) const {
        return static_cast<int>(std::count(rec->events.begin(), rec->events.end(), e));
    }
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    rec->startRoutine(kTicker, 0.25f);
    EXPECT_EQ(rec->events, std::vector<std::string>{"begin"});
    frames(2); // 0.2 s
    EXPECT_EQ(count("after game wait"), 0);
    frames(1); // 0.3 s
    EXPECT_EQ(count("after game wait"), 1);
}

TEST_F(RoutineTest, StoppingANameStopsEveryInstance) {
    rec->startRoutine(kTicker, 0.5f);
    rec->startRoutine(kTicker, 0.5f);
    rec->startRoutine(kCountdown);
    EXPECT_EQ(rec->runningRoutines(kTicker), 2);
    rec->stopRoutine(kTicker);
    EXPECT_EQ(rec->runningRoutines(kTicker), 0);
    // 1.2 s outlasts both the 0.5 s waits and the 1 s real wait, so the countdown finishing shows
    // that only the named routines were stopped.
    frames(12);
    EXPECT_EQ(count("after game wait"), 0);
    EXPECT_EQ(count("after real wait"), 1);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndRefusesNewOnes) {
    rec->startRoutine(kTicker, 0.1f);
    object->setActive(false);
    // Refused while inactive, before the body runs, hence a single "begin" below. Reactivating
    // does not revive the first routine either.
    rec->startRoutine(kTicker, 0.1f);
    frames(5);
    object->setActive(true);
    frames(5);
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("after game wait"), 0);
}

TEST_F(RoutineTest, GameWaitsFollowTheTimeScaleRealWaitsDoNot) {
    struct Case {
        float scale;
        int frames;
        bool gameDone, realDone;
    };
    // Both waits last 1 s. At scale 0.5, 11 frames give 1.1 s real but 0.55 s game time, and 21
    // frames give 1.05 s game time. At scale 0 game time stands still.
    for (Case c : {Case{1.0f, 11, true, true}, Case{0.5f, 11, false, true}, Case{0.5f, 21, true, true},
                   Case{0.0f, 50, false, true}}) {
        rec->events.clear();
        engine.time().setTimeScale(c.scale);
        rec->startRoutine(kTicker, 1.0f);
        rec->startRoutine(kCountdown);
        frames(c.frames);
        EXPECT_EQ(count("after game wait"), c.gameDone ? 1 : 0) << "scale " << c.scale;
        EXPECT_EQ(count("after real wait"), c.realDone ? 1 : 0) << "scale " << c.scale;
        // A ticker left waiting by the half-speed case would finish in the next one and make its
        // count 2.
        rec->stopAllRoutines();
    }
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
    rec->startRoutine(rec->frames());
    EXPECT_EQ(rec->events, std::vector<std::string>{"f0"});
    // One frame covers both resumptions: the nextFrame wait first, then the endOfFrame wait.
    frames(1);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"f0", "f1", "eof"}));
}

TEST_F(RoutineTest, ARoutineStartedDuringAPassWaitsForTheNextPass) {
    rec->startRoutine(rec->starter());
    frames(1);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"starter resumed", "started"}));
    frames(1);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"starter resumed", "started", "started resumed"}));
}

TEST_F(RoutineTest, ARoutineStoppingItsOwnNameEndsAtItsNextWait) {
    rec->startRoutine(kSelfStopper);
    frames(3);
    EXPECT_EQ(count("still running until suspended"), 1);
    EXPECT_EQ(count("never"), 0);
    EXPECT_EQ(rec->runningRoutines(kSelfStopper), 0);
}

TEST_F(RoutineTest, DestroyingTheObjectEndsItsRoutines) {
    rec->startRoutine(kTicker, 0.05f);
    engine.scene().destroy(*object);
    // From here only the engine is queried, because rec points into the destroyed object.
    frames(3);
    EXPECT_EQ(engine.routines().size(), 0u);
}

} // namespace

// An ordinary error ends only its routine; a fatal one leaves the frame (or the start of the routine)
// and the scheduler keeps working for the rest.
TEST_F(RoutineTest, OnlyFatalErrorsLeaveTheRoutine) {
    log::Capture logged;
    rec->startRoutine(throwAfter<std::runtime_error>(rec->events, 0));
    rec->startRoutine(throwAfter<std::runtime_error>(rec->events, 1));
    frames(2);
    EXPECT_EQ(count("thrower started"), 2);
    EXPECT_TRUE(logged.contains("routine ended by an exception: the save could not be written"));

    // A fatal error before the first wait reaches the caller of startRoutine directly.
    EXPECT_THROW(rec->startRoutine(throwAfter<FatalError>(rec->events, 0)), FatalError);

    rec->startRoutine(kTicker, 0.15f);
    rec->startRoutine(throwAfter<FatalError>(rec->events, 1));
    // The ticker has had only 0.1 s of its 0.15 s when this frame throws, so it must still be
    // waiting; the two frames below complete it.
    EXPECT_THROW(frames(1), FatalError);
    EXPECT_EQ(rec->runningRoutines(kTicker), 1) << "the other routine was lost";
    frames(2);
    EXPECT_EQ(count("after game wait"), 1);
    EXPECT_EQ(engine.routines().size(), 0u) << "finished and failed routines are reaped";
}
