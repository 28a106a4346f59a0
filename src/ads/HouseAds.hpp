#pragma once
// Our own adverts, drawn by the game: a full-screen panel promoting one of the game's own modes or
// screens that can be closed after 2 s, a 15 s rewarded clip (a ball flying over the stadium with a
// countdown) that can be skipped and counts as finished only when watched to the end, and a thin
// banner. Nothing is ready until the wrappers initialise it, which they never do while "adsFree" is set.
#include <functional>
#include <string>
#include <vector>

#include "ads/ads.hpp"

namespace ok {

class Label;

class HouseAds : public Component, public AdProvider {
  public:
    struct Promotion {
        std::string title;
        std::string text;
    };

    // ---- Scene references ----
    GameObject* fullScreenPanel = nullptr;
    GameObject* fullScreenClose = nullptr; // appears once the panel may be closed
    Label* promotionTitle = nullptr;
    Label* promotionText = nullptr;
    Label* closeCountdown = nullptr;
    GameObject* rewardedPanel = nullptr;
    Label* clipCountdown = nullptr;
    GameObject* clipBall = nullptr; // flies across the clip
    GameObject* banner = nullptr;
    std::vector<Promotion> promotions;
    float closableAfter = 2;
    float clipSeconds = 15;
    float clipBallSpan = 520; // how far the ball swings either side of the centre

    bool isSupported() const override { return true; }
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement, std::function<void(ShowResult)> done) override;
    void showBanner(const std::string& placement) override;
    void hideBanner() override;

    void closeFullScreen();
    void skipRewarded();
    bool showing() const { return showing_; }

    void awake() override;

  private:
    void showFullScreen();
    void showClip();
    void end(GameObject* panel, ShowResult result);
    Routine countDownToClose();
    Routine playClip();

    bool initialized_ = false;
    bool showing_ = false;
    bool closable_ = false;
    size_t nextPromotion_ = 0;
    std::function<void(ShowResult)> done_;
};

} // namespace ok
