#pragma once
// The rewarded video's and the banner's wrapper on "MainObj". A video watched to the end pays its
// reward through the match controller's "scclaimgold"; a skipped or failed one pays nothing.
#include <string>

#include "ads/ads.hpp"

namespace ok {

class AdManager_RewardedVideo : public RewardedVideo {
  public:
    AdProvider* provider = nullptr; // scene: where adverts come from
    std::string gameID;             // a build setting
    bool testMode = false;
    std::string Video_ad = kVideoPlacement;
    std::string RewardedVideo_ad = kRewardedPlacement;
    std::string Banner_ad = kBannerPlacement;
    std::string Interstitial_ad = kInterstitialPlacement;
    bool isBannerOpen = false; // scene: show the banner once it is ready

    void ShowRewardedAd(const std::string& zone) override;
    void hideBanner();
    void HandleShowResult(ShowResult result);

    void start() override;

  private:
    Routine ShowBannerWhenReady();
    bool adsFree() const;
};

} // namespace ok
