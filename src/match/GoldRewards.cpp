/*
 * Stores earned gold first and then plays the animations that let the labels catch up. A payment
 * goes through credit, which holds the labels and writes the new total; a coin flight or the video
 * count-up later releases that hold and shows the stored amount. The hold count and the claim lock
 * live in MainScript, so those parts depend on it being on the same object. The panel operations
 * share the preview figures, which are moved away when a gold-short panel opens and put back when
 * it closes.
 */
#include "match/GoldRewards.hpp"

#include <string>

#include "ads/ads.hpp"
#include "customization/customization.hpp"
#include "match/MainMenuScript.hpp"
#include "match/MainScript.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/panel.hpp"
#include "platform/store.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {

constexpr float kPanelFade = 0.3f;
constexpr float kDailyPanelOutFade = 0.2f;
constexpr float kClaimLock = 3;
constexpr float kVideoFirstWait = 0.1f;
constexpr float kVideoStep = 0.2f;
constexpr int kVideoSoundLabel = 5; // the sixth label plays the coin sound once a step
constexpr float kDailyCloseAfterCoins = 1.25f;
// Equals the waits in coinFlight before releaseLabels: 0.05 + 0.1 + 0.1 + 0.1 + 0.1 + 0.15 + 0.15.
// Change it together with those waits.
constexpr float kCoinFlight = 0.75f; // from the coins gathering to the last one landing
constexpr float kCounterShownAfter = 1.2f;
// Figures are parked here, out of sight behind a gold-short panel.
constexpr Vec3 kFiguresAway{1000, 1000, 1000};
constexpr Vec3 kFull{1, 1, 1};
constexpr Vec3 kNone{0, 0, 0};

Widget* widgetOf(GameObject* o) {
    return o ? o->getComponent<Widget>() : nullptr;
}

} // namespace

void GoldRewards::awake() {
    defineOperation(MainScriptOps::admVidShow, &GoldRewards::admVidShow);
    defineOperation(MainScriptOps::scclaimgold, &GoldRewards::scclaimgold);
    defineOperation(MainScriptOps::insuffGold_formOpen, &GoldRewards::insuffGold_formOpen);
    defineOperation(MainScriptOps::insuffGold_formClose, &GoldRewards::insuffGold_formClose);
    defineOperation(MainScriptOps::inGoldPanelOpen, &GoldRewards::inGoldPanelOpen);
    defineOperation(MainScriptOps::inGoldPanelClose, &GoldRewards::inGoldPanelClose);
    defineOperation(MainScriptOps::dailyRewPanelOpen, &GoldRewards::dailyRewPanelOpen);
    defineOperation(MainScriptOps::dailyRewPanelClose, &GoldRewards::dailyRewPanelClose);
    defineRoutine(GoldRewardsRoutines::gainGoldAnimTournament, &GoldRewards::gainGoldAnimTournament);
    defineRoutine(GoldRewardsRoutines::gainGoldAnimAfterTournamentMatch,
                  &GoldRewards::gainGoldAnimAfterTournamentMatch);
    defineRoutine(GoldRewardsRoutines::gainGoldAnimDailyRew, &GoldRewards::gainGoldAnimDailyRew);
    defineRoutine(GoldRewardsRoutines::SuccessVideo_ClaimGold, &GoldRewards::SuccessVideo_ClaimGold);
    defineRoutine(GoldRewardsRoutines::canClaimGoldStatusChanger, &GoldRewards::canClaimGoldStatusChanger);
    // If this object has no MainScript, m stays null: gold is still stored, but labels are not
    // held and tournament claims are refused.
    m = gameObject().getComponent<MainScript>();
}

void GoldRewards::start() {
    // Coins rest at zero scale, so they can be moved to their starting corner unseen. Each flight
    // shrinks its coins back to that state.
    for (const CoinTrio& trio : {endGameWinSprite, endGameMultiWinSprite, rewAfterAfter, dailygoldSpriteWin})
        for (GameObject* c : trio)
            if (c) c->transform().setLocalScale(kNone);
    if (tournamentgoldSpriteWin) tournamentgoldSpriteWin->transform().setLocalScale(kNone);
}

// ---- Paying ----

void GoldRewards::credit(int amount) {
    // Each credit needs one later releaseLabels, reached through flyCoins, singleCoinFlight or
    // SuccessVideo_ClaimGold. Without it the hold count stays raised.
    holdLabels();
    store().setInt("currentGold_", store().getInt("currentGold_") + amount);
}

void GoldRewards::flyCoins(const CoinTrio& coins, int amount) {
    // The trio is copied into the coroutine, so the flight does not depend on the caller's array
    // after the first wait.
    startRoutine(coinFlight(coins, amount));
}

void GoldRewards::holdLabels() {
    // A count rather than a flag, because payments can overlap: with two in progress, the first
    // release takes it from 2 to 1 and the second to 0.
    if (m) ++m->goldLabelsHeld;
}

void GoldRewards::releaseLabels() {
    // The check keeps the count from going below zero when coins fly without a matching hold. The
    // stored total is shown in either case.
    if (m && m->goldLabelsHeld > 0) --m->goldLabelsHeld;
    showStoredGold();
}

void GoldRewards::showGold(int gold) {
    if (auto* outfits = findComponent<Outfits>("MainObj")) outfits->showGold(gold);
}

void GoldRewards::showStoredGold() {
    showGold(store().getInt("currentGold_"));
}

void GoldRewards::coinSound() {
    if (Effects* fx = effectsOf(*this)) fx->bigwingold();
}

void GoldRewards::moveCoin(GameObject* coin, Vec3 to, float seconds) {
    if (coin) scene().tweens().moveLocal(coin->transform(), to, seconds).setUpdateUnscaled(true);
}

void GoldRewards::scaleCoin(GameObject* coin, Vec3 to, float seconds) {
    if (coin) scene().tweens().scale(coin->transform(), to, seconds).setUpdateUnscaled(true);
}

// The three coins gather in the corner, pop up one by one, fly to the gold counter and shrink away; the
// labels show the new total when the last one lands.
Routine GoldRewards::coinFlight(CoinTrio coins, int amount) {
    auto [s1, s2, s3] = coins;
    if (flightCounter) panel::open(*flightCounter, widgetOf(flightCounter), 0.1f);
    if (gainLabel) {
        gainLabel->text = "+" + std::to_string(amount);
        panel::fade(*gainLabel, 1, 0.1f);
    }
    coinSound();
    for (GameObject* c : coins)
        moveCoin(c, coinStart, 0.05f);
    // Matches the move above, so the first coin starts to grow only when its 0.05 s trip to the
    // corner is due to end.
    co_await wait(0.05);
    scaleCoin(s1, kFull, 0.1f);
    co_await wait(0.1);
    scaleCoin(s2, kFull, 0.1f);
    co_await wait(0.1);
    scaleCoin(s3, kFull, 0.1f);
    coinSound();
    moveCoin(s1, coinTarget, 0.5f);
    co_await wait(0.1);
    moveCoin(s2, coinTarget, 0.5f);
    co_await wait(0.1);
    moveCoin(s3, coinTarget, 0.5f);
    // Shrinking overlaps the flight: counted from the start of the routine, the first coin leaves
    // at 0.25 s, starts shrinking at 0.45 s and is due at the target at 0.75 s.
    scaleCoin(s1, kNone, 0.65f);
    co_await wait(0.15);
    scaleCoin(s2, kNone, 0.65f);
    co_await wait(0.15);
    scaleCoin(s3, kNone, 0.65f);
    if (gainLabel) panel::fade(*gainLabel, 0, 0.65f);
    releaseLabels();
    co_await wait(kCounterShownAfter);
    if (flightCounter) panel::close(*flightCounter, widgetOf(flightCounter), 0.3f);
}

// The one-coin version for tournament claims, without the gain label or the flight counter. It
// ends by releasing the labels, so the credit must come first.
Routine GoldRewards::singleCoinFlight(GameObject* coin) {
    coinSound();
    moveCoin(coin, singleCoinStart, 0.05f);
    co_await wait(0.05);
    scaleCoin(coin, kFull, 0.1f);
    co_await wait(0.1);
    moveCoin(coin, coinTarget, 0.5f);
    co_await wait(0.1);
    scaleCoin(coin, kNone, 0.65f);
    releaseLabels();
}

// The tournament's own claims: the gold is stored with the press, the coins follow.
Routine GoldRewards::gainGoldAnimTournament(int amount) {
    credit(amount);
    startRoutine(singleCoinFlight(tournamentgoldSpriteWin));
    co_return;
}

Routine GoldRewards::gainGoldAnimAfterTournamentMatch(int amount) {
    credit(amount);
    flyCoins(rewAfterAfter, amount);
    co_return;
}

// The daily prize was stored with its claim; these are only its coins, then the panel closes.
Routine GoldRewards::gainGoldAnimDailyRew(int amount) {
    flyCoins(dailygoldSpriteWin, amount);
    // flyCoins runs as a separate routine, so this wait starts alongside it: 0.75 + 1.25 = 2 s in
    // all before the panel is told to close.
    co_await wait(kCoinFlight + kDailyCloseAfterCoins);
    engine().operations().callIfPresent(MainMenuScriptOps::closeDailyFull);
}

bool GoldRewards::claimTournamentGold(int amount, bool afterMatch, const std::function<void()>& markClaimed) {
    if (!m || !m->canClaimGold) return false;
    // The lock drops before anything is paid, so a second press is turned away while the first
    // claim is being handled.
    m->canClaimGold = false;
    startRoutine(GoldRewardsRoutines::canClaimGoldStatusChanger);
    // The routine stores the gold before its first wait, inside this transaction.
    store().writeTogether([&] {
        // The caller's record and the gold share one transaction. Adding a wait ahead of credit in
        // either routine would move the payment out of it.
        if (markClaimed) markClaimed();
        startRoutine(afterMatch ? GoldRewardsRoutines::gainGoldAnimAfterTournamentMatch
                                : GoldRewardsRoutines::gainGoldAnimTournament,
                     amount);
    });
    return true;
}

Routine GoldRewards::canClaimGoldStatusChanger() {
    if (m) m->canClaimGold = false;
    co_await wait(kClaimLock);
    if (m) m->canClaimGold = true;
}

// ---- The rewarded video ----

void GoldRewards::admVidShow() {
    if (auto* video = findComponent<RewardedVideo>("MainObj")) video->ShowRewardedAd("");
}

// The whole reward is stored now; the ten steps only count the labels up.
void GoldRewards::scclaimgold() {
    // Must precede the count-up, which subtracts the reward from the stored total to find where to
    // begin.
    credit(kVideoReward);
    startRoutine(GoldRewardsRoutines::SuccessVideo_ClaimGold);
    // The offer can be reached from different panels, so each one is closed, whichever was open.
    insuffGold_formClose();
    if (m) m->insuffGoldClose();
    inGoldPanelClose();
}

Routine GoldRewards::SuccessVideo_ClaimGold() {
    co_await wait(kVideoFirstWait);
    coinSound();
    const int step = kVideoReward / kVideoSteps;
    for (int i = 1; i <= kVideoSteps; ++i) {
        co_await wait(kVideoStep);
        // With 500 gold before the reward the store holds 620, so the steps show 512, 524 and so
        // on up to 620. The store is read again at each step, so gold gained or spent meanwhile
        // shifts the figures shown. The reward should stay divisible by the step count, or the
        // last step falls short of the total.
        const int shown = store().getInt("currentGold_") - kVideoReward + step * i;
        showGold(shown);
        if (auto* outfits = findComponent<Outfits>("MainObj"))
            if (outfits->goldLabelCount() > kVideoSoundLabel) coinSound();
    }
    releaseLabels();
}

// ---- Panels ----

void GoldRewards::openHidingFigures(GameObject* panelObject, bool* flag) {
    // Without a panel the figures stay where they are, since nothing would cover their absence.
    if (!panelObject) return;
    panel::open(*panelObject, widgetOf(panelObject), kPanelFade, flag);
    moveFigures(false);
}

void GoldRewards::closeRestoringFigures(GameObject* panelObject, bool* flag) {
    if (!panelObject) return;
    panel::close(*panelObject, widgetOf(panelObject), kPanelFade, flag);
    moveFigures(true);
}

void GoldRewards::moveFigures(bool home) {
    for (size_t i = 0; i < previewFigures.size(); ++i) {
        if (!previewFigures[i]) continue;
        // The two lists pair up by index. A figure with no matching start position is parked away
        // even when the others go home.
        const Vec3 to = home && i < startDummyPositions.size() ? startDummyPositions[i] : kFiguresAway;
        previewFigures[i]->transform().setPosition(to);
    }
}

void GoldRewards::insuffGold_formOpen() {
    openHidingFigures(insuffGoldinFormPanel, m ? &m->insufficientGoldFormOpenFlag : nullptr);
}
void GoldRewards::insuffGold_formClose() {
    closeRestoringFigures(insuffGoldinFormPanel, m ? &m->insufficientGoldFormOpenFlag : nullptr);
}
void GoldRewards::inGoldPanelOpen() {
    openHidingFigures(clickGoldPanel, m ? &m->inClickGoldOpenFlag : nullptr);
}
void GoldRewards::inGoldPanelClose() {
    closeRestoringFigures(clickGoldPanel, m ? &m->inClickGoldOpenFlag : nullptr);
}

void GoldRewards::dailyRewPanelOpen() {
    // Without the panel, neither its canvas nor the menu's dailyAc operation is touched.
    if (!dailyRewPanel) return;
    if (dailyRewPanelCanvas) panel::open(*dailyRewPanelCanvas, nullptr, 0);
    panel::open(*dailyRewPanel, widgetOf(dailyRewPanel), kPanelFade, m ? &m->dailyRewardOpenFlag : nullptr);
    engine().operations().callIfPresent(MainMenuScriptOps::dailyAc);
}

void GoldRewards::dailyRewPanelClose() {
    if (!dailyRewPanel) return;
    panel::close(*dailyRewPanel, widgetOf(dailyRewPanel), kDailyPanelOutFade,
                 m ? &m->dailyRewardOpenFlag : nullptr);
    if (dailyRewPanelCanvas) panel::deactivateAfter(*dailyRewPanelCanvas);
}

} // namespace ok
