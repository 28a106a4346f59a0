#pragma once
// The outfits on "MainObj": the catalogue of 40 outfits with their prices and lock state, the
// confirmed and browsed outfit of each of the four slots, browsing and buying, dressing the preview
// figures and the match players, the customise screen's tabs, cancel and confirm, the computer team's
// random outfit, and the match-settings choices (power-ups, weather).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "customization/customization.hpp"
#include "platform/curve.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace ok {

class Label;
class Match;

namespace CustomizationRoutines {
inline constexpr RoutineName setet{"setet"};
inline constexpr RoutineName closeCustomizenum{"closeCustomizenum"};
inline constexpr RoutineName successCloseCustomizenum{"successCloseCustomizenum"};
} // namespace CustomizationRoutines

// The four slots, in the order used everywhere.
enum class Slot { BluePivot, BlueGuard, RedPivot, RedGuard };
inline constexpr std::array<Slot, 4> kSlots = {Slot::BluePivot, Slot::BlueGuard, Slot::RedPivot,
                                               Slot::RedGuard};

// A slot's objects on the customise screen and on the pitch.
struct SlotObjects {
    GameObject* figureGroup = nullptr; // shown only while the slot's tab is open
    GameObject* preview = nullptr;     // the preview figure (its child "Base_mesh" wears the outfit)
    GameObject* player = nullptr;      // the match player the slot dresses
    GameObject* arrows = nullptr;      // the browse arrows
    Label* counter = nullptr;          // "k / 40"
    GameObject* buyButton = nullptr;
    Label* price = nullptr; // on the buy button
    GameObject* tab = nullptr;
    Label* title = nullptr;
};

class Customization : public Outfits {
  public:
    // ---- Catalogue (scene) ----
    std::vector<std::string> Blue_formalar;         // outfit textures; the length is the catalogue size
    std::string Red_forma1;                         // the red team's outfit 0
    std::vector<std::string> formaFiyatListesiGold; // price of each outfit as shown
    std::vector<int> formaFiyatListesiGoldint;      // in gold; from index 1 on parsed from the texts
    // true = locked; the scene starts them as outfit 0 unlocked, the rest locked.
    std::array<std::vector<bool>, 4> lockStatus;
    int startingGold = 150; // the gold of a first start

    // ---- Screen (scene) ----
    std::array<SlotObjects, 4> slots;
    GameObject* blueCustPanel = nullptr;
    GameObject* _1playerStartButton = nullptr;
    GameObject* _2playersStartButton = nullptr;
    GameObject* BackgroundBlue = nullptr;
    GameObject* BackgroundRed = nullptr;
    std::vector<Label*> goldBarLabels;
    GameObject* MatchSettingsPanel = nullptr;
    std::vector<Label*> powerUpTexts;
    std::vector<Label*> weatherTexts;
    AnimationCurve easeCurveIn;
    AnimationCurve easeCurveOut;

    std::vector<std::string> Red_formalar; // built when the component is created
    std::vector<Vec3> startDummyPositions;

    // ---- Shop ----
    void browse(Slot slot, int step);
    void buy(Slot slot);
    void formakontrol();
    bool locked(Slot slot, int outfit) const;

    // ---- Dressing and the screen ----
    void dressFromConfirmed(Slot slot);
    void openCustomize();
    void showTab(Slot slot);
    void closeCustomize();
    void successcloseCustomize();
    void randomCustFormsNormal();
    void randomCustFormsTournament();

    // ---- Match settings ----
    void powerUpToggle();
    void weatherStep(int step);
    void MatchSettingsPanelPanelIn();
    void MatchSettingsPanelPanelOut();

    Routine setet();
    Routine closeCustomizenum();
    Routine successCloseCustomizenum();

    void awake() override;
    void start() override;
    void update() override;
    void showGold(int gold) override;
    int outfitCount() const override { return static_cast<int>(Blue_formalar.size()); }
    void dressFigure(GameObject& figure, bool blueTeam, int outfit) const override;
    size_t goldLabelCount() const override { return goldBarLabels.size(); }

  private:
    void prepareCatalogue();
    void loadLockState();
    void writeFirstStartDefaults();
    void showStartButtonOfFlow();
    void hideBuyButtons();
    void showCounter(Slot slot, int outfit);
    void dress(Slot slot, int outfit);
    void redressAll();
    void finishClosing();
    void showMatchSettings();
    const std::string& outfitTexture(bool blueTeam, int outfit) const;
    int& confirmedField(Slot slot);
    Match* match() const;

    int customizeRange = 0;
    int shownGold_ = -1;
    std::optional<uint64_t> goldReadAt_; // the store's write count at the last read of the gold
};

// Stored keys of a slot.
std::string confirmedKey(Slot slot);        // "sira_bluepivot" ...
std::string browsedKey(Slot slot);          // "sira_bluepivot2" ...
std::string lockKey(Slot slot, int outfit); // "formalarLockStatusBluePivot7" ...
bool isBlue(Slot slot);

// Puts an outfit on a figure: the main texture of its child "Base_mesh" (a mesh's material, or a
// flat figure's sprite).
void wearOutfit(GameObject& figure, const std::string& texture);

} // namespace ok
