/*
 * Spawns pickups on a self-restarting timer and runs the timed effects they start. A collected
 * pickup goes through collect, which finds its effect and the team it falls on, then startEffect,
 * which clears the family's running effect, records the new one in running_ and starts its
 * routine. The routine changes the players, goal or ball, waits, and calls endEffect to put the
 * normal values back. The cancel operations cut this short from outside, for both teams at once.
 * Since a stopped routine does not reach its own endEffect, whoever stops one must also restore
 * what it changed.
 */
#include "powerups/powerUps_.hpp"

#include <algorithm>
#include <utility>

#include "platform/log.hpp"
#include "platform/random.hpp"
#include "players/players.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {

// ---- The effects' own values ----
constexpr Vec3 kHeadBig{2.5f, 2.5f, 2.5f};
constexpr Vec3 kHeadSmall{0.5f, 0.5f, 0.5f};
constexpr Vec3 kHeadNormal{1, 1, 1};
// Jump factors: the normal ones are the players' own scene values, which a jump effect puts back.
constexpr float kForwardJump = 7600, kKeeperJump = 8800;
// Raised jumps are fixed values while the weak jump is a factor on the current one: a forward goes
// from 7600 to 8800 when raised and to 3800 when halved.
constexpr float kForwardJumpHigh = 8800, kKeeperJumpHigh = 11500;
constexpr float kJumpLowFactor = 0.5f;
// A goal keeps its width and depth; its height and centre change together, so its foot stays on the
// ground (centre / height is about 0.636 in all three sizes).
constexpr float kGoalWidth = 4.34f;
constexpr float kGoalHeight = 5, kGoalY = 3.18f;
constexpr float kGoalHeightBig = 6.812943f, kGoalYBig = 4.35f;
constexpr float kGoalHeightSmall = 2.881067f, kGoalYSmall = 1.83f;
// One goal's fixed placing. Effects change height and y alone, so depth and z are written back
// unchanged with each new size.
struct GoalEnd {
    const char* name;
    float depth; // its z scale: the red goal's is mirrored
    float z;
};
constexpr GoalEnd kRedGoal{"Kale_Red", -4.705307f, 10.39f};
constexpr GoalEnd kBlueGoal{"Kale_Blue", 4.705307f, -10.5f};
// Durations, game seconds.
constexpr float kBallBigSeconds = 10, kBallSmallSeconds = 5;
constexpr float kHeadSeconds = 10;
constexpr float kJumpSeconds = 7.5f;
constexpr float kFreezeSeconds = 3;
constexpr float kGoalBigSeconds = 5, kGoalSmallSeconds = 7.5f;

// The values must stay 0 and 1: collect finds the other team as 1 - collector.
constexpr int kRed = 0, kBlue = 1;
constexpr Vec3 kPickupTurn{0, 0, 90};
// Where a pickup shown on demand appears: over the centre spot, well above the ball dropped in there.
constexpr float kShownPickupHeight = 4.5f;

// Anything but kBlue gives the red goal, so a team of -1 must not get here.
const GoalEnd& goalOf(int team) {
    return team == kBlue ? kBlueGoal : kRedGoal;
}

const char* playerName(int team, bool keeper) {
    if (team == kBlue) return keeper ? "BluePlayer1" : "BluePlayer2";
    return keeper ? "RedPlayer1" : "RedPlayer2";
}

// Green pickups help the team that collects them and red ones hurt it; yellow ones change the ball.
struct TeamEffect {
    std::string_view pickup;
    void (powerUps_::*start)(int team);
    bool forCollector; // false: for the other team
};
// The flag settles who is hit, seen from the collector. If blue (1) takes the green freeze, the
// flag is false and the effect starts for 1 - 1 = 0, red; the red freeze has true and stops blue
// itself. Pickups missing from this table and from the yellow branch of collect are refused there.
const TeamEffect kTeamEffects[] = {
    {PowerUpKinds::GREENpowerupPlayerJumpIncrease, &powerUps_::PlayerJumpIncrease, true},
    {PowerUpKinds::GREENpowerupPlayerOppFreeze, &powerUps_::PlayerFreeze, false},
    {PowerUpKinds::GREENpowerupBasketOwnDecrease, &powerUps_::PlayerBasketDecrease, true},
    {PowerUpKinds::GREENpowerupBasketOppIncrease, &powerUps_::PlayerBasketIncrease, false},
    {PowerUpKinds::GREENpowerupHeadOwnIncrease, &powerUps_::PlayerHeadIncrease, true},
    {PowerUpKinds::GREENpowerupHeadOppDecrease, &powerUps_::PlayerHeadDecrease, false},
    {PowerUpKinds::REDpowerupPlayerJumpDecrease, &powerUps_::PlayerJumpDecrease, true},
    {PowerUpKinds::REDpowerupPlayerOwnFreeze, &powerUps_::PlayerFreeze, true},
    {PowerUpKinds::REDpowerupBasketOppDecrease, &powerUps_::PlayerBasketDecrease, false},
    {PowerUpKinds::REDpowerupBasketOwnIncrease, &powerUps_::PlayerBasketIncrease, true},
    // Named for the other team, but it grows the collecting team's heads, as the green one does.
    {PowerUpKinds::REDpowerupHeadOppIncrease, &powerUps_::PlayerHeadIncrease, true},
    {PowerUpKinds::REDpowerupHeadOwnDecrease, &powerUps_::PlayerHeadDecrease, true},
};

// Red is the fallback for whatever has neither prefix, so the caller checks first that the kind is
// a known one.
const char* colourOf(std::string_view kind) {
    if (kind.starts_with("YELLOW")) return "yellow";
    if (kind.starts_with("GREEN")) return "green";
    return "red";
}

using Op = void (powerUps_::*)();
using TeamOp = void (powerUps_::*)(int);
constexpr std::pair<OperationName, Op> kOperations[] = {
    {powerUps_Ops::startpowerUpSpawn, &powerUps_::startpowerUpSpawn},
    {powerUps_Ops::stoppowerUpSpawn, &powerUps_::stoppowerUpSpawn},
    {powerUps_Ops::deleteCurrentPowerUps, &powerUps_::deleteCurrentPowerUps},
    {powerUps_Ops::fullReset, &powerUps_::fullReset},
    {powerUps_Ops::ballBig, &powerUps_::ballBig},
    {powerUps_Ops::ballSmall, &powerUps_::ballSmall},
    {powerUps_Ops::cancelHeadMeasures, &powerUps_::cancelHeadMeasures},
    {powerUps_Ops::cancelBasketMeasures, &powerUps_::cancelBasketMeasures},
    {powerUps_Ops::cancelPlayerJumpEffect, &powerUps_::cancelPlayerJumpEffect},
    {powerUps_Ops::cancelPlayerFreeze, &powerUps_::cancelPlayerFreeze},
    {powerUps_Ops::cancelBallMeasures, &powerUps_::cancelBallMeasures},
};
// Kept apart from the table above because these take the team as an argument and so have another
// function type.
constexpr std::pair<OperationName, TeamOp> kTeamOperations[] = {
    {powerUps_Ops::PlayerHeadIncrease, &powerUps_::PlayerHeadIncrease},
    {powerUps_Ops::PlayerHeadDecrease, &powerUps_::PlayerHeadDecrease},
    {powerUps_Ops::PlayerJumpIncrease, &powerUps_::PlayerJumpIncrease},
    {powerUps_Ops::PlayerJumpDecrease, &powerUps_::PlayerJumpDecrease},
    {powerUps_Ops::PlayerFreeze, &powerUps_::PlayerFreeze},
    {powerUps_Ops::PlayerBasketIncrease, &powerUps_::PlayerBasketIncrease},
    {powerUps_Ops::PlayerBasketDecrease, &powerUps_::PlayerBasketDecrease},
};

// Both routines of each family (the freeze family has one).
constexpr std::array<std::array<RoutineName, 2>, 5> kFamilyRoutines = {{
    {powerUps_Routines::powerUp_BallBigger, powerUps_Routines::powerUp_BallSmaller},
    {powerUps_Routines::powerUp_PlayerHeadIncrease, powerUps_Routines::powerUp_PlayerHeadDecrease},
    {powerUps_Routines::powerUp_PlayerJumpIncrease, powerUps_Routines::powerUp_PlayerJumpDecrease},
    {powerUps_Routines::powerUp_BasketIncrease, powerUps_Routines::powerUp_BasketDecrease},
    {powerUps_Routines::powerUp_PlayerFreeze, powerUps_Routines::powerUp_PlayerFreeze},
}};

} // namespace

void powerUps_::awake() {
    for (auto [name, fn] : kOperations)
        defineOperation(name, fn);
    for (auto [name, fn] : kTeamOperations)
        defineOperation(name, fn);
    // Effects and the spawn cycle are started and stopped by these names, so a new routine needs a
    // line here as well as its place in kFamilyRoutines.
    defineRoutine(powerUps_Routines::powerUpGenerator, &powerUps_::powerUpGenerator);
    defineRoutine(powerUps_Routines::powerUp_BallBigger, &powerUps_::powerUp_BallBigger);
    defineRoutine(powerUps_Routines::powerUp_BallSmaller, &powerUps_::powerUp_BallSmaller);
    defineRoutine(powerUps_Routines::powerUp_PlayerHeadIncrease, &powerUps_::powerUp_PlayerHeadIncrease);
    defineRoutine(powerUps_Routines::powerUp_PlayerHeadDecrease, &powerUps_::powerUp_PlayerHeadDecrease);
    defineRoutine(powerUps_Routines::powerUp_PlayerJumpIncrease, &powerUps_::powerUp_PlayerJumpIncrease);
    defineRoutine(powerUps_Routines::powerUp_PlayerJumpDecrease, &powerUps_::powerUp_PlayerJumpDecrease);
    defineRoutine(powerUps_Routines::powerUp_PlayerFreeze, &powerUps_::powerUp_PlayerFreeze);
    defineRoutine(powerUps_Routines::powerUp_BasketIncrease, &powerUps_::powerUp_BasketIncrease);
    defineRoutine(powerUps_Routines::powerUp_BasketDecrease, &powerUps_::powerUp_BasketDecrease);
}

// ---- The spawn cycle ----

void powerUps_::startpowerUpSpawn() {
    if (highWalls) highWalls->setActive(true);
    startRoutine(powerUps_Routines::powerUpGenerator);
}

// Ends the cycle and clears the pitch, but leaves a running effect to its own timer; fullReset is
// what ends effects. Setting the last kinds to -1 lets the next cycle open with whichever kind it
// draws.
void powerUps_::stoppowerUpSpawn() {
    if (highWalls) highWalls->setActive(false);
    stopRoutine(powerUps_Routines::powerUpGenerator);
    deleteCurrentPowerUps();
    randYellowLast = randRedLast = randGreenLast = -1;
}

void powerUps_::deleteCurrentPowerUps() {
    // A pickup may already be gone, in which case its handle gives null and there is nothing to
    // destroy.
    for (const ObjectHandle& pickup : currentPowerUpList)
        if (GameObject* o = pickup.get()) scene().destroy(*o);
    currentPowerUpList.clear();
}

Routine powerUps_::powerUpGenerator() {
    // The wait comes first, so a fresh cycle starts with an empty spell of 4 to 12 s by default,
    // not with a pickup.
    co_await wait(random().range(spawnWaitMin, spawnWaitMax));
    Random& rng = random();
    const float y = rng.range(spawnHeight.x, spawnHeight.y);
    const float z = rng.range(spawnLength.x, spawnLength.y);
    SpawnLocation = {spawnX, y, z};
    makePickup(drawPickup());
    // One run makes one pickup and then starts the next run under the same name, which is how
    // stoppowerUpSpawn can still stop the cycle.
    startRoutine(powerUps_Routines::powerUpGenerator);
}

// A colour's kind, never the one it drew last time (whether or not that colour was shown then).
int powerUps_::drawKind(int count, int& last) {
    int kind = random().range(0, count);
    // Redraws until the kind differs from the last one. This needs a count of at least 2: with a
    // single kind the loop could not end once last is set.
    while (last != -1 && kind == last)
        kind = random().range(0, count);
    last = kind;
    return kind;
}

std::string_view powerUps_::drawPickup() {
    // A kind is drawn for all three colours before the colour is chosen, so the last kinds of the
    // two colours not shown move on too.
    randYellow = drawKind(static_cast<int>(PowerUpKinds::yellow.size()), randYellowLast);
    randRed = drawKind(static_cast<int>(PowerUpKinds::red.size()), randRedLast);
    randGreen = drawKind(static_cast<int>(PowerUpKinds::green.size()), randGreenLast);
    // The colour is a separate draw from three, so how many kinds a colour has does not affect how
    // often it comes up.
    switch (random().range(0, 3)) {
    case 0:
        return PowerUpKinds::yellow[randYellow];
    case 1:
        return PowerUpKinds::red[randRed];
    default:
        return PowerUpKinds::green[randGreen];
    }
}

void powerUps_::makePickup(std::string_view kind) {
    const std::string name(kind);
    if (!scene().hasPrefab(name)) {
        log::debug("powerUps_: no pickup template " + name);
        return;
    }
    // Pickups do not expire: in a long match the oldest make room, so the pitch never fills up.
    dropGonePickups();
    // Gone pickups were dropped just before, so they do not push out ones still lying there. With
    // a limit of 4 and four present, the oldest goes and three remain, and the new one makes four
    // again. The empty check ends the loop if the limit is 0 or less; the new pickup is then still
    // made.
    while (!currentPowerUpList.empty() && static_cast<int>(currentPowerUpList.size()) >= maxPickupsOnPitch) {
        if (GameObject* oldest = currentPowerUpList.front().get()) scene().destroy(*oldest);
        currentPowerUpList.erase(currentPowerUpList.begin());
    }
    GameObject& pickup = scene().instantiate(name, SpawnLocation, Quat::euler(kPickupTurn));
    // The copy carries its kind as its name, the same text that collect compares with.
    pickup.setName(name);
    if (auto* fx = effectsOf(*this)) fx->playPopInst();
    pickup.setActive(true);
    currentPowerUpList.emplace_back(pickup);
}

void powerUps_::dropGonePickups() {
    // A handle that tests false stands for an object that no longer exists; the order of the rest
    // is kept, so the front is still the oldest.
    std::erase_if(currentPowerUpList, [](const ObjectHandle& h) { return !h; });
}

int powerUps_::pickupsOnPitch() {
    // Counting needs the clean-up first, since a pickup destroyed elsewhere leaves its handle in
    // the list.
    dropGonePickups();
    return static_cast<int>(currentPowerUpList.size());
}

bool powerUps_::showKindNow(std::string_view kind) {
    const auto kinds = PowerUpKinds::all;
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) return false;
    SpawnLocation = {spawnX, kShownPickupHeight, 0};
    makePickup(kind);
    // Blue is set as the collector so that a team effect has someone to act for: the green freeze
    // then freezes red. The value stays after the call. The effect starts even when the kind has
    // no template and no pickup could be made.
    lastHit = "blue";
    collect(colourOf(kind), std::string(kind));
    return true;
}

// ---- Collecting ----

bool powerUps_::collect(const std::string& colour, const std::string& name) {
    // Ball effects belong to no team, so they start without looking at lastHit.
    if (colour == "yellow") {
        if (name == PowerUpKinds::YELLOWpowerupballBiggerObj)
            ballBig();
        else if (name == PowerUpKinds::YELLOWpowerupballSmallerObj)
            ballSmall();
        else
            return false;
        return true;
    }
    if (colour != "green" && colour != "red") return false;
    for (const TeamEffect& e : kTeamEffects) {
        if (name != e.pickup) continue;
        // Before any player has touched the ball nobody collected it: the pickup is used up for nothing.
        const int collector = lastHit == "red" ? kRed : lastHit == "blue" ? kBlue : -1;
        // An unknown collector starts nothing, yet the return below still reports the pickup as
        // used up.
        if (collector >= 0) (this->*e.start)(e.forCollector ? collector : 1 - collector);
        return true;
    }
    return false;
}

// ---- Starting and ending effects ----

void powerUps_::ballBig() {
    // The -1 stands for no team and makes startEffect call the routine without an argument.
    startEffect(kBall, powerUps_Routines::powerUp_BallBigger, -1);
}
void powerUps_::ballSmall() {
    startEffect(kBall, powerUps_Routines::powerUp_BallSmaller, -1);
}
void powerUps_::PlayerHeadIncrease(int team) {
    startEffect(kHead, powerUps_Routines::powerUp_PlayerHeadIncrease, team);
}
void powerUps_::PlayerHeadDecrease(int team) {
    startEffect(kHead, powerUps_Routines::powerUp_PlayerHeadDecrease, team);
}
void powerUps_::PlayerJumpIncrease(int team) {
    startEffect(kJump, powerUps_Routines::powerUp_PlayerJumpIncrease, team);
}
void powerUps_::PlayerJumpDecrease(int team) {
    startEffect(kJump, powerUps_Routines::powerUp_PlayerJumpDecrease, team);
}
void powerUps_::PlayerFreeze(int team) {
    startEffect(kFreeze, powerUps_Routines::powerUp_PlayerFreeze, team);
}
// The team is the one whose own goal grows, which hurts it; that is why the green version in the
// table goes to the other team.
void powerUps_::PlayerBasketIncrease(int team) {
    startEffect(kGoal, powerUps_Routines::powerUp_BasketIncrease, team);
}
void powerUps_::PlayerBasketDecrease(int team) {
    startEffect(kGoal, powerUps_Routines::powerUp_BasketDecrease, team);
}

// The running effect of the family is cut short: what it changed is put back before the new one starts.
void powerUps_::startEffect(Family family, RoutineName routine, int team) {
    // The old routine is stopped first, or its wait would run out later and end the new effect
    // early. Restoring before the new start also keeps halved jumps from stacking: a second weak
    // jump takes a forward from 3800 back to 7600 and then to 3800, not to 1900.
    stopFamily(family);
    if (running_[family].on) restore(family, running_[family].team);
    // Recorded before the routine starts, because endEffect reads the team from here.
    running_[family] = {true, team};
    if (team < 0)
        startRoutine(routine);
    else
        startRoutine(routine, team);
}

// Called by a routine after its wait. The entry is cleared last, since restore needs its team.
void powerUps_::endEffect(Family family) {
    restore(family, running_[family].team);
    running_[family] = {};
}

void powerUps_::stopFamily(Family family) {
    // The table is indexed by the Family value, so its rows must keep the enum's order: ball,
    // head, jump, goal, freeze.
    for (RoutineName routine : kFamilyRoutines[family])
        stopRoutine(routine);
}

void powerUps_::restore(Family family, int team) {
    switch (family) {
    case kBall:
        setBall(BallnormalVector3);
        break;
    case kHead:
        setHeads(team, kHeadNormal);
        break;
    case kJump:
        setJumps(team, kForwardJump, kKeeperJump);
        // Both looks are hidden because the family does not record whether the jump was raised or
        // lowered.
        setLook(team, jumpUpLook, false);
        setLook(team, jumpDownLook, false);
        break;
    case kGoal:
        setGoal(team, kGoalHeight, kGoalY);
        break;
    case kFreeze:
        setFrozen(team, false);
        break;
    case kFamilyCount:
        break;
    }
}

// ---- Cancelling ----

void powerUps_::fullReset() {
    log::debug("fullReset");
    cancelHeadMeasures();
    cancelBasketMeasures();
    cancelPlayerJumpEffect();
    cancelPlayerFreeze();
    cancelBallMeasures();
}

// Resets both teams whatever running_ says, so it also works when no effect is on. The other
// cancels do the same for their own family.
void powerUps_::cancelHeadMeasures() {
    stopFamily(kHead);
    running_[kHead] = {};
    setHeads(kRed, kHeadNormal);
    setHeads(kBlue, kHeadNormal);
}

void powerUps_::cancelBasketMeasures() {
    stopFamily(kGoal);
    running_[kGoal] = {};
    // With the default resetTimer of 0.01 this is 0.005 s, so the goals are back at normal size
    // almost at once.
    const float seconds = resetTimer * 0.5f;
    size_t i = 0;
    for (const GoalEnd* end : {&kBlueGoal, &kRedGoal}) {
        GameObject* goal = find(end->name);
        if (!goal) continue;
        Tweens& tweens = scene().tweens();
        // Unscaled: a reset made while the game is paused still lands.
        goalResetTweens_[i++] =
            tweens.scale(goal->transform(), {kGoalWidth, kGoalHeight, end->depth}, seconds)
                .setUpdateUnscaled(true);
        goalResetTweens_[i++] =
            tweens.moveLocal(goal->transform(), {0, kGoalY, end->z}, seconds).setUpdateUnscaled(true);
    }
}

void powerUps_::cancelPlayerJumpEffect() {
    stopFamily(kJump);
    running_[kJump] = {};
    restore(kJump, kRed);
    restore(kJump, kBlue);
}

void powerUps_::cancelPlayerFreeze() {
    stopFamily(kFreeze);
    running_[kFreeze] = {};
    restore(kFreeze, kRed);
    restore(kFreeze, kBlue);
}

void powerUps_::cancelBallMeasures() {
    stopFamily(kBall);
    running_[kBall] = {};
    setBall(BallnormalVector3);
}

// ---- The effects ----

Routine powerUps_::powerUp_BallBigger() {
    // The effect routines share this shape: change, wait, endEffect. If one is stopped during the
    // wait, startEffect or a cancel does the restoring instead.
    setBall(BallbigVector3);
    co_await wait(kBallBigSeconds);
    endEffect(kBall);
}

Routine powerUps_::powerUp_BallSmaller() {
    setBall(BallsmallVector3);
    co_await wait(kBallSmallSeconds);
    endEffect(kBall);
}

Routine powerUps_::powerUp_PlayerHeadIncrease(int whichTeam) {
    setHeads(whichTeam, kHeadBig);
    co_await wait(kHeadSeconds);
    endEffect(kHead);
}

Routine powerUps_::powerUp_PlayerHeadDecrease(int whichTeam) {
    setHeads(whichTeam, kHeadSmall);
    co_await wait(kHeadSeconds);
    endEffect(kHead);
}

Routine powerUps_::powerUp_PlayerJumpIncrease(int whichTeam) {
    setJumps(whichTeam, kForwardJumpHigh, kKeeperJumpHigh);
    setLook(whichTeam, jumpUpLook, true);
    co_await wait(kJumpSeconds);
    endEffect(kJump);
}

Routine powerUps_::powerUp_PlayerJumpDecrease(int whichTeam) {
    // Halving works on the current factor, so it relies on startEffect having put the normal one
    // back first.
    halveJumps(whichTeam);
    setLook(whichTeam, jumpDownLook, true);
    co_await wait(kJumpSeconds);
    endEffect(kJump);
}

Routine powerUps_::powerUp_PlayerFreeze(int whichTeam) {
    setFrozen(whichTeam, true);
    co_await wait(kFreezeSeconds);
    endEffect(kFreeze);
}

Routine powerUps_::powerUp_BasketIncrease(int whichTeam) {
    setGoal(whichTeam, kGoalHeightBig, kGoalYBig);
    co_await wait(kGoalBigSeconds);
    endEffect(kGoal);
}

Routine powerUps_::powerUp_BasketDecrease(int whichTeam) {
    setGoal(whichTeam, kGoalHeightSmall, kGoalYSmall);
    co_await wait(kGoalSmallSeconds);
    endEffect(kGoal);
}

// ---- What the effects change (looked up by name each time: nothing is held across a wait) ----

Player* powerUps_::player(int team, bool keeper) const {
    // May give null when the player is not in the scene; the setters below test for it and skip
    // that player.
    return findComponent<Player>(playerName(team, keeper));
}

void powerUps_::setHeads(int team, Vec3 scale) {
    // Index 1 of the physics parts is the one scaled here as the head; a player whose list is
    // shorter or has a null there is left as is.
    for (bool keeper : {false, true})
        if (Player* p = player(team, keeper); p && p->physicsParts_.size() > 1 && p->physicsParts_[1])
            p->physicsParts_[1]->transform().setLocalScale(scale);
}

void powerUps_::setJumps(int team, float forward, float keeper) {
    if (Player* p = player(team, false)) p->ziplama_factor = forward;
    if (Player* p = player(team, true)) p->ziplama_factor = keeper;
}

void powerUps_::halveJumps(int team) {
    // Forward 7600 becomes 3800 and keeper 8800 becomes 4400.
    for (bool keeper : {false, true})
        if (Player* p = player(team, keeper)) p->ziplama_factor *= kJumpLowFactor;
}

void powerUps_::setFrozen(int team, bool frozen) {
    for (bool keeper : {false, true})
        if (Player* p = player(team, keeper)) frozen ? p->freezePlayer() : p->unfreezePlayer();
    // The look follows the same flag as the freeze, so unfreezing also hides it.
    setLook(team, frozenLook, frozen);
}

void powerUps_::setLook(int team, const std::string& look, bool shown) {
    for (bool keeper : {false, true})
        if (Player* p = player(team, keeper))
            if (Transform* t = p->transform().find(look)) t->gameObject().setActive(shown);
}

void powerUps_::setGoal(int team, float height, float y) {
    // A cancel's tweens may still be running; left alive, they would go on pulling the goal to its
    // normal size over the one set here.
    for (Tween& t : goalResetTweens_)
        t.kill();
    const GoalEnd& end = goalOf(team);
    GameObject* goal = find(end.name);
    if (!goal) return;
    goal->transform().setLocalScale({kGoalWidth, height, end.depth});
    goal->transform().setPosition({0, y, end.z});
}

void powerUps_::setBall(Vec3 scale) {
    // The component sits on the ball, so its own transform is the one to scale.
    transform().setLocalScale(scale);
}

} // namespace ok
