/*
 * Initialises the advert provider when the component wakes and shows full-screen placements on
 * request. The stored "adsFree" flag is read at each call, so a change counts from the next
 * request or show.
 */
#include "ads/AdManager_Video.hpp"

#include "platform/store.hpp"

namespace ok {

void AdManager_Video::awake() {
    requestNewAd();
}

bool AdManager_Video::adsFree() const {
    return store().getInt("adsFree") != 0;
}

void AdManager_Video::requestNewAd() {
    if (provider && provider->isSupported() && !adsFree()) provider->initialize(gameID, testMode);
}

void AdManager_Video::ShowVideoAd() {
    showFullScreen(Video_ad);
}

void AdManager_Video::ShowInterstitialAd() {
    showFullScreen(Interstitial_ad);
}

void AdManager_Video::showFullScreen(const std::string& placement) {
    if (!provider || !provider->isReady(placement)) return;
    // No callback is passed: nothing here depends on how the advert ended.
    if (!adsFree()) provider->show(placement, nullptr);
}

} // namespace ok
