// The component's creation and start: the catalogue, the lock state and the first start's defaults,
// the operations, dressing a figure, and the gold labels.
#include "customization/Customization.hpp"

#include <charconv>

#include "match/match.hpp"
#include "platform/engine.hpp"
#include "platform/renderer.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"

namespace ok {

namespace {

// Sets up the outfit component in two phases. Creation registers the operations by name and sizes
// the price, red and lock lists to the catalogue; start then relies on those sizes when it fills
// the lock state, from the store or from first-start defaults, and dresses the slots. The store
// holds the lasting state, while lockStatus, the confirmed fields and shownGold_ are copies in
// memory that must follow it. After that, update compares the store's write count with the last
// one seen and refreshes the gold labels when the total differs.
constexpr const char* kSlotNames[] = {"bluepivot", "blueguard", "redpivot", "redguard"};
// Indexed by Slot like kSlotNames, so both must keep the enum's order. The strings become part of
// stored keys: changing one would orphan the values already saved under it.
constexpr const char* kLockNames[] = {"BluePivot", "BlueGuard", "RedPivot", "RedGuard"};
constexpr double kStartSettle = 0.1;

int slotIndex(Slot slot) {
    return static_cast<int>(slot);
}

// Reads the leading digits and stops at the first other character: "250 G" gives 250. Text that
// doesn't begin with a number, even one with a leading space, gives 0, as does a number too large
// for int.
int parsePrice(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

std::string confirmedKey(Slot slot) {
    return std::string("sira_") + kSlotNames[slotIndex(slot)];
}
// Kept apart from the confirmed key so that browsing can be cancelled: closing copies the
// confirmed value back over this one.
std::string browsedKey(Slot slot) {
    return confirmedKey(slot) + "2";
}
std::string lockKey(Slot slot, int outfit) {
    return std::string("formalarLockStatus") + kLockNames[slotIndex(slot)] + std::to_string(outfit);
}
bool isBlue(Slot slot) {
    return slot == Slot::BluePivot || slot == Slot::BlueGuard;
}

// Handles both kinds of figure, since the mesh child may carry a renderer, a sprite or both. A
// figure without that child stays as it is.
void wearOutfit(GameObject& figure, const std::string& texture) {
    Transform* mesh = figure.transform().find("Base_mesh");
    if (!mesh) return;
    if (auto* m = mesh->gameObject().getComponent<MeshRenderer>()) m->material.mainTexture = texture;
    if (auto* s = mesh->gameObject().getComponent<Sprite>()) s->spriteName = texture;
}

void Customization::awake() {
    using C = Customization;
    struct SlotOps {
        Slot slot;
        OperationName start, tab, right, left, buy;
    };
    const SlotOps slotOps[] = {
        {Slot::BluePivot, CustomizationOps::bluepivotStart, CustomizationOps::bluepivot,
         CustomizationOps::bluepivotRight, CustomizationOps::bluepivotLeft,
         CustomizationOps::BuyFormbluepivot},
        {Slot::BlueGuard, CustomizationOps::blueguardStart, CustomizationOps::blueguard,
         CustomizationOps::blueguardRight, CustomizationOps::blueguardLeft,
         CustomizationOps::BuyFormblueguard},
        {Slot::RedPivot, CustomizationOps::redpivotStart, CustomizationOps::redpivot,
         CustomizationOps::redpivotRight, CustomizationOps::redpivotLeft, CustomizationOps::BuyFormredpivot},
        {Slot::RedGuard, CustomizationOps::redguardStart, CustomizationOps::redguard,
         CustomizationOps::redguardRight, CustomizationOps::redguardLeft, CustomizationOps::BuyFormredguard},
    };
    for (const SlotOps& o : slotOps) {
        // Copied so that the lambdas capture the slot by value; `o` refers to a local array that
        // is gone by the time an operation runs.
        const Slot slot = o.slot;
        defineOperation(o.start, [this, slot] { dressFromConfirmed(slot); });
        defineOperation(o.tab, [this, slot] { showTab(slot); });
        defineOperation(o.right, [this, slot] { browse(slot, 1); });
        defineOperation(o.left, [this, slot] { browse(slot, -1); });
        defineOperation(o.buy, [this, slot] { buy(slot); });
    }
    defineOperation(CustomizationOps::formakontrol, &C::formakontrol);
    defineOperation(CustomizationOps::openCustomize, &C::openCustomize);
    defineOperation(CustomizationOps::closeCustomize, &C::closeCustomize);
    defineOperation(CustomizationOps::successcloseCustomize, &C::successcloseCustomize);
    defineOperation(CustomizationOps::randomCustFormsNormal, &C::randomCustFormsNormal);
    defineOperation(CustomizationOps::randomCustFormsMulti, &C::randomCustFormsNormal);
    defineOperation(CustomizationOps::randomCustFormsTournament, &C::randomCustFormsTournament);
    defineOperation(CustomizationOps::MatchSettingsPanelPanelIn, &C::MatchSettingsPanelPanelIn);
    defineOperation(CustomizationOps::MatchSettingsPanelPanelOut, &C::MatchSettingsPanelPanelOut);
    // Power-ups have just two states, so both arrows do the same toggle, whereas the weather
    // arrows need a direction.
    defineOperation(CustomizationOps::powerUpButtonRight, &C::powerUpToggle);
    defineOperation(CustomizationOps::powerUpButtonLeft, &C::powerUpToggle);
    defineOperation(CustomizationOps::WeatherButtonRight, [this] { weatherStep(1); });
    defineOperation(CustomizationOps::WeatherButtonLeft, [this] { weatherStep(-1); });
    defineRoutine(CustomizationRoutines::setet, &C::setet);
    defineRoutine(CustomizationRoutines::closeCustomizenum, &C::closeCustomizenum);
    defineRoutine(CustomizationRoutines::successCloseCustomizenum, &C::successCloseCustomizenum);
    prepareCatalogue();
}

void Customization::prepareCatalogue() {
    customizeRange = static_cast<int>(Blue_formalar.size());
    Red_formalar = Blue_formalar;
    // Both teams share one numbering: outfit n is the same texture in either list, except outfit
    // 0, which is the red team's own.
    if (!Red_formalar.empty()) Red_formalar[0] = Red_forma1;
    formaFiyatListesiGoldint.resize(formaFiyatListesiGold.size());
    // Entry 0 is not parsed and keeps whatever value the scene gave it.
    for (size_t i = 1; i < formaFiyatListesiGold.size(); ++i)
        formaFiyatListesiGoldint[i] = parsePrice(formaFiyatListesiGold[i]);
    // Resizing keeps the scene's entries and adds missing ones as locked. Each list then has
    // exactly customizeRange entries, which loadLockState needs for its unchecked indexing.
    for (auto& list : lockStatus)
        list.resize(customizeRange, true);
}

void Customization::start() {
    startRoutine(CustomizationRoutines::setet);
    for (Slot slot : kSlots)
        confirmedField(slot) = store().getInt(confirmedKey(slot));
    for (Slot slot : kSlots)
        dressFromConfirmed(slot);
    startDummyPositions.clear();
    // A slot without a figure group still adds a zero vector, so positions stay aligned with the
    // slot indices.
    for (const SlotObjects& s : slots)
        startDummyPositions.push_back(s.figureGroup ? s.figureGroup->transform().position() : Vec3{});
}

Routine Customization::setet() {
    showMatchSettings();
    // Tab 0, the blue pivot's, is the one openCustomize will show first.
    store().setInt("sira_customizePanel", 0);
    // Nonzero once the defaults have been written, so saved gold and locks are not overwritten on
    // later starts.
    if (store().getInt("FirstLogin") != 0)
        loadLockState();
    else
        writeFirstStartDefaults();
    co_await wait(kStartSettle);
}

void Customization::loadLockState() {
    showGold(store().getInt("currentGold_"));
    for (Slot slot : kSlots)
        for (int n = 0; n < customizeRange; ++n)
            lockStatus[slotIndex(slot)][n] = store().getInt(lockKey(slot, n)) != 0;
}

// All or nothing: a first start cut short starts over as a first start next time.
void Customization::writeFirstStartDefaults() {
    // The FirstLogin flag shares the transaction with the locks and gold, so it can't be set
    // without them. lockStatus is not touched here and keeps the values prepareCatalogue left.
    store().writeTogether([&] {
        for (Slot slot : kSlots)
            for (int n = 0; n < customizeRange; ++n)
                store().setInt(lockKey(slot, n), n == 0 ? 0 : 1);
        store().setInt("currentGold_", startingGold);
        store().setInt("FirstLogin", 1);
    });
    showGold(startingGold);
}

// Gold also changes elsewhere (a room fee); the labels follow the stored value, except while coins are
// still flying to them.
void Customization::update() {
    if (Match* mt = match(); mt && mt->goldLabelsHeld > 0) {
        goldReadAt_.reset(); // the labels were the coins' meanwhile: read again once they are back
        return;
    }
    // An empty goldReadAt_ equals no count, so the first frame, and the first one after the coins
    // land, gets past this check.
    if (goldReadAt_ == store().writes()) return; // nothing written since the last read
    goldReadAt_ = store().writes();
    const int gold = store().getInt("currentGold_");
    // The write count rises for other keys too, so the total itself decides whether the labels
    // need rewriting.
    if (gold != shownGold_) showGold(gold);
}

// Remembering the total here keeps update from writing it again after a purchase has already shown
// it.
void Customization::showGold(int gold) {
    shownGold_ = gold;
    for (Label* l : goldBarLabels)
        if (l) l->text = std::to_string(gold);
}

// Numbers outside the list count as locked: with 40 outfits, -1 and 40 are both refused. A stray
// stored number is therefore dropped on confirming and can't be bought.
bool Customization::locked(Slot slot, int outfit) const {
    const auto& list = lockStatus[slotIndex(slot)];
    return outfit < 0 || outfit >= static_cast<int>(list.size()) || list[outfit];
}

const std::string& Customization::outfitTexture(bool blueTeam, int outfit) const {
    const auto& list = blueTeam ? Blue_formalar : Red_formalar;
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return outfit >= 0 && outfit < static_cast<int>(list.size()) ? list[outfit] : none;
}

// An outfit number outside the team's list yields an empty texture, and the figure keeps what it
// wears.
void Customization::dressFigure(GameObject& figure, bool blueTeam, int outfit) const {
    const std::string& texture = outfitTexture(blueTeam, outfit);
    if (!texture.empty()) wearOutfit(figure, texture);
}

// Returns a reference so that callers can assign the slot's field through it.
int& Customization::confirmedField(Slot slot) {
    switch (slot) {
    case Slot::BluePivot:
        return sira_bluepivot;
    case Slot::BlueGuard:
        return sira_blueguard;
    case Slot::RedPivot:
        return sira_redpivot;
    case Slot::RedGuard:
        break;
    }
    return sira_redguard;
}

// Looks on this component's own object at each call; callers check the result for null before
// using it.
Match* Customization::match() const {
    return gameObject().getComponent<Match>();
}

} // namespace ok
