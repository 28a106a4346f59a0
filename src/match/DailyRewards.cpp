/*
 * Pays one gold prize per UTC day and draws the prize ladder. The methods keep no claim state in
 * fields: they work it out from two stored keys and the clock that awake supplies, so awake must
 * run before the others. A claim writes both keys together with the gold and then hands the prize
 * to the menu for its animation. While the claim button is visible, update redraws the ladder, so
 * a new day appears without reopening the panel.
 */
#include "match/DailyRewards.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "match/GoldRewards.hpp"
#include "match/MainMenuScript.hpp"
#include "platform/engine.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"

namespace ok {

namespace {
constexpr std::int64_t kSecondsADay = 86400;
constexpr Color kNextRungInk = Color::rgb(0xffd23f);
constexpr Color kRungInk = Color::rgb(0xffffff);

std::int64_t wallClock() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Whole days since 1970-01-01 UTC, rounding down for times before it.
std::int64_t dayOf(std::int64_t seconds) {
    // Adding 86399 before dividing rounds negative times down: -1 s gives -(86400 / 86400) = day
    // -1, where plain division would give day 0.
    return seconds >= 0 ? seconds / kSecondsADay : -((-seconds + kSecondsADay - 1) / kSecondsADay);
}
} // namespace

void DailyRewards::awake() {
    defineOperation(DailyRewardsOps::claimDailyReward, &DailyRewards::claimDailyReward);
    if (!clock) clock = wallClock;
}

// Offered when the menu opens, if today's prize is still there.
void DailyRewards::start() {
    showLadder();
    if (canClaim()) engine().operations().callIfPresent(MainScriptOps::dailyRewPanelOpen);
}

void DailyRewards::update() {
    if (claimButton && claimButton->activeInHierarchy()) showLadder();
}

std::int64_t DailyRewards::today() const {
    return dayOf(clock());
}

bool DailyRewards::canClaim() const {
    return !store().hasKey("LastRewardTime") || today() > store().getInt("LastRewardTime");
}

int DailyRewards::nextRung() const {
    // With the last claim on day 100 at rung 2, day 101 gives rung 3 and day 102 gives rung 1.
    // After rung 5 of five, the clamp keeps the streak on rung 5.
    const bool streak = store().hasKey("LastRewardTime") && today() == store().getInt("LastRewardTime") + 1;
    const int rungs = static_cast<int>(prizes.size());
    return streak ? std::clamp(store().getInt("LastReward") + 1, 1, rungs) : 1;
}

int DailyRewards::nextPrize() const {
    return prizes.empty() ? 0 : prizes[static_cast<size_t>(nextRung() - 1)];
}

void DailyRewards::claimDailyReward() {
    if (!canClaim() || prizes.empty()) return;
    // Rung and prize are read before the write, because once "LastRewardTime" holds today the
    // streak test fails and nextRung returns 1.
    const int rung = nextRung();
    const int prize = nextPrize();
    auto* gold = findComponent<GoldRewards>("MainObj");
    store().writeTogether([&] {
        // Without a GoldRewards in the scene the prize still reaches the same key, but no gold
        // labels are held back.
        if (gold)
            gold->credit(prize);
        else
            store().setInt("currentGold_", store().getInt("currentGold_") + prize);
        store().setInt("LastReward", rung);
        store().setInt("LastRewardTime", static_cast<int>(today()));
    });
    showLadder();
    if (auto* menu = findComponent<MainMenuScript>("MainMenuButtonsPanel"))
        menu->startRoutine(MainMenuScriptRoutines::claimclaim, prize);
}

void DailyRewards::showLadder() {
    const bool open = canClaim();
    const int next = nextRung();
    for (size_t i = 0; i < rungLabels.size() && i < prizes.size(); ++i) {
        Label* l = rungLabels[i];
        if (!l) continue;
        l->text = "DAY " + std::to_string(i + 1) + "\n" + std::to_string(prizes[i]);
        l->color = open && static_cast<int>(i) + 1 == next ? kNextRungInk : kRungInk;
    }
    if (statusLabel) statusLabel->text = open ? "TODAY'S GOLD IS WAITING" : "COME BACK TOMORROW";
    if (Widget* w = claimButton ? claimButton->getComponent<Widget>() : nullptr) w->alpha = open ? 1.f : 0.4f;
}

} // namespace ok
