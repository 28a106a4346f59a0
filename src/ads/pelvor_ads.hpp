#pragma once
// Our own cross-promotion: shortly after the game scene opens, a panel promoting another of our games,
// with a control that opens its web page and one that closes the panel. It never covers the daily
// reward panel.
#include <functional>
#include <string>

#include "ads/ads.hpp"

namespace ok {

class pelvor_ads : public Component {
  public:
    GameObject* AdsUnitInGamePanel = nullptr; // scene: the promotion panel
    std::string storeLink;                    // scene: the promoted game's https page
    std::string adsName, adsStoreURL, adsImageURLLandscape, adsImageURLPortrait;
    // Hands the link to the desktop; tests put their own here.
    std::function<bool(const std::string&)> openLink;

    void reklamAc();
    void reklamKapa();
    void linkOpeningOnStore();
    void getAllAdsData();

    void awake() override;
    void start() override;

  private:
    Routine startCheck();
};

} // namespace ok
