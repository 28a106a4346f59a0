/*
 * Opens and closes a promotion panel and hands its link to an opener. The stored counter
 * "adsShowd" decides whether the panel is offered by itself: after a short delay startCheck()
 * offers it at zero and otherwise counts down. The named operations work the same panel on
 * request, and following the link also closes it.
 */
#include "ads/pelvor_ads.hpp"

#include "match/match.hpp"
#include "platform/log.hpp"
#include "platform/panel.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "platform/url_opener.hpp"

namespace ok {

namespace {
constexpr float kStartDelay = 0.3f;
constexpr float kFadeIn = 0.75f;
constexpr float kFadeOut = 0.25f;
} // namespace

void pelvor_ads::awake() {
    defineOperation(pelvor_adsOps::reklamAc, &pelvor_ads::reklamAc);
    defineOperation(pelvor_adsOps::reklamKapa, &pelvor_ads::reklamKapa);
    defineOperation(pelvor_adsOps::linkOpeningOnStore, &pelvor_ads::linkOpeningOnStore);
    defineOperation(pelvor_adsOps::getAllAdsData, &pelvor_ads::getAllAdsData);
    // Filled in only while empty, so an opener set before awake() is kept.
    if (!openLink) openLink = openUrl;
}

void pelvor_ads::start() {
    startRoutine(startCheck());
}

Routine pelvor_ads::startCheck() {
    co_await wait(kStartDelay);
    // Counts the starts still to be skipped: a stored 2 becomes 1, then 0, and the third start may
    // offer the panel. A negative value matches neither branch and stays as it is.
    const int skipStarts = store().getInt("adsShowd");
    if (skipStarts == 0) {
        const auto* main = findComponent<Match>("MainObj");
        // Offered over the menu only: not over the daily offer, nor over a match started at once.
        const bool elsewhere = main && (main->dailyRewardOpenFlag || main->matchRunning());
        if (!elsewhere) {
            reklamAc();
            co_await nextFrame();
        }
        store().setInt("adsShowd", 0);
    } else if (skipStarts > 0) {
        store().setInt("adsShowd", skipStarts - 1);
    }
}

void pelvor_ads::reklamAc() {
    if (!AdsUnitInGamePanel) return;
    panel::open(*AdsUnitInGamePanel, AdsUnitInGamePanel->getComponent<Widget>(), kFadeIn);
}

void pelvor_ads::reklamKapa() {
    // Comes before the panel check, so the counter is cleared even when no panel is set.
    store().setInt("adsShowd", 0);
    if (!AdsUnitInGamePanel) return;
    panel::close(*AdsUnitInGamePanel, AdsUnitInGamePanel->getComponent<Widget>(), kFadeOut, nullptr,
                 kFadeOut);
}

// Only an https page is handed over (the opener refuses anything else), never through a shell.
void pelvor_ads::linkOpeningOnStore() {
    if (!storeLink.empty()) openLink(storeLink);
    log::debug("link aciliyor");
    log::debug(adsStoreURL);
    reklamKapa();
}

void pelvor_ads::getAllAdsData() {
    reklamAc();
}

} // namespace ok
