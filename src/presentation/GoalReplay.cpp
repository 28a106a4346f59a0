/*
 * Keeps the recent poses of the recorded objects and draws a stretch of them again after a goal,
 * through the scene's draw override, so the objects' own transforms are never written. Each
 * physics step adds a frame and updates `sinceCut_`, the length of the unbroken take that ends
 * now. playGoal() picks how much of that take to show, heldFrame() moves the playhead through it,
 * and finish() gives drawing back. start() must come first: it sizes the ring and registers the
 * frame hold.
 */
#include "presentation/GoalReplay.hpp"

#include <algorithm>
#include <cmath>

#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

namespace ok {

GoalReplay::~GoalReplay() {
    // `engine_` is null if start() never ran, and a hold that another object has since taken is
    // left alone.
    if (engine_ && engine_->frameHold() == this) engine_->setFrameHold(nullptr);
}

void GoalReplay::start() {
    engine_ = &engine();
    const auto steps = static_cast<size_t>(std::ceil(bufferSeconds / Time::kFixedStep));
    recording_.reset(recorded.size(), steps);
    log::debug("instant replay: " + std::to_string(recorded.size()) + " objects, " + std::to_string(steps) +
               " steps, " + std::to_string(recording_.bytes()) + " bytes");
    engine_->setFrameHold(this);
    if (tag) tag->setActive(false);
}

// Before this step's physics: the poses the last step left, which are what the frames since drew.
void GoalReplay::fixedUpdate() {
    if (!recordingOn_) return;
    std::span<Pose> frame = recording_.beginFrame();
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = {recorded[i]->position(), recorded[i]->rotation()};
    // Must follow the copy loop, because the cut test reads the frame just filled. The frame after
    // a cut counts as 1, and the cap matches what the ring still holds.
    sinceCut_ = cutSinceLastFrame() ? 1 : std::min(sinceCut_ + 1, recording_.capacity());
}

void GoalReplay::setRecording(bool on) {
    if (on && !recordingOn_) sinceCut_ = 0; // what lies before the pause is not one take with the rest
    recordingOn_ = on;
}

bool GoalReplay::cutSinceLastFrame() const {
    // The first frame has nothing to compare with, so it starts a take.
    if (recording_.frames() < 2) return true;
    std::span<const Pose> now = recording_.frameBack(0), before = recording_.frameBack(1);
    for (size_t i = 0; i < now.size(); ++i)
        if ((now[i].position - before[i].position).length() > cutDistance) return true;
    return false;
}

void GoalReplay::playGoal(bool blueScored, float secondsSinceGoal) {
    const auto shortest = static_cast<size_t>(std::lround(shortestSeconds / Time::kFixedStep));
    if (playing_ || recorded.empty() || sinceCut_ < std::max<size_t>(shortest, 2)) return;
    const auto wanted =
        static_cast<size_t>(std::lround((secondsBeforeGoal + secondsSinceGoal) / Time::kFixedStep));
    // A replay starts at the last cut when the take is shorter than wanted. Two frames are the
    // least that can be blended.
    length_ = std::min(sinceCut_, std::max<size_t>(wanted, 2));
    playhead_ = 0;
    focus_ = recording_.frameBack(length_ - 1)[0].position;
    if (tagBackdrop) tagBackdrop->color = blueScored ? blueColour : redColour;
    if (tag) tag->setActive(true);
    DrawOverride& override = scene().drawOverride();
    override.active = true;
    override.onlyUi = tag;
    override.fieldOfView = fieldOfView;
    playing_ = true;
    log::debug("instant replay: " + std::to_string(length_) + " steps");
    // A zero delta leaves `focus_` on the ball's first position, so the camera starts there
    // without a sweep.
    showFrame(0);
}

void GoalReplay::heldFrame(float unscaledDelta) {
    if (skipPressed()) {
        finish();
        return;
    }
    playhead_ += unscaledDelta * slowMotion / Time::kFixedStep;
    // Stopping here keeps a later frame to blend towards: with 100 frames the last step drawn is
    // 98, between frames 1 and 0 back.
    if (playhead_ >= static_cast<float>(length_ - 1)) {
        finish();
        return;
    }
    showFrame(unscaledDelta);
}

bool GoalReplay::skipPressed() const {
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (input().keyDown(static_cast<Key>(k))) return true;
    if (input().anyPadDown()) return true;
    return std::ranges::any_of(input().pointers(), [](const Pointer& p) { return p.down; });
}

// Between the two recorded steps around the playhead, so slow motion moves smoothly.
void GoalReplay::showFrame(float unscaledDelta) {
    // With `length_` 100 and the playhead at 10.25, this blends a quarter of the way from 89
    // frames back to 88.
    const auto step = static_cast<size_t>(playhead_);
    const float between = playhead_ - static_cast<float>(step);
    const size_t back = length_ - 1 - step;
    std::span<const Pose> from = recording_.frameBack(back);
    std::span<const Pose> to = recording_.frameBack(back > 0 ? back - 1 : 0);
    DrawOverride& override = scene().drawOverride();
    for (size_t i = 0; i < recorded.size(); ++i)
        override.poses[recorded[i]] = blend(from[i], to[i], between);
    // Half way down from a high ball, so the players under it stay in the picture.
    Vec3 ball = override.poses[recorded[0]].position;
    ball.y = lookHeight + (ball.y - lookHeight) * 0.5f;
    // The exponential makes the easing independent of the frame rate: after `followTime` seconds
    // about 63% of the gap is closed.
    focus_ += (ball - focus_) * (1 - std::exp(-unscaledDelta / followTime));
    override.eye = eyeLookingAt(focus_);
}

Pose GoalReplay::eyeLookingAt(Vec3 target) const {
    const Vec3 eye{eyeSide.x, eyeSide.y, target.z * eyeLead};
    const Vec3 look = (target - eye).normalized();
    const float yaw = std::atan2(look.x, look.z) * kRad2Deg;
    // The clamp keeps rounding from pushing asin outside its domain.
    const float pitch = -std::asin(std::clamp(look.y, -1.0f, 1.0f)) * kRad2Deg;
    return {eye, Quat::euler({pitch, yaw, 0})};
}

void GoalReplay::finish() {
    playing_ = false;
    DrawOverride& override = scene().drawOverride();
    override.active = false;
    override.poses.clear();
    override.eye.reset();
    override.onlyUi = nullptr;
    if (tag) tag->setActive(false);
    ++shown_;
}

} // namespace ok
