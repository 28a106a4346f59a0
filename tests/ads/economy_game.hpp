#pragma once
// The whole game scene, headless, on a scratch store, with the daily reward on a test clock and the
// adverts' wrappers optionally on a scripted provider: what gold, rewards and adverts need around them.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdManager_RewardedVideo.hpp"
#include "ads/AdManager_Video.hpp"
#include "ads/HouseAds.hpp"
#include "ads/ScriptedAdProvider.hpp"
#include "ads/pelvor_ads.hpp"
#include "customization/Customization.hpp"
#include "match/DailyRewards.hpp"
#include "match/GoldRewards.hpp"
#include "match/MainMenuScript.hpp"
#include "match/MainScript.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"
#include "scene/economy.hpp"
#include "scene/scenes.hpp"

namespace ok::testing {

inline constexpr float kEconomyFrame = 1.0f / 60.0f;
inline constexpr std::int64_t kDay = 86400;

// The daily reward's first offer reads the wall clock as the scene starts; the test clock starts there.
inline std::int64_t wallNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

class EconomyGame {
  public:
    // `before` writes the store before the game scene opens (a returning player, "adsFree" ...).
    explicit EconomyGame(const std::function<void(Store&)>& before = {})
        : dir_(std::in_place), store_(Store::open(*dir_ / "store.sqlite3")) {
        open(before);
    }
    // A game on the store file `file` instead of a scratch one (no scratch folder, which a child
    // process killed by a test would leave behind).
    explicit EconomyGame(const std::filesystem::path& file) : store_(Store::open(file)) { open(); }

    void open(const std::function<void(Store&)>& before = {}) {
        engine_ = std::make_unique<Engine>(7);
        engine_->setStore(&store_);
        if (before) before(store_);
        registerScenes(*engine_);
        engine_->loadScene(0);
        for (int i = 0; i < 600 && engine_->sceneIndex() != 1; ++i)
            frames(1);
        daily().clock = [this] { return clockSeconds; };
        frames(2); // the start-up writes a first start's gold
    }

    Engine& engine() { return *engine_; }
    Store& store() { return store_; }
    const std::filesystem::path& dir() const { return dir_->path(); }

    GameObject& object(const char* name) { return *engine_->scene().findAny(name); }
    MainScript& main() { return *object("MainObj").getComponent<MainScript>(); }
    GoldRewards& gold() { return *object("MainObj").getComponent<GoldRewards>(); }
    DailyRewards& daily() { return *object("MainObj").getComponent<DailyRewards>(); }
    Customization& outfits() { return *object("MainObj").getComponent<Customization>(); }
    AdManager_Video& video() { return *object("MainObj").getComponent<AdManager_Video>(); }
    AdManager_RewardedVideo& rewarded() { return *object("MainObj").getComponent<AdManager_RewardedVideo>(); }
    HouseAds& house() { return *object("HouseAds").getComponent<HouseAds>(); }
    pelvor_ads& promotion() { return *object("PromotionRoot").getComponent<pelvor_ads>(); }
    MainMenuScript& menu() { return *object("MainMenuButtonsPanel").getComponent<MainMenuScript>(); }

    void useScriptedAdverts() {
        video().provider = &scripted;
        rewarded().provider = &scripted;
    }

    int gold_() { return store_.getInt("currentGold_"); }
    std::string menuGoldLabel() { return object("menuGoldLabel").getComponent<Label>()->text; }
    bool active(const char* name) { return object(name).activeInHierarchy(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_->runFrame(kEconomyFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s / kEconomyFrame + 0.5)); }
    void call(OperationName operation) { engine_->operations().call(operation); }
    void pressEscape() {
        engine_->input().pressKey(Key::Escape);
        frames(1);
        engine_->input().releaseKey(Key::Escape);
        frames(1);
    }

    std::int64_t clockSeconds = wallNow();
    ScriptedAdProvider scripted;

  private:
    std::optional<test::ScratchDir> dir_;
    Store store_;

    std::unique_ptr<Engine> engine_;
};

} // namespace ok::testing
