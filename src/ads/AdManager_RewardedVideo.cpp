/*
 * Shows the rewarded video and the banner through the provider, and turns a finished video into a
 * payout. start() may launch a routine that polls until the banner is ready; ShowRewardedAd hands
 * the provider a callback, and only a Finished result there calls the match operation that pays.
 * The stored "adsFree" flag holds back the banner but not the rewarded video.
 */
#include "ads/AdManager_RewardedVideo.hpp"

#include "match/match.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"

namespace ok {

namespace {
constexpr float kBannerCheckEvery = 0.25f;
} // namespace

void AdManager_RewardedVideo::start() {
    if (isBannerOpen) startRoutine(ShowBannerWhenReady());
}

bool AdManager_RewardedVideo::adsFree() const {
    return store().getInt("adsFree") != 0;
}

// Game time: a paused game does not bring the banner up.
Routine AdManager_RewardedVideo::ShowBannerWhenReady() {
    // The provider is tested again on each pass, so one assigned later is still picked up.
    while (!provider || !provider->isReady(Banner_ad))
        co_await wait(kBannerCheckEvery);
    // Read after the wait, so a flag set while the banner was loading still keeps it down.
    if (!adsFree()) provider->showBanner(Banner_ad);
}

void AdManager_RewardedVideo::hideBanner() {
    if (provider && !adsFree()) provider->hideBanner();
}

void AdManager_RewardedVideo::ShowRewardedAd(const std::string& zone) {
    if (provider) {
        const std::string placement = zone.empty() ? provider->defaultPlacement() : zone;
        // A placement that is not ready shows nothing and brings no result, so nothing is paid.
        if (provider->isReady(placement))
            provider->show(placement, [this](ShowResult result) { HandleShowResult(result); });
    }
    log::debug("ehe");
}

void AdManager_RewardedVideo::HandleShowResult(ShowResult result) {
    switch (result) {
    case ShowResult::Failed:
        log::debug("I swear this has never happened to me before");
        break;
    case ShowResult::Skipped:
        log::debug("Ad skipped. Son, I am dissapointed in you");
        break;
    case ShowResult::Finished:
        log::debug("Ad Finished. Rewarding player...");
        // Paid in the scene that holds the match controller, whatever its build index.
        engine().operations().callIfPresent(MainScriptOps::scclaimgold);
        break;
    }
}

} // namespace ok
