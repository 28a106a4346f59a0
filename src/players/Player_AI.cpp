/*
 * Plays for the computer by pressing and releasing the kick buttons on random timers. While the
 * match is in a computer mode, update runs a step per frame that starts a press cycle once its
 * canKick flag is up; the cycle lowers the flag, presses, releases, pauses and raises it again.
 * The startWaitFlag pair holds these steps back from resetVariables until a kick-off or
 * first-touch routine clears it. resetVariables must come before startDelay and startDelay_,
 * because it stops both. Routines are stopped by name, and one stopped midway leaves its flag and
 * button as they were, so whoever stops it has to put them right.
 */
#include "players/Player_AI.hpp"

#include <cmath>

#include "match/match.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/store.hpp"

namespace ok {

// Ties each routine name to its coroutine, since startRoutine and stopRoutine work by name. A new
// routine needs an entry here before anything starts it.
void Player_AI::awake() {
    defineRoutine(Player_AIRoutines::kickFunc, &Player_AI::kickFunc);
    defineRoutine(Player_AIRoutines::kickFunc_, &Player_AI::kickFunc_);
    defineRoutine(Player_AIRoutines::firstkickFunc, &Player_AI::firstkickFunc);
    defineRoutine(Player_AIRoutines::firstkickFunc_, &Player_AI::firstkickFunc_);
    defineRoutine(Player_AIRoutines::startDelay, &Player_AI::startDelay);
    defineRoutine(Player_AIRoutines::startDelay_, &Player_AI::startDelay_);
    defineRoutine(Player_AIRoutines::canKick2Changer, &Player_AI::canKick2Changer);
    defineRoutine(Player_AIRoutines::canKick2Changer_, &Player_AI::canKick2Changer_);
    defineRoutine(Player_AIRoutines::defence_FirstRedAttackNum, &Player_AI::defence_FirstRedAttackNum);
    defineRoutine(Player_AIRoutines::defence_FirstRedAttackNum_, &Player_AI::defence_FirstRedAttackNum_);
    defineRoutine(Player_AIRoutines::AI_TurnNormalMode, &Player_AI::AI_TurnNormalMode);
    defineRoutine(Player_AIRoutines::AI_TurnNormalMode_, &Player_AI::AI_TurnNormalMode_);
}

// A failed lookup is tolerated: without m, update does nothing, and without either forward,
// forwardsClose stays false and the cycles run on their timers alone.
void Player_AI::start() {
    p1 = find("BluePlayer2");
    p3 = find("RedPlayer2");
    m = findComponent<Match>("MainObj");
}

void Player_AI::update() {
    if (!m) return;
    cpuFlag = m->cpuMode;
    // Leaving the computer mode stops new cycles from starting here, but one already waiting still
    // runs on to its release.
    if (!cpuFlag) return;
    redSideStep();
    if (m->_cpuvscpumode) blueSideStep();
}

// The forwards count as close by height and depth alone: the pitch axis z is ignored.
bool Player_AI::forwardsClose() const {
    if (!p1 || !p3) return false;
    const Vec3 a = p1->transform().position();
    const Vec3 b = p3->transform().position();
    // Offsets of 0.6 and 0.8 give 1.0, which is close however far apart the two are in z; 1.2 and
    // 1.6 give 2.0, which is not.
    return std::hypot(a.x - b.x, a.y - b.y) < kCloseDistance;
}

// Closeness cuts the running cycle short and presses again at once. canKick2 limits this to one
// restart per 0.4 to 1 s; otherwise forwards staying close would restart the cycle every frame and
// its release would never be reached.
void Player_AI::redSideStep() {
    if (startWaitFlag) return;
    if (forwardsClose() && canKick2) {
        startRoutine(Player_AIRoutines::canKick2Changer);
        canKick2 = false;
        stopRoutine(Player_AIRoutines::kickFunc);
        // The stopped cycle never reaches the line that raises canKick, so it is raised here.
        canKick = true;
        startRoutine(Player_AIRoutines::kickFunc);
    } else if (canKick) {
        startRoutine(Player_AIRoutines::kickFunc);
    }
}

// The same steps as redSideStep on the twin flags, so each rhythm keeps its own random timing.
void Player_AI::blueSideStep() {
    if (startWaitFlag_) return;
    if (forwardsClose() && canKick2_) {
        log::debug("yakin");
        startRoutine(Player_AIRoutines::canKick2Changer_);
        canKick2_ = false;
        stopRoutine(Player_AIRoutines::kickFunc_);
        canKick_ = true;
        startRoutine(Player_AIRoutines::kickFunc_);
    } else if (canKick_) {
        startRoutine(Player_AIRoutines::kickFunc_);
    }
}

Routine Player_AI::canKick2Changer() {
    co_await wait(random().range(0.4f, 1.f));
    canKick2 = true;
}

Routine Player_AI::canKick2Changer_() {
    co_await wait(random().range(0.4f, 1.f));
    canKick2_ = true;
}

// ---- Which forward, and pressing it ----

Player_AI::Side Player_AI::mappedSide() const {
    // Local play maps to red. Online, a side is chosen only once the connection is verified and
    // currentSide is 0 or 1; otherwise the result is None, which press and release ignore.
    const int online = store().getInt("isMultiplayer_");
    if (online == 0) return Side::Red;
    if (online == 1 && store().getString("netStatus_") == "NetVerified") {
        switch (store().getInt("currentSide")) {
        case 0:
            return Side::Blue;
        case 1:
            return Side::Red;
        default:
            break;
        }
    }
    return Side::None;
}

Player_AI::Side Player_AI::twinSide() const {
    if (twinRhythmPressesBlue && m && m->_cpuvscpumode && store().getInt("isMultiplayer_") == 0)
        return Side::Blue;
    return mappedSide();
}

// A computer press goes through the two-player one-button handlers, and so through their gate.
const KickButton& Player_AI::buttonOf(Side side) {
    // None would fall through to the blue button here, so callers must rule it out first, as press
    // and release do.
    return side == Side::Red ? PlayerButtonControlsOps::twoplayersRed_onebuttonmode
                             : PlayerButtonControlsOps::twoplayersBlue_onebuttonmode;
}

void Player_AI::press(Side side) {
    if (side != Side::None) engine().operations().call(buttonOf(side).hold);
}

void Player_AI::release(Side side) {
    if (side != Side::None) engine().operations().call(buttonOf(side).release);
}

// In local play a cycle presses only in an ordinary or cup match and not just after a goal.
bool Player_AI::localPressAllowed() const {
    const int tournament = store().getInt("isThisTournamentMatch");
    return (tournament == 0 || tournament == 1) && canJumpNow_ExternalFactor;
}

void Player_AI::pressIfAllowed(Side side) {
    // The match-type and after-goal checks bind local play only; online presses skip them.
    if (store().getInt("isMultiplayer_") == 0 && !localPressAllowed()) return;
    press(side);
}

// ---- Press cycles ----

Routine Player_AI::kickFunc() {
    return pressCycle(canKick, mappedSide());
}
Routine Player_AI::kickFunc_() {
    return pressCycle(canKick_, twinSide());
}

// canKickFlag is a reference kept across the waits, so it must be a member such as canKick, not a
// caller's local. side is fixed when the cycle starts, so press and release reach the same button
// even if the stored mode changes meanwhile. One full cycle takes 1.1 to 2.9 s.
Routine Player_AI::pressCycle(bool& canKickFlag, Side side) {
    canKickFlag = false;
    pressIfAllowed(side);
    co_await wait(random().range(0.1f, 0.4f));
    // Sent even when pressIfAllowed held the press back.
    release(side);
    if (m && m->macBittimi) {
        // Both buttons are let go here, whichever side this cycle pressed.
        releaseRed();
        releaseBlue();
    }
    co_await wait(random().range(1.f, 2.5f));
    canKickFlag = true;
}

Routine Player_AI::firstkickFunc() {
    return singlePress(mappedSide());
}
Routine Player_AI::firstkickFunc_() {
    return singlePress(twinSide());
}

// Unlike pressCycle, this skips localPressAllowed and leaves the canKick flags alone.
Routine Player_AI::singlePress(Side side) {
    press(side);
    co_await wait(random().range(0.1f, 0.4f));
    release(side);
}

// ---- Kick-off ----

void Player_AI::resetVariables() {
    namespace R = Player_AIRoutines;
    // Stopping these first keeps a leftover delay from clearing a wait flag that is raised below.
    // One of them may have been stopped between its press and release, hence the releases that
    // follow.
    for (RoutineName name :
         {R::startDelay, R::defence_FirstRedAttackNum, R::AI_TurnNormalMode, R::firstkickFunc, R::startDelay_,
          R::defence_FirstRedAttackNum_, R::AI_TurnNormalMode_, R::firstkickFunc_})
        stopRoutine(name);
    releaseBlue();
    releaseBlue();
    releaseRed();
    releaseRed();
    canKick2_ = startWaitFlag_ = canKick = canKick2 = startWaitFlag = canKick_ = true;
}

Routine Player_AI::startDelay(float) {
    co_await endOfFrame();
    stopRoutine(Player_AIRoutines::kickFunc);
    if (!m || !m->cpuMode) co_return; // the kick-off wait never clears
    // With sira_Red set and currentSide other than 1, the scripted presses take about 3.7 s and
    // redSideStep resumes 2.5 s later, at about 6.2 s. In the other branch it resumes at 3 + 2.5 =
    // 5.5 s.
    if (m->sira_Red) {
        log::debug("first kick HERE 2");
        co_await wait(2.2);
        if (store().getInt("currentSide") != 1) {
            pressRed();
            co_await endOfFrame();
            releaseRed();
            co_await wait(0.5);
            pressRed(); // released by the single press below
            co_await wait(1);
        }
    } else {
        co_await wait(3);
        log::debug("first kick HERE 1");
    }
    // Read again because the mode may have changed during the waits.
    if (m->cpuMode) {
        startRoutine(Player_AIRoutines::firstkickFunc);
        co_await wait(2.5);
        startWaitFlag = false;
    }
}

Routine Player_AI::startDelay_(float) {
    stopRoutine(Player_AIRoutines::kickFunc_);
    if (!m) co_return;
    if (!m->sira_Red && m->_cpuvscpumode) {
        co_await wait(2.2);
        pressRed();
        co_await endOfFrame();
        releaseRed();
        co_await wait(0.5);
        pressRed();
        co_await wait(1);
        releaseRed();
    }
    if (m->sira_Red && m->_cpuvscpumode) {
        co_await wait(2.2);
        pressBlue();
        co_await endOfFrame();
        releaseBlue();
        co_await wait(0.5);
        pressBlue();
        co_await wait(1);
        releaseBlue();
        co_await wait(3);
    }
    // Outside computer-against-computer play startWaitFlag_ stays up, which costs nothing because
    // update does not call blueSideStep then.
    if (m->cpuMode && m->_cpuvscpumode) {
        startRoutine(Player_AIRoutines::firstkickFunc_);
        co_await wait(1.5);
        startWaitFlag_ = false;
    }
}

// ---- First contact of the kicking-off side ----

void Player_AI::defence_FirstRedAttack() {
    log::debug("defence_FirstRedAttack");
    startRoutine(Player_AIRoutines::defence_FirstRedAttackNum);
}

void Player_AI::defence_FirstRedAttack_() {
    log::debug("defence_FirstRedAttack_");
    startRoutine(Player_AIRoutines::defence_FirstRedAttackNum_);
}

Routine Player_AI::defence_FirstRedAttackNum() {
    log::debug("defence_FirstRedAttackNum");
    // A short reaction delay after the first touch. The rest runs as its own named routine, so
    // resetVariables can stop either stage.
    co_await wait(random().range(0.32f, 0.42f));
    startRoutine(Player_AIRoutines::AI_TurnNormalMode);
}

Routine Player_AI::defence_FirstRedAttackNum_() {
    log::debug("defence_FirstRedAttackNum_");
    co_await wait(random().range(0.32f, 0.42f));
    startRoutine(Player_AIRoutines::AI_TurnNormalMode_);
}

// Makes one press at once and lets the regular cycles in 2.5 s later, so counting the reaction
// delay they can resume about 2.8 to 2.9 s after the touch.
Routine Player_AI::AI_TurnNormalMode() {
    if (!m || !m->cpuMode) co_return;
    startRoutine(Player_AIRoutines::firstkickFunc);
    co_await wait(2.5);
    startWaitFlag = false;
}

Routine Player_AI::AI_TurnNormalMode_() {
    if (!m || !m->cpuMode || !m->_cpuvscpumode) co_return;
    startRoutine(Player_AIRoutines::firstkickFunc_);
    co_await wait(2.5);
    startWaitFlag_ = false;
}

} // namespace ok
