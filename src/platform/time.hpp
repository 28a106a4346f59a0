#pragma once
// Frame and physics-step clocks. Game time is scaled by the time scale; real time is not. Physics runs
// in fixed steps taken from accumulated game time, so a time scale of 0 stops physics entirely.

namespace ok {

class Time {
  public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaximumDelta = 1.0f / 3.0f; // a stalled frame never floods the physics

    // Starts a frame that took `unscaledDelta` real seconds; returns how many physics steps are due.
    int beginFrame(float unscaledDelta);
    // Marks the code running inside a physics step, where deltaTime() is the step length.
    void enterFixedStep() { inFixedStep_ = true; }
    void leaveFixedStep() { inFixedStep_ = false; }

    float deltaTime() const { return inFixedStep_ ? kFixedStep : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    float fixedDeltaTime() const { return kFixedStep; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    long frameCount() const { return frameCount_; }
    // Fraction of a physics step that the game time has run past the last step (for interpolation).
    float stepFraction() const { return static_cast<float>(accumulator_ / kFixedStep); }

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool screenNeverSleeps() const { return neverSleep_; }
    void setScreenNeverSleeps(bool v) { neverSleep_ = v; }

  private:
    float timeScale_ = 1;
    float deltaTime_ = 0;
    float unscaledDelta_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    double accumulator_ = 0;
    long frameCount_ = 0;
    int targetFrameRate_ = -1;
    bool inFixedStep_ = false;
    bool neverSleep_ = false;
};

} // namespace ok
