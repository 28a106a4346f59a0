/*
 * Sorts the trigger volumes the ball enters by tag and starts the matching goal or out routine of
 * the match. Both lookups happen in start, and triggers are ignored if either failed. Goals also
 * shake the camera and pause the computer's jumping.
 */
#include "ball/goalScript.hpp"

#include "ball/ballStart.hpp"
#include "match/match.hpp"
#include "platform/physics.hpp"
#include "players/players.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {
// How long the computer keeps still after a goal, so the celebration is not run over.
constexpr double kOpponentPauseSeconds = 1.55;
} // namespace

void goalScript::start() {
    rules_ = gameObject().getComponent<ballStart>();
    main_ = findComponent<Match>("MainObj");
}

bool goalScript::goalsOpen() const {
    // Differs from outsOpen by also requiring that the match has not ended.
    return main_->canGoal && !main_->gameEndFlag && main_->canAutTrig && rules_->goalEnable;
}

bool goalScript::outsOpen() const {
    return main_->canAutTrig && main_->canGoal && rules_->goalEnable;
}

void goalScript::onTriggerEnter(Collider& other) {
    if (!rules_ || !main_) return;
    const GameObject& volume = other.gameObject();
    if (volume.compareTag("redGoalTrigger")) {
        if (!goalsOpen()) return;
        // The volume is named for the side that concedes, so the red goal's trigger scores for
        // blue.
        startRoutine(main_->blueGoal_InFunction());
        goalFollowUp();
    } else if (volume.compareTag("blueGoalTrigger")) {
        if (!goalsOpen()) return;
        startRoutine(main_->redGoal_InFunction());
        goalFollowUp();
    } else if (volume.compareTag("redAutTrigger")) {
        if (!outsOpen()) return;
        startRoutine(main_->redAut_InFunction());
        main_->autFlagChangerTrigger();
    } else if (volume.compareTag("blueAutTrigger")) {
        if (!outsOpen()) return;
        startRoutine(main_->blueAut_InFunction());
        main_->autFlagChangerTrigger();
    }
}

void goalScript::goalFollowUp() {
    if (auto* camera = cameraShakeOf(*this)) camera->ShakeCam();
    startRoutine(pauseOpponent());
    main_->goalFlagChangerTrigger();
}

// Runs beside the goal routine; without a computer opponent it ends at once.
Routine goalScript::pauseOpponent() {
    Opponent* ai = findComponent<Opponent>("PluginDeposu");
    if (!ai) co_return;
    ai->canJumpNow_ExternalFactor = false;
    co_await wait(kOpponentPauseSeconds);
    ai->canJumpNow_ExternalFactor = true;
}

} // namespace ok
