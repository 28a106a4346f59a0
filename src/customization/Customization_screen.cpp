// Dressing the figures, the customise screen's tabs, cancelling and confirming it, and the computer
// team's outfit.
#include "customization/Customization.hpp"

#include "match/match.hpp"
#include "platform/engine.hpp"
#include "platform/panel.hpp"
#include "platform/random.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"

namespace ok {

namespace {

constexpr float kCloseFade = 0.2f;

int slotIndex(Slot slot) {
    return static_cast<int>(slot);
}

void setShown(GameObject* o, bool shown) {
    if (o) o->setActive(shown);
}

// "sira_customizePanel" by tab: 0 blue pivot, 1 blue guard, 2 red pivot, 3 red guard.
constexpr Slot kTabOfPanel[] = {Slot::BluePivot, Slot::BlueGuard, Slot::RedPivot, Slot::RedGuard};

} // namespace

void Customization::dress(Slot slot, int outfit) {
    const std::string& texture = outfitTexture(isBlue(slot), outfit);
    if (texture.empty()) return;
    SlotObjects& s = slots[slotIndex(slot)];
    if (s.preview) wearOutfit(*s.preview, texture);
    if (s.player) wearOutfit(*s.player, texture);
}

void Customization::dressFromConfirmed(Slot slot) {
    const int confirmed = store().getInt(confirmedKey(slot));
    dress(slot, confirmed);
    showCounter(slot, confirmed);
}

void Customization::redressAll() {
    for (Slot slot : kSlots)
        confirmedField(slot) = store().getInt(confirmedKey(slot));
    for (Slot slot : kSlots)
        dressFromConfirmed(slot);
}

void Customization::openCustomize() {
    if (Match* m = match()) m->redCostimizeEnable = true;
    const int panel = store().getInt("sira_customizePanel");
    if (panel < 0 || panel > 3) return;
    showTab(kTabOfPanel[panel]);
    const bool twoPlayers = panel >= 2;
    setShown(slots[slotIndex(Slot::RedPivot)].tab, twoPlayers);
    setShown(slots[slotIndex(Slot::RedGuard)].tab, false);
    setShown(slots[slotIndex(Slot::BluePivot)].tab, true);
    setShown(slots[slotIndex(Slot::BlueGuard)].tab, false);
}

void Customization::showTab(Slot slot) {
    formakontrol();
    for (Slot each : kSlots) {
        SlotObjects& s = slots[slotIndex(each)];
        setShown(s.figureGroup, each == slot);
        setShown(s.arrows, each == slot);
        if (s.counter) s.counter->gameObject().setActive(each == slot);
        if (s.title) s.title->text = "BOXER";
    }
    setShown(BackgroundBlue, isBlue(slot));
    setShown(BackgroundRed, !isBlue(slot));
}

// Cancelling keeps the confirmed outfits, and drops whatever was browsed, so nothing browsed can be
// taken later without passing through the shop.
void Customization::closeCustomize() {
    if (Match* m = match()) m->redCostimizeEnable = false;
    startRoutine(CustomizationRoutines::closeCustomizenum);
}

Routine Customization::closeCustomizenum() {
    hideBuyButtons();
    for (Slot slot : kSlots)
        store().setInt(browsedKey(slot), store().getInt(confirmedKey(slot)));
    finishClosing();
    co_await wait(kCloseFade);
    engine().operations().callIfPresent(MainScriptOps::resetAllVariablesForQuit);
}

void Customization::successcloseCustomize() {
    if (Match* m = match()) m->redCostimizeEnable = false;
    startRoutine(CustomizationRoutines::successCloseCustomizenum);
}

// Confirming adopts a browsed outfit only when it is unlocked; a locked one is dropped.
Routine Customization::successCloseCustomizenum() {
    hideBuyButtons();
    store().writeTogether([&] {
        for (Slot slot : kSlots) {
            const int browsed = store().getInt(browsedKey(slot));
            if (locked(slot, browsed))
                store().setInt(browsedKey(slot), store().getInt(confirmedKey(slot)));
            else
                store().setInt(confirmedKey(slot), browsed);
        }
    });
    finishClosing();
    co_await wait(kCloseFade);
}

// Dresses every slot in its confirmed outfit, fades the screen out and switches it off after the fade.
void Customization::finishClosing() {
    redressAll();
    if (blueCustPanel)
        panel::close(*blueCustPanel, blueCustPanel->getComponent<Widget>(), kCloseFade, nullptr, kCloseFade);
    for (SlotObjects& s : slots)
        setShown(s.figureGroup, false);
    for (Slot slot : {Slot::RedPivot, Slot::RedGuard, Slot::BluePivot, Slot::BlueGuard})
        setShown(slots[slotIndex(slot)].tab, false);
}

// The computer's team: one outfit for both red players, any outfit, bought or not. It is a look, so it
// draws from the presentation stream and never changes a match.
void Customization::randomCustFormsNormal() {
    if (Red_formalar.empty()) return;
    const int k = presentationRandom().range(0, static_cast<int>(Red_formalar.size()));
    for (Slot slot : {Slot::RedPivot, Slot::RedGuard})
        if (GameObject* player = slots[slotIndex(slot)].player) wearOutfit(*player, Red_formalar[k]);
}

void Customization::randomCustFormsTournament() {}

} // namespace ok
