/*
 * Plays the game's own adverts and reports how each one ended. show() takes the single advert
 * slot, marked by showing_, keeps the caller's callback and starts one of two routines: a close
 * countdown for a promotion or a moving ball for the rewarded clip. Closing, skipping or reaching
 * the clip's end all lead to end(), which frees the slot and delivers the result. initialize() has
 * to come first, because no placement is ready until then. The banner is switched on and off apart
 * from that slot.
 */
#include "ads/HouseAds.hpp"

#include <cmath>
#include <string>

#include "platform/math.hpp"
#include "platform/panel.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

namespace ok {

namespace {

constexpr float kFade = 0.2f;
constexpr float kClipBallHeight = 120;

Widget* widgetOf(GameObject* o) {
    return o ? o->getComponent<Widget>() : nullptr;
}

void setText(Label* label, const std::string& text) {
    if (label) label->text = text;
}

} // namespace

void HouseAds::awake() {
    defineOperation(HouseAdsOps::closeFullScreen, &HouseAds::closeFullScreen);
    defineOperation(HouseAdsOps::skipRewarded, &HouseAds::skipRewarded);
}

void HouseAds::initialize(const std::string&, bool) {
    initialized_ = true;
}

bool HouseAds::isReady(const std::string& placement) const {
    if (!initialized_) return false;
    if (placement == kBannerPlacement) return banner != nullptr;
    // The banner is answered above this line, so it stays ready while another advert holds the
    // slot.
    if (showing_) return false;
    if (placement == kRewardedPlacement) return rewardedPanel != nullptr;
    // Any other name counts as a full-screen placement. An empty promotions list must be refused
    // here, since showFullScreen takes an index modulo its size.
    return fullScreenPanel != nullptr && !promotions.empty();
}

void HouseAds::show(const std::string& placement, std::function<void(ShowResult)> done) {
    if (!isReady(placement)) {
        if (done) done(ShowResult::Failed);
        return;
    }
    showing_ = true;
    done_ = std::move(done);
    if (placement == kRewardedPlacement)
        showClip();
    else
        showFullScreen();
}

void HouseAds::showFullScreen() {
    // Promotions take turns: with three of them the order is 0, 1, 2, 0.
    const Promotion& p = promotions[nextPromotion_++ % promotions.size()];
    setText(promotionTitle, p.title);
    setText(promotionText, p.text);
    closable_ = false;
    if (fullScreenClose) fullScreenClose->setActive(false);
    panel::open(*fullScreenPanel, widgetOf(fullScreenPanel), kFade);
    startRoutine(countDownToClose());
}

// Real time: the advert runs the same whether the game is paused or not.
Routine HouseAds::countDownToClose() {
    for (int left = static_cast<int>(std::ceil(closableAfter)); left > 0; --left) {
        setText(closeCountdown, std::to_string(left));
        // Splits closableAfter evenly over the numbers shown: 2 s gives two waits of 1 s, while
        // 2.5 s shows 3, 2, 1 for about 0.83 s each. At zero the loop is skipped, so there is no
        // division by zero.
        co_await waitReal(closableAfter / std::ceil(closableAfter));
    }
    setText(closeCountdown, "");
    closable_ = true;
    if (fullScreenClose) fullScreenClose->setActive(true);
}

void HouseAds::closeFullScreen() {
    if (!showing_ || !closable_ || !fullScreenPanel || !fullScreenPanel->activeSelf()) return;
    stopAllRoutines();
    end(fullScreenPanel, ShowResult::Finished);
}

void HouseAds::showClip() {
    panel::open(*rewardedPanel, widgetOf(rewardedPanel), kFade);
    startRoutine(playClip());
}

// The ball swings over the stadium and the countdown runs; only the clip's end finishes it.
Routine HouseAds::playClip() {
    float elapsed = 0;
    while (elapsed < clipSeconds) {
        const int left = static_cast<int>(std::ceil(clipSeconds - elapsed));
        setText(clipCountdown, std::to_string(left));
        if (clipBall) {
            // Three full swings a clip, so 5 s each when it lasts 15 s. The ball is at height 120
            // in the centre and at 0 on either side.
            const float phase = elapsed / clipSeconds * 6.2831853f * 3;
            clipBall->transform().setLocalPosition(
                {clipBallSpan * std::sin(phase), kClipBallHeight * std::fabs(std::cos(phase)), 0});
            clipBall->transform().setLocalEulerAngles({0, 0, -elapsed * 360});
        }
        co_await nextFrame();
        elapsed += time().unscaledDeltaTime();
    }
    end(rewardedPanel, ShowResult::Finished);
}

void HouseAds::skipRewarded() {
    if (!showing_ || !rewardedPanel || !rewardedPanel->activeSelf()) return;
    // Stops playClip first, or it would run on and report Finished for an advert already skipped.
    stopAllRoutines();
    end(rewardedPanel, ShowResult::Skipped);
}

void HouseAds::end(GameObject* panelObject, ShowResult result) {
    showing_ = false;
    panel::close(*panelObject, widgetOf(panelObject), kFade);
    // The callback is moved out and done_ cleared before the call, so a show() made from inside it
    // finds the slot free and keeps its own callback.
    if (auto done = std::move(done_)) {
        done_ = nullptr;
        done(result);
    }
}

void HouseAds::showBanner(const std::string&) {
    if (banner) banner->setActive(true);
}

void HouseAds::hideBanner() {
    if (banner) banner->setActive(false);
}

} // namespace ok
