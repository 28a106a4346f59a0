#pragma once
// Gold on "MainObj": paying it, the coins that fly to the gold counters, the rewarded video's reward,
// the three gold-short panels, the daily-reward panel and the tournament claim lock. Gold is always
// stored the moment it is earned, whole, in one write; the coins and the labels follow afterwards, so a
// game killed mid-animation keeps every coin.
#include <array>
#include <functional>
#include <vector>

#include "match/match.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace ok {

class Label;
class MainScript;

namespace GoldRewardsRoutines {
inline constexpr RoutineName gainGoldAnimTournament{"gainGoldAnimTournament"};
inline constexpr RoutineName gainGoldAnimAfterTournamentMatch{"gainGoldAnimAfterTournamentMatch"};
inline constexpr RoutineName gainGoldAnimDailyRew{"gainGoldAnimDailyRew"};
inline constexpr RoutineName SuccessVideo_ClaimGold{"SuccessVideo_ClaimGold"};
inline constexpr RoutineName canClaimGoldStatusChanger{"canClaimGoldStatusChanger"};
} // namespace GoldRewardsRoutines

using CoinTrio = std::array<GameObject*, 3>;

class GoldRewards : public Component {
  public:
    static constexpr int kVideoReward = 120;
    static constexpr int kVideoSteps = 10;

    // ---- Scene references ----
    CoinTrio endGameWinSprite{};
    CoinTrio endGameMultiWinSprite{};
    CoinTrio rewAfterAfter{};
    CoinTrio dailygoldSpriteWin{};
    GameObject* tournamentgoldSpriteWin = nullptr;
    GameObject* insuffGoldinFormPanel = nullptr;
    GameObject* clickGoldPanel = nullptr;
    GameObject* dailyRewPanel = nullptr;
    GameObject* dailyRewPanelCanvas = nullptr;
    // The shop's four preview figures, then the online end panel's, and where each stands at home.
    std::vector<GameObject*> previewFigures;
    std::vector<Vec3> startDummyPositions;
    Label* gainLabel = nullptr;          // "+50" beside the gold counter while the coins fly
    GameObject* flightCounter = nullptr; // a gold counter shown while coins fly over a match
    // Scene layout: where the coins gather and the gold counter they fly to (local positions).
    Vec3 coinStart{-370, -310, 0};
    Vec3 singleCoinStart{-440, -310, 0};
    Vec3 coinTarget{5, -7, 0};

    // Stores `amount` more gold at once and keeps the labels on the old total until `showGold`.
    void credit(int amount);
    // The coins of a result whose gold `credit` has already stored; the labels change as they land.
    void flyCoins(const CoinTrio& coins, int amount);

    // ---- Operations ----
    void admVidShow();
    void scclaimgold();
    void insuffGold_formOpen();
    void insuffGold_formClose();
    void inGoldPanelOpen();
    void inGoldPanelClose();
    void dailyRewPanelOpen();
    void dailyRewPanelClose();

    // ---- Routines ----
    Routine gainGoldAnimTournament(int amount);
    Routine gainGoldAnimAfterTournamentMatch(int amount);
    Routine gainGoldAnimDailyRew(int amount);
    Routine SuccessVideo_ClaimGold();
    Routine canClaimGoldStatusChanger();

    // A tournament claim: false (and nothing happens) while the lock is down; else the lock goes down
    // for 3 s and the gold is stored at once, in one transaction with `markClaimed`'s writes (the
    // caller's record that this reward is taken), so a restart cannot pay it again.
    bool claimTournamentGold(int amount, bool afterMatch, const std::function<void()>& markClaimed = {});

    void awake() override;
    void start() override;

  private:
    Routine coinFlight(CoinTrio coins, int amount);
    Routine singleCoinFlight(GameObject* coin);
    void openHidingFigures(GameObject* panel, bool* flag);
    void closeRestoringFigures(GameObject* panel, bool* flag);
    void moveFigures(bool home);
    void moveCoin(GameObject* coin, Vec3 to, float seconds);
    void scaleCoin(GameObject* coin, Vec3 to, float seconds);
    void showGold(int gold);
    void showStoredGold();
    void holdLabels();
    void releaseLabels();
    void coinSound();

    MainScript* m = nullptr;
};

} // namespace ok
