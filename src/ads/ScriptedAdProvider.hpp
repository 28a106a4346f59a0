#pragma once
// An advert provider that does what a test tells it: placements are ready when the test says so, and a
// shown advert waits until the test reports its result.
#include <set>
#include <string>
#include <vector>

#include "ads/ads.hpp"

namespace ok {

class ScriptedAdProvider : public AdProvider {
  public:
    bool supported = true;
    std::set<std::string> ready;
    int initializations = 0;
    std::vector<std::string> shown;
    std::string bannerShown; // empty while no banner is up
    bool bannerHidden = false;

    bool isSupported() const override { return supported; }
    void initialize(const std::string&, bool) override { ++initializations; }
    bool isReady(const std::string& placement) const override { return ready.contains(placement); }
    void show(const std::string& placement, std::function<void(ShowResult)> done) override {
        shown.push_back(placement);
        pending_ = std::move(done);
    }
    void showBanner(const std::string& placement) override {
        bannerShown = placement;
        bannerHidden = false;
    }
    void hideBanner() override { bannerHidden = true; }

    // Ends the advert on screen with `result`.
    void report(ShowResult result) {
        auto done = std::move(pending_);
        pending_ = nullptr;
        if (done) done(result);
    }

  private:
    std::function<void(ShowResult)> pending_;
};

} // namespace ok
