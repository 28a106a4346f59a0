#pragma once
// The power-up spawner on "SoccerBall": while its cycle runs it puts one pickup on the pitch every 4 to
// 12 s, and it runs the effects a collected pickup starts: ball bigger or smaller, a team's heads
// bigger or smaller, its jumps stronger or weaker, its goal bigger or smaller, or the team frozen.
//
// Effects come in families (ball, head, jump, goal, freeze) and only one effect of a family runs at a
// time. A new effect of a family first puts back what the running one changed, whichever team it was
// on, so no team is left big-headed or frozen by an effect that was cut short.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"
#include "powerups/powerups.hpp"

namespace ok {

class Player;

class powerUps_ : public PowerUps {
  public:
    // ---- Scene values ----
    Vec3 BallbigVector3{0.7f, 0.7f, 0.7f};
    Vec3 BallsmallVector3{0.3f, 0.3f, 0.3f};
    Vec3 BallnormalVector3{0.46f, 0.46f, 0.46f};
    float resetTimer = 0.01f; // the goals' cancel tween lasts half of it
    float spawnWaitMin = 4, spawnWaitMax = 12;
    float spawnX = 0.2f;
    Vec2 spawnHeight{1, 7};
    Vec2 spawnLength{-7, 7};
    // At most this many pickups lie on the pitch: a new one takes the place of the oldest.
    int maxPickupsOnPitch = 4;
    // Children of each player's root shown while an effect marks the player (frozen, jumping higher or
    // lower); a player without them shows nothing more.
    std::string frozenLook = "FrozenLook";
    std::string jumpUpLook = "JumpUpLook";
    std::string jumpDownLook = "JumpDownLook";
    // Walls that keep in a ball the effects lift higher than play otherwise does: on while the cycle runs.
    GameObject* highWalls = nullptr;

    // ---- State ----
    Vec3 SpawnLocation;
    int randYellow = 0, randRed = 0, randGreen = 0;
    int randYellowLast = -1, randRedLast = -1, randGreenLast = -1;
    std::vector<ObjectHandle> currentPowerUpList; // the pickups made and not yet found gone

    // ---- Operations ----
    void startpowerUpSpawn() override;
    void stoppowerUpSpawn() override;
    void deleteCurrentPowerUps() override;
    void fullReset() override;
    bool showKindNow(std::string_view kind) override;
    void ballBig();
    void ballSmall();
    void PlayerHeadIncrease(int team);
    void PlayerHeadDecrease(int team);
    void PlayerJumpIncrease(int team);
    void PlayerJumpDecrease(int team);
    void PlayerFreeze(int team);
    void PlayerBasketIncrease(int team);
    void PlayerBasketDecrease(int team);
    void cancelHeadMeasures();
    void cancelBasketMeasures();
    void cancelPlayerJumpEffect();
    void cancelPlayerFreeze();
    void cancelBallMeasures();

    // Starts the effect of a collected pickup by its name, for the team `lastHit` names (or the other
    // one). Returns whether the pickup is used up: unknown names stay on the pitch.
    bool collect(const std::string& colour, const std::string& name);
    // Pickups still on the pitch.
    int pickupsOnPitch();

    // ---- Routines ----
    Routine powerUpGenerator();
    Routine powerUp_BallBigger();
    Routine powerUp_BallSmaller();
    Routine powerUp_PlayerHeadIncrease(int whichTeam);
    Routine powerUp_PlayerHeadDecrease(int whichTeam);
    Routine powerUp_PlayerJumpIncrease(int whichTeam);
    Routine powerUp_PlayerJumpDecrease(int whichTeam);
    Routine powerUp_PlayerFreeze(int whichTeam);
    Routine powerUp_BasketIncrease(int whichTeam);
    Routine powerUp_BasketDecrease(int whichTeam);

    void awake() override;

  private:
    enum Family { kBall, kHead, kJump, kGoal, kFreeze, kFamilyCount };
    // The effect of a family that is running, and for which team (-1: the ball's, no team).
    struct Running {
        bool on = false;
        int team = -1;
    };

    void startEffect(Family family, RoutineName routine, int team);
    void endEffect(Family family);
    void stopFamily(Family family);
    void restore(Family family, int team);
    void makePickup(std::string_view kind);
    void dropGonePickups();
    int drawKind(int count, int& last);
    std::string_view drawPickup();

    // The values the effects change, for one team (1 blue, 0 red), forward first, then keeper.
    Player* player(int team, bool keeper) const;
    void setHeads(int team, Vec3 scale);
    void setJumps(int team, float forward, float keeper);
    void halveJumps(int team);
    void setFrozen(int team, bool frozen);
    void setLook(int team, const std::string& look, bool shown);
    void setGoal(int team, float height, float y);
    void setBall(Vec3 scale);

    std::array<Running, kFamilyCount> running_{};
    std::array<Tween, 4> goalResetTweens_;
};

} // namespace ok
