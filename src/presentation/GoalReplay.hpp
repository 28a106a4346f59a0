#pragma once
// Lives on "ReplayObj": records what is drawn of the ball and the players every physics step, and
// after a goal plays the last seconds of it back in slow motion from a low camera beside the pitch,
// under a "REPLAY" tag in the scorer's colour. Playback holds the engine's frames, so physics,
// routines, tweens, the computer and both clocks stand still: a replay cannot change a match. Any key
// or press skips it.
#include <vector>

#include "platform/engine.hpp"
#include "platform/math.hpp"
#include "presentation/PoseRecording.hpp"
#include "presentation/presentation.hpp"

namespace ok {

class Sprite;

class GoalReplay final : public InstantReplay, public FrameHold {
  public:
    // ---- Scene values ----
    // What is recorded; the first is the ball, which the camera follows.
    std::vector<const Transform*> recorded;
    GameObject* tag = nullptr;     // the "REPLAY" tag, shown only while a replay plays
    Sprite* tagBackdrop = nullptr; // takes the scorer's colour
    Color blueColour, redColour;
    float secondsBeforeGoal = 4;  // of game time
    float bufferSeconds = 5;      // the ring: the seconds before a goal, the goal display and slack
    float slowMotion = 0.4f;      // game seconds shown a real second
    Vec3 eyeSide{5.4f, 1.15f, 0}; // where the camera stands: x and height fixed, z beside the ball
    float eyeLead = 0.8f;         // how far along z the camera stays with the ball (1: level with it)
    float fieldOfView = 38;
    float lookHeight = 0.9f;  // the camera looks at the ball's height half way to this
    float followTime = 0.35f; // real seconds for the camera to cover two thirds of the way
    // A jump this long in one step is a cut (players put back for a kick-off, a new match): a replay
    // starts after the last one, and is not shown when that leaves less than `shortestSeconds`.
    float cutDistance = 1.5f;
    float shortestSeconds = 0.5f;

    ~GoalReplay() override;
    void start() override;
    void fixedUpdate() override;

    void playGoal(bool blueScored, float secondsSinceGoal) override;
    void setRecording(bool on) override;
    bool holding() const override { return playing_; }
    void heldFrame(float unscaledDelta) override;

    const PoseRecording& recording() const { return recording_; }
    int replaysShown() const { return shown_; }
    // Where the replay is, in recorded steps from its first frame (for tests and screenshots).
    float playhead() const { return playhead_; }

  private:
    bool skipPressed() const;
    bool cutSinceLastFrame() const;
    void showFrame(float unscaledDelta);
    Pose eyeLookingAt(Vec3 target) const;
    void finish();

    Engine* engine_ = nullptr;
    PoseRecording recording_;
    bool playing_ = false;
    bool recordingOn_ = true;
    size_t sinceCut_ = 0; // recorded frames since the last cut, the one after it included
    size_t length_ = 0;   // recorded frames the replay plays
    float playhead_ = 0;  // frames from the oldest played one
    Vec3 focus_;          // where the camera looks, easing after the ball
    int shown_ = 0;
};

} // namespace ok
