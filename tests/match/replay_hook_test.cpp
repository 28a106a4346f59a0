// The goal display hands over to the instant replay when the replay switch is on, offline only.
#include <gtest/gtest.h>

#include <vector>

#include "match/fakes.hpp"
#include "match/match.hpp"
#include "match/match_fixture.hpp"
#include "presentation/presentation.hpp"

namespace ok::testing {
namespace {

// Takes the replay's place in the scene and notes each request with its game time instead of
// playing anything back, so a test can check whether, when and for which team a replay was asked
// for.
class RecordingReplay : public InstantReplay {
  public:
    struct Call {
        double t;
        bool blue;
        float secondsSinceGoal;
    };
    std::vector<Call> calls;
    // Starts true, so the false expected with the switch off can only come through setRecording.
    bool recording = true;
    void playGoal(bool blueScored, float secondsSinceGoal) override {
        calls.push_back({time().time(), blueScored, secondsSinceGoal});
    }
    void setRecording(bool on) override { recording = on; }
};

struct ReplayHook : MatchScene {
    RecordingReplay* replay = nullptr;
    // Builds the scene itself instead of calling the base SetUp, because both extra components
    // must be added while the scene is being built. The pointer belongs to that scene and has to
    // be fetched again after every build.
    void SetUp() override {
        build(1, [](Scene& s) {
            s.create("Fakes").addComponent<FakeCollaborators>();
            s.create("ReplayObj").addComponent<RecordingReplay>();
        });
        replay = object("ReplayObj").getComponent<RecordingReplay>();
    }
};

TEST_F(ReplayHook, TheSwitchAndAnOfflineMatchDecide) {
    struct Case {
        const char* what;
        bool switchOn;
        int multiplayer;
        bool blue;
        bool replayed;
    };
    const Case cases[] = {
        {"switch on, blue scores", true, 0, true, true},
        {"switch on, red scores", true, 0, false, true},
        {"switch off", false, 0, true, false},
        {"online", true, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine and scene for each case, so the list of calls starts empty.
        SetUp();
        // The operation flips the switch, so it is called only when the current state differs from
        // the wanted one.
        if (main().replayMode != c.switchOn) call(MainScriptOps::replaysToggleFunction);
        EXPECT_EQ(replay->recording, c.switchOn) << "it records only for replays to come";
        call(MainScriptOps::twoPlayersgo);
        frames(1);
        // Set once the match is running, so the online case differs from the first one only in
        // this key when the goal falls.
        store.setInt("isMultiplayer_", c.multiplayer);
        const double goalAt = now();
        punchGoal(c.blue);
        seconds(1);
        // Stops the test before calls[0] is read from an empty list; a second replay for the same
        // goal would fail here too.
        ASSERT_EQ(replay->calls.size(), c.replayed ? 1u : 0u);
        if (!c.replayed) continue;
        const RecordingReplay::Call& played = replay->calls[0];
        EXPECT_EQ(played.blue, c.blue);
        // After the goal display, which it tells the replay about so the goal's aftermath is shown too.
        EXPECT_NEAR(played.t - goalAt, 0.25, 0.03);
        // The call may come a frame late, at 0.27 s with frames of 0.02 s, which the tolerance
        // above allows, but the value handed over must be 0.25 itself.
        EXPECT_FLOAT_EQ(played.secondsSinceGoal, 0.25f);
    }
}

} // namespace
} // namespace ok::testing
