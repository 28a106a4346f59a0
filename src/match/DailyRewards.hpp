#pragma once
// The daily reward on "MainObj": one claim per calendar day (UTC) of a wall clock, a prize that climbs a
// short ladder on consecutive days and starts again after a missed day. It keeps its own keys,
// "LastReward" (the rung claimed last, from 1) and "LastRewardTime" (the UTC day of that claim), and
// stores them with the prize in one transaction: a claim is paid once, whatever stops the game.
// Setting the clock back never gives a second claim: a day must come after the last claimed one.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/names.hpp"
#include "platform/scene.hpp"

namespace ok {

class Label;

namespace DailyRewardsOps {
inline constexpr OperationName claimDailyReward{"DailyRewards.claimDailyReward"};
} // namespace DailyRewardsOps

class DailyRewards : public Component {
  public:
    // Seconds since 1970-01-01 UTC; the wall clock unless a test sets its own. Not game time.
    std::function<std::int64_t()> clock;
    std::vector<int> prizes{50, 75, 100, 150, 250};
    // ---- Scene references ----
    std::vector<Label*> rungLabels; // one a prize, the next claim's highlighted
    Label* statusLabel = nullptr;
    GameObject* claimButton = nullptr;

    bool canClaim() const;
    // The rung (from 1) and prize the next claim gives.
    int nextRung() const;
    int nextPrize() const;
    // Pays today's prize and starts the menu's claim animation; nothing when today is claimed.
    void claimDailyReward();

    void awake() override;
    void start() override;
    void update() override;

  private:
    std::int64_t today() const;
    void showLadder();
};

} // namespace ok
