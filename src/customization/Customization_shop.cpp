// Browsing the catalogue, buying an outfit and reconciling browsed with confirmed outfits.
#include "customization/Customization.hpp"

#include "match/match.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {

int slotIndex(Slot slot) {
    return static_cast<int>(slot);
}

void setShown(GameObject* o, bool shown) {
    if (o) o->setActive(shown);
}

} // namespace

void Customization::browse(Slot slot, int step) {
    if (customizeRange == 0) return;
    const int was = store().getInt(browsedKey(slot));
    const int b = ((was + step) % customizeRange + customizeRange) % customizeRange;
    store().setInt(browsedKey(slot), b);
    dress(slot, b);
    SlotObjects& s = slots[slotIndex(slot)];
    if (locked(slot, b)) {
        setShown(_1playerStartButton, false);
        setShown(_2playersStartButton, false);
        for (SlotObjects& other : slots)
            setShown(other.buyButton, &other == &s);
        if (s.price && b < static_cast<int>(formaFiyatListesiGold.size()))
            s.price->text = formaFiyatListesiGold[b];
    } else {
        hideBuyButtons();
        showStartButtonOfFlow();
    }
    showCounter(slot, b);
}

// Gold, the slot's confirmed outfit and the four lock keys are written in one transaction: a purchase
// cut short by a crash leaves neither the gold spent without the outfit nor the outfit without the gold.
void Customization::buy(Slot slot) {
    const int b = store().getInt(browsedKey(slot));
    if (b < 0 || b >= customizeRange || b >= static_cast<int>(formaFiyatListesiGoldint.size())) return;
    // The buy button only shows on locked outfits; an unlocked one is never paid for twice.
    if (!locked(slot, b)) return;
    const int price = formaFiyatListesiGoldint[b];
    const int gold = store().getInt("currentGold_");
    if (gold < price) {
        log::debug("no money");
        engine().operations().callIfPresent(MainScriptOps::insuffGold_formOpen);
        return;
    }
    log::debug("buy with gold");
    if (Effects* fx = effectsOf(*this)) fx->coin_spending();
    store().writeTogether([&] {
        store().setInt("currentGold_", gold - price);
        store().setInt(confirmedKey(slot), b);
        for (Slot each : kSlots)
            store().setInt(lockKey(each, b), 0);
    });
    for (Slot each : kSlots)
        lockStatus[slotIndex(each)][b] = false;
    confirmedField(slot) = b;
    showGold(gold - price);
    hideBuyButtons();
    showStartButtonOfFlow();
}

void Customization::formakontrol() {
    for (Slot slot : kSlots) {
        const int browsed = store().getInt(browsedKey(slot));
        if (locked(slot, browsed)) {
            redressAll();
            store().setInt(browsedKey(slot), store().getInt(confirmedKey(slot)));
        } else {
            store().setInt(confirmedKey(slot), browsed);
            redressAll();
            hideBuyButtons();
            showStartButtonOfFlow();
        }
    }
}

void Customization::showStartButtonOfFlow() {
    const bool onePlayer = currentStartStatus == "1";
    setShown(_1playerStartButton, onePlayer);
    setShown(_2playersStartButton, !onePlayer);
}

void Customization::hideBuyButtons() {
    for (SlotObjects& s : slots)
        setShown(s.buyButton, false);
}

void Customization::showCounter(Slot slot, int outfit) {
    Label* counter = slots[slotIndex(slot)].counter;
    if (counter && outfit >= 0 && outfit < 40)
        counter->text = std::to_string(outfit + 1) + " / " + std::to_string(customizeRange);
}

} // namespace ok
