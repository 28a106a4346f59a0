/*
 * Offers the request and show calls as named operations and passes them on to the AdManager_Video
 * on "MainObj", looked up at each call. Without one, no advert is requested or shown.
 */
#include "ads/adsManager.hpp"

#include "ads/AdManager_Video.hpp"
#include "platform/log.hpp"

namespace ok {

void adsManager::awake() {
    defineOperation(adsManagerOps::requestIntAd, &adsManager::requestIntAd);
    defineOperation(adsManagerOps::showIntAd, &adsManager::showIntAd);
}

void adsManager::requestIntAd() {
    if (auto* video = findComponent<AdManager_Video>("MainObj")) video->requestNewAd();
}

void adsManager::showIntAd() {
    if (auto* video = findComponent<AdManager_Video>("MainObj")) video->ShowVideoAd();
    log::debug("Ad Showd - User");
}

} // namespace ok
