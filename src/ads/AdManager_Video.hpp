#pragma once
// The full-screen adverts' wrapper on "MainObj": initialises the provider and shows full-screen
// placements between matches. Nothing is shown while "adsFree" is set.
#include <string>

#include "ads/ads.hpp"

namespace ok {

class AdManager_Video : public Component {
  public:
    AdProvider* provider = nullptr; // scene: where adverts come from
    std::string gameID;             // a build setting
    bool testMode = false;
    std::string Video_ad = kVideoPlacement;
    std::string RewardedVideo_ad = kRewardedPlacement;
    std::string Banner_ad = kBannerPlacement;
    std::string Interstitial_ad = kInterstitialPlacement;

    void requestNewAd();
    void ShowVideoAd();
    void ShowInterstitialAd();

    void awake() override;

  private:
    void showFullScreen(const std::string& placement);
    bool adsFree() const;
};

} // namespace ok
