#include "players/Player_AI.hpp"

#include <cmath>

#include "match/MainScript.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/store.hpp"
#include "players/PlayerButtonControls.hpp"

namespace ok {

void Player_AI::awake() {
    defineRoutine("kickFunc", &Player_AI::kickFunc);
    defineRoutine("kickFunc_", &Player_AI::kickFunc_);
    defineRoutine("firstkickFunc", &Player_AI::firstkickFunc);
    defineRoutine("firstkickFunc_", &Player_AI::firstkickFunc_);
    defineRoutine("startDelay", &Player_AI::startDelay);
    defineRoutine("startDelay_", &Player_AI::startDelay_);
    defineRoutine("canKick2Changer", &Player_AI::canKick2Changer);
    defineRoutine("canKick2Changer_", &Player_AI::canKick2Changer_);
    defineRoutine("defence_FirstRedAttackNum", &Player_AI::defence_FirstRedAttackNum);
    defineRoutine("defence_FirstRedAttackNum_", &Player_AI::defence_FirstRedAttackNum_);
    defineRoutine("AI_TurnNormalMode", &Player_AI::AI_TurnNormalMode);
    defineRoutine("AI_TurnNormalMode_", &Player_AI::AI_TurnNormalMode_);
}

void Player_AI::start() {
    p1 = find("BluePlayer2");
    p3 = find("RedPlayer2");
    m = findComponent<MainScript>("MainObj");
}

void Player_AI::update() {
    if (!m) return;
    cpuFlag = m->cpuMode;
    if (!cpuFlag) return;
    redSideStep();
    if (m->_cpuvscpumode) blueSideStep();
}

// The forwards count as close by height and depth alone: the pitch axis z is ignored.
bool Player_AI::forwardsClose() const {
    if (!p1 || !p3) return false;
    const Vec3 a = p1->transform().position();
    const Vec3 b = p3->transform().position();
    return std::hypot(a.x - b.x, a.y - b.y) < kCloseDistance;
}

void Player_AI::redSideStep() {
    if (startWaitFlag) return;
    if (forwardsClose() && canKick2) {
        startRoutine("canKick2Changer");
        canKick2 = false;
        stopRoutine("kickFunc");
        canKick = true;
        startRoutine("kickFunc");
    } else if (canKick) {
        startRoutine("kickFunc");
    }
}

void Player_AI::blueSideStep() {
    if (startWaitFlag_) return;
    if (forwardsClose() && canKick2_) {
        log::debug("yakin");
        startRoutine("canKick2Changer_");
        canKick2_ = false;
        stopRoutine("kickFunc_");
        canKick_ = true;
        startRoutine("kickFunc_");
    } else if (canKick_) {
        startRoutine("kickFunc_");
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

void Player_AI::press(Side side) {
    auto* controls = findComponent<PlayerButtonControls>("ControlButtonsPanel");
    if (!controls) return;
    if (side == Side::Red) controls->twoplayersRed_onebuttonmodeKickHold();
    if (side == Side::Blue) controls->twoplayersBlue_onebuttonmodeKickHold();
}

void Player_AI::release(Side side) {
    auto* controls = findComponent<PlayerButtonControls>("ControlButtonsPanel");
    if (!controls) return;
    if (side == Side::Red) controls->twoplayersRed_onebuttonmodeKickRelease();
    if (side == Side::Blue) controls->twoplayersBlue_onebuttonmodeKickRelease();
}

// In local play a cycle presses only in an ordinary or cup match and not just after a goal.
bool Player_AI::localPressAllowed() const {
    const int tournament = store().getInt("isThisTournamentMatch");
    return (tournament == 0 || tournament == 1) && canJumpNow_ExternalFactor;
}

void Player_AI::pressIfAllowed(Side side) {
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

Routine Player_AI::pressCycle(bool& canKickFlag, Side side) {
    canKickFlag = false;
    pressIfAllowed(side);
    co_await wait(random().range(0.1f, 0.4f));
    release(side);
    if (m && m->macBittimi) {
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

Routine Player_AI::singlePress(Side side) {
    press(side);
    co_await wait(random().range(0.1f, 0.4f));
    release(side);
}

// ---- Kick-off ----

void Player_AI::resetVariables() {
    for (const char* name :
         {"startDelay", "defence_FirstRedAttackNum", "AI_TurnNormalMode", "firstkickFunc", "startDelay_",
          "defence_FirstRedAttackNum_", "AI_TurnNormalMode_", "firstkickFunc_"})
        stopRoutine(name);
    releaseBlue();
    releaseBlue();
    releaseRed();
    releaseRed();
    canKick2_ = startWaitFlag_ = canKick = canKick2 = startWaitFlag = canKick_ = true;
}

Routine Player_AI::startDelay(float) {
    co_await endOfFrame();
    stopRoutine("kickFunc");
    if (!m || !m->cpuMode) co_return; // the kick-off wait never clears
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
    if (m->cpuMode) {
        startRoutine("firstkickFunc");
        co_await wait(2.5);
        startWaitFlag = false;
    }
}

Routine Player_AI::startDelay_(float) {
    stopRoutine("kickFunc_");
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
    if (m->cpuMode && m->_cpuvscpumode) {
        startRoutine("firstkickFunc_");
        co_await wait(1.5);
        startWaitFlag_ = false;
    }
}

// ---- First contact of the kicking-off side ----

void Player_AI::defence_FirstRedAttack() {
    log::debug("defence_FirstRedAttack");
    startRoutine("defence_FirstRedAttackNum");
}

void Player_AI::defence_FirstRedAttack_() {
    log::debug("defence_FirstRedAttack_");
    startRoutine("defence_FirstRedAttackNum_");
}

Routine Player_AI::defence_FirstRedAttackNum() {
    log::debug("defence_FirstRedAttackNum");
    co_await wait(random().range(0.32f, 0.42f));
    startRoutine("AI_TurnNormalMode");
}

Routine Player_AI::defence_FirstRedAttackNum_() {
    log::debug("defence_FirstRedAttackNum_");
    co_await wait(random().range(0.32f, 0.42f));
    startRoutine("AI_TurnNormalMode_");
}

Routine Player_AI::AI_TurnNormalMode() {
    if (!m || !m->cpuMode) co_return;
    startRoutine("firstkickFunc");
    co_await wait(2.5);
    startWaitFlag = false;
}

Routine Player_AI::AI_TurnNormalMode_() {
    if (!m || !m->cpuMode || !m->_cpuvscpumode) co_return;
    startRoutine("firstkickFunc_");
    co_await wait(2.5);
    startWaitFlag_ = false;
}

} // namespace ok
