#pragma once
// What the rest of the game reaches of the adverts: the manager's entry points on "PluginDeposu", the
// rewarded video on "MainObj", and the provider interface the wrappers show adverts through. Adverts
// come from our own house provider (the game's own screens and clips) or, in tests, a scripted one.
#include <functional>
#include <string>

#include "platform/names.hpp"
#include "platform/scene.hpp"

namespace ok {

namespace adsManagerOps {
inline constexpr OperationName showIntAd{"adsManager.showIntAd"};
inline constexpr OperationName requestIntAd{"adsManager.requestIntAd"};
} // namespace adsManagerOps

// The house adverts' own controls.
namespace HouseAdsOps {
inline constexpr OperationName closeFullScreen{"HouseAds.closeFullScreen"};
inline constexpr OperationName skipRewarded{"HouseAds.skipRewarded"};
} // namespace HouseAdsOps

// The cross-promotion panel's operations.
namespace pelvor_adsOps {
inline constexpr OperationName reklamAc{"pelvor_ads.reklamAc"};
inline constexpr OperationName reklamKapa{"pelvor_ads.reklamKapa"};
inline constexpr OperationName linkOpeningOnStore{"pelvor_ads.linkOpeningOnStore"};
inline constexpr OperationName getAllAdsData{"pelvor_ads.getAllAdsData"};
} // namespace pelvor_adsOps

// Placement names.
inline constexpr const char* kVideoPlacement = "video";
inline constexpr const char* kRewardedPlacement = "rewardedVideo";
inline constexpr const char* kBannerPlacement = "banner";
inline constexpr const char* kInterstitialPlacement = "interstitial";

enum class ShowResult { Failed, Skipped, Finished };

// Where adverts come from. Results reach the callback on the main thread after the advert closes.
class AdProvider {
  public:
    virtual ~AdProvider() = default;
    virtual bool isSupported() const = 0;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::string& placement) const = 0;
    // The placement used when a show names none.
    virtual std::string defaultPlacement() const { return kRewardedPlacement; }
    // `done` may be empty: a full-screen video's result is not observed.
    virtual void show(const std::string& placement, std::function<void(ShowResult)> done) = 0;
    virtual void showBanner(const std::string& placement) = 0; // at the top centre
    virtual void hideBanner() = 0;                             // hidden, still loaded
};

// The rewarded video's wrapper on "MainObj", as the gold panels' watch-video buttons reach it.
class RewardedVideo : public Component {
  public:
    virtual void ShowRewardedAd(const std::string& zone) = 0;
};

} // namespace ok
