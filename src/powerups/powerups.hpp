#pragma once
// What the rest of the game sees of the power-ups on "SoccerBall": the team that touched the ball last
// (the ball rules write it), the spawn cycle and the reset of every effect (the match controller starts
// and stops them with the match), and the pickups the ball collects (observers: the headless report).
// The full components are for their own folder and the scene builders.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/names.hpp"
#include "platform/scene.hpp"

namespace ok {

// The fourteen pickups. A pickup's object name is its kind; the colour class starts the name.
namespace PowerUpKinds {
inline constexpr std::string_view YELLOWpowerupballBiggerObj{"YELLOWpowerupballBiggerObj"};
inline constexpr std::string_view YELLOWpowerupballSmallerObj{"YELLOWpowerupballSmallerObj"};
inline constexpr std::string_view REDpowerupPlayerJumpDecrease{"REDpowerupPlayerJumpDecrease"};
inline constexpr std::string_view REDpowerupPlayerOwnFreeze{"REDpowerupPlayerOwnFreeze"};
inline constexpr std::string_view REDpowerupBasketOppDecrease{"REDpowerupBasketOppDecrease"};
inline constexpr std::string_view REDpowerupBasketOwnIncrease{"REDpowerupBasketOwnIncrease"};
inline constexpr std::string_view REDpowerupHeadOppIncrease{"REDpowerupHeadOppIncrease"};
inline constexpr std::string_view REDpowerupHeadOwnDecrease{"REDpowerupHeadOwnDecrease"};
inline constexpr std::string_view GREENpowerupPlayerJumpIncrease{"GREENpowerupPlayerJumpIncrease"};
inline constexpr std::string_view GREENpowerupPlayerOppFreeze{"GREENpowerupPlayerOppFreeze"};
inline constexpr std::string_view GREENpowerupBasketOwnDecrease{"GREENpowerupBasketOwnDecrease"};
inline constexpr std::string_view GREENpowerupBasketOppIncrease{"GREENpowerupBasketOppIncrease"};
inline constexpr std::string_view GREENpowerupHeadOwnIncrease{"GREENpowerupHeadOwnIncrease"};
inline constexpr std::string_view GREENpowerupHeadOppDecrease{"GREENpowerupHeadOppDecrease"};

// By colour and kind number, as the spawn cycle draws them.
inline constexpr std::array<std::string_view, 2> yellow{YELLOWpowerupballBiggerObj,
                                                        YELLOWpowerupballSmallerObj};
inline constexpr std::array<std::string_view, 6> red{
    REDpowerupPlayerJumpDecrease, REDpowerupPlayerOwnFreeze, REDpowerupBasketOppDecrease,
    REDpowerupBasketOwnIncrease,  REDpowerupHeadOppIncrease, REDpowerupHeadOwnDecrease};
inline constexpr std::array<std::string_view, 6> green{
    GREENpowerupPlayerJumpIncrease, GREENpowerupPlayerOppFreeze, GREENpowerupBasketOwnDecrease,
    GREENpowerupBasketOppIncrease,  GREENpowerupHeadOwnIncrease, GREENpowerupHeadOppDecrease};

// Every kind: the three colours' lists one after another.
inline constexpr std::array<std::string_view, yellow.size() + red.size() + green.size()> all = [] {
    std::array<std::string_view, yellow.size() + red.size() + green.size()> names{};
    auto out = std::copy(yellow.begin(), yellow.end(), names.begin());
    out = std::copy(red.begin(), red.end(), out);
    std::copy(green.begin(), green.end(), out);
    return names;
}();
} // namespace PowerUpKinds

// A pickup the ball collected.
struct PowerUpTaken {
    std::string kind; // the pickup's name
    std::string team; // the team that touched the ball last: "blue", "red", or empty before any touch
};

class PowerUps : public Component {
  public:
    std::string lastHit; // "blue" or "red" once a player has touched the ball
    std::vector<std::function<void(const PowerUpTaken&)>> takenObservers;

    // The spawn cycle: one pickup every 4 to 12 s while it runs. Stopping also clears the pitch.
    virtual void startpowerUpSpawn() = 0;
    virtual void stoppowerUpSpawn() = 0;
    virtual void deleteCurrentPowerUps() = 0;
    // Ends every effect and puts every value it changes back to its default.
    virtual void fullReset() = 0;
    // For development only (screenshots of each effect): makes one pickup of `kind` at once and starts
    // its effect as if blue had collected it. False for an unknown kind.
    virtual bool showKindNow(std::string_view kind) = 0;
};

// The spawner's operations, for scene bindings and the match controller.
namespace powerUps_Ops {
inline constexpr OperationName startpowerUpSpawn{"powerUps_.startpowerUpSpawn"};
inline constexpr OperationName stoppowerUpSpawn{"powerUps_.stoppowerUpSpawn"};
inline constexpr OperationName deleteCurrentPowerUps{"powerUps_.deleteCurrentPowerUps"};
inline constexpr OperationName fullReset{"powerUps_.fullReset"};
inline constexpr OperationName ballBig{"powerUps_.ballBig"};
inline constexpr OperationName ballSmall{"powerUps_.ballSmall"};
inline constexpr OperationName PlayerHeadIncrease{"powerUps_.PlayerHeadIncrease"};
inline constexpr OperationName PlayerHeadDecrease{"powerUps_.PlayerHeadDecrease"};
inline constexpr OperationName PlayerJumpIncrease{"powerUps_.PlayerJumpIncrease"};
inline constexpr OperationName PlayerJumpDecrease{"powerUps_.PlayerJumpDecrease"};
inline constexpr OperationName PlayerFreeze{"powerUps_.PlayerFreeze"};
inline constexpr OperationName PlayerBasketIncrease{"powerUps_.PlayerBasketIncrease"};
inline constexpr OperationName PlayerBasketDecrease{"powerUps_.PlayerBasketDecrease"};
inline constexpr OperationName cancelHeadMeasures{"powerUps_.cancelHeadMeasures"};
inline constexpr OperationName cancelBasketMeasures{"powerUps_.cancelBasketMeasures"};
inline constexpr OperationName cancelPlayerJumpEffect{"powerUps_.cancelPlayerJumpEffect"};
inline constexpr OperationName cancelPlayerFreeze{"powerUps_.cancelPlayerFreeze"};
inline constexpr OperationName cancelBallMeasures{"powerUps_.cancelBallMeasures"};
} // namespace powerUps_Ops

// The spawner's routines, started and stopped by name (the effects take the team: 1 blue, 0 red).
namespace powerUps_Routines {
inline constexpr RoutineName powerUpGenerator{"powerUpGenerator"};
inline constexpr RoutineName powerUp_BallBigger{"powerUp_BallBigger"};
inline constexpr RoutineName powerUp_BallSmaller{"powerUp_BallSmaller"};
inline constexpr RoutineName powerUp_PlayerHeadIncrease{"powerUp_PlayerHeadIncrease"};
inline constexpr RoutineName powerUp_PlayerHeadDecrease{"powerUp_PlayerHeadDecrease"};
inline constexpr RoutineName powerUp_PlayerJumpIncrease{"powerUp_PlayerJumpIncrease"};
inline constexpr RoutineName powerUp_PlayerJumpDecrease{"powerUp_PlayerJumpDecrease"};
inline constexpr RoutineName powerUp_PlayerFreeze{"powerUp_PlayerFreeze"};
inline constexpr RoutineName powerUp_BasketIncrease{"powerUp_BasketIncrease"};
inline constexpr RoutineName powerUp_BasketDecrease{"powerUp_BasketDecrease"};
} // namespace powerUps_Routines

} // namespace ok
