#pragma once
// The advert entry points on "PluginDeposu" that the match controller and the menu call.
#include "ads/ads.hpp"

namespace ok {

class adsManager : public Component {
  public:
    void requestIntAd();
    void showIntAd();

    void awake() override;
};

} // namespace ok
