// The outfit shop: a fresh install, browsing, buying, and what leaving the customise screen keeps.
#include <gtest/gtest.h>

#include "assets/textures.hpp"
#include "customization/customization_fixture.hpp"
#include "platform/log.hpp"

namespace ok::testing {
namespace {

// Adds up the stored lock flags of one outfit over every slot in kSlots. A locked slot counts 1,
// so 0 means the outfit is free for the whole team and 4 means it is locked for all of it.
// Anything in between would mean that a purchase or the install wrote only some of the slots.
int lockedCount(Store& store, int outfit) {
    int locked = 0;
    for (Slot slot : kSlots)
        locked += store.getInt(lockKey(slot, outfit));
    return locked;
}

TEST_F(CustomizeScene, AFreshInstallHasOutfitZeroFreeTheRestLockedAndTheStartingGold) {
    EXPECT_EQ(store.getInt("currentGold_"), 150);
    EXPECT_EQ(store.getInt("FirstLogin"), 1);
    EXPECT_EQ(lockedCount(store, 0), 0);
    // The assertion stops at the first wrong outfit, so a broken install reports one index instead
    // of up to 39 failures.
    for (int outfit = 1; outfit < 40; ++outfit)
        ASSERT_EQ(lockedCount(store, outfit), 4) << outfit;
    for (Slot slot : kSlots) {
        EXPECT_EQ(store.getInt(confirmedKey(slot)), 0);
        EXPECT_EQ(store.getInt(browsedKey(slot)), 0);
    }
    EXPECT_EQ(text("menuGoldLabel"), "150");
    EXPECT_EQ(wornBy("BluePlayer2"), "outfit0");
    EXPECT_EQ(wornBy("RedPlayer2"), "outfitRed");
    // A restart does not give the starting gold again.
    store.setInt("currentGold_", 20);
    // The store holds 20 at this point, so if the install step ran a second time it would show as
    // 150.
    restart();
    EXPECT_EQ(store.getInt("currentGold_"), 20);
}

// Gold also changes outside the shop (a room fee): the labels follow the store, except while coins fly
// to them, and catch up once the coins are in.
TEST_F(CustomizeScene, TheGoldLabelsFollowTheStoreExceptWhileCoinsFly) {
    store.setInt("currentGold_", 90);
    frames(1);
    EXPECT_EQ(text("menuGoldLabel"), "90");
    // The hold is set by hand in place of a coin animation. The store drops to 70 while the label
    // has to stay at 90 for two frames.
    main().goldLabelsHeld = 1;
    store.setInt("currentGold_", 70);
    frames(2);
    EXPECT_EQ(text("menuGoldLabel"), "90");
    main().goldLabelsHeld = 0;
    frames(1);
    EXPECT_EQ(text("menuGoldLabel"), "70");
    // Coins counting up on the label, with nothing written meanwhile.
    main().goldLabelsHeld = 1;
    // This changes the label without touching the store, which still holds 70. After the hold
    // ends, no new write announces a change, so a label refreshed only when the stored gold
    // changes would be stuck at 65.
    object("MainObj").getComponent<Outfits>()->showGold(65);
    frames(1);
    main().goldLabelsHeld = 0;
    frames(1);
    EXPECT_EQ(text("menuGoldLabel"), "70");
}

TEST_F(CustomizeScene, BrowsingWrapsAndShowsThePriceOfALockedOutfit) {
    openOnePlayer();
    EXPECT_TRUE(shown("dummybluepivot"));
    EXPECT_FALSE(shown("redpivotTab"));
    EXPECT_EQ(text("bluepivot_Counterform"), "1 / 40");
    // One step left of outfit 0 wraps to index 39, and the counter shows the index plus one, hence
    // "40 / 40". Browsing moves only the "2" key. The outfit is locked, so the buy button with its
    // price takes the place of the start button.
    call(CustomizationOps::bluepivotLeft);
    EXPECT_EQ(store.getInt("sira_bluepivot2"), 39);
    EXPECT_EQ(text("bluepivot_Counterform"), "40 / 40");
    EXPECT_EQ(previewOf("dummybluepivot_"), "outfit39");
    EXPECT_TRUE(shown("BUYCURRENTFORMbluepivot"));
    EXPECT_FALSE(shown("_1playerStartButton"));
    EXPECT_EQ(text("priceBUYCURRENTFORMbluepivot"), "1000");
    // One step right of 39 wraps back to 0, which is free, so the two buttons change places again.
    call(CustomizationOps::bluepivotRight);
    EXPECT_EQ(store.getInt("sira_bluepivot2"), 0);
    EXPECT_FALSE(shown("BUYCURRENTFORMbluepivot"));
    EXPECT_TRUE(shown("_1playerStartButton"));
}

TEST_F(CustomizeScene, BuyingUnlocksTheOutfitForAllFourSlotsAndConfirmsIt) {
    call(MainMenuScriptOps::twoPlayerStart);
    frames(1);
    EXPECT_TRUE(shown("redpivotTab"));
    // Seven steps from outfit 0 browse to outfit 7. Its price equals the gold set next, so the
    // purchase must go through on equality and leave exactly 0.
    for (int i = 0; i < 7; ++i)
        call(CustomizationOps::redpivotRight);
    store.setInt("currentGold_", 100); // exactly the price
    log::Capture logs;
    call(CustomizationOps::BuyFormredpivot);
    EXPECT_TRUE(logs.contains("buy with gold"));
    EXPECT_EQ(store.getInt("currentGold_"), 0);
    EXPECT_EQ(store.getInt("sira_redpivot"), 7);
    // The purchase is made on the red forward's tab, yet the lock must be gone for the other slots
    // too. It is checked both in the raw keys and through locked(), so the two views have to
    // agree.
    EXPECT_EQ(lockedCount(store, 7), 0);
    for (Slot slot : kSlots)
        EXPECT_FALSE(outfits().locked(slot, 7));
    EXPECT_FALSE(shown("BUYCURRENTFORMredpivot"));
    EXPECT_TRUE(shown("_2playersStartButton"));
    EXPECT_EQ(wornBy("RedPlayer2"), "outfit7");
    frames(2);
    EXPECT_EQ(text("menuGoldLabel"), "0");
}

TEST_F(CustomizeScene, TooLittleGoldBuysNothing) {
    openOnePlayer();
    call(CustomizationOps::bluepivotRight);
    // The gold falls short of the price of outfit 1. The refusal must leave the gold, the
    // confirmed outfit and all four locks as they were, and the buy button stays up because the
    // locked outfit is still the browsed one.
    store.setInt("currentGold_", 99);
    log::Capture logs;
    call(CustomizationOps::BuyFormbluepivot);
    EXPECT_TRUE(logs.contains("no money"));
    EXPECT_EQ(store.getInt("currentGold_"), 99);
    EXPECT_EQ(store.getInt("sira_bluepivot"), 0);
    EXPECT_EQ(lockedCount(store, 1), 4);
    EXPECT_TRUE(shown("BUYCURRENTFORMbluepivot"));
}

// A write that fails part way through a purchase keeps none of it.
TEST_F(CustomizeScene, APurchaseThatCannotBeWrittenWholeChangesNothing) {
    openOnePlayer();
    call(CustomizationOps::bluepivotRight);
    // Only one write is refused, the red guard's lock for outfit 1. The gold, the confirmed outfit
    // and the other locks could still be written on their own, so the checks below hold only if
    // the purchase is kept whole or not at all.
    store.failWritesWhen([](std::string_view key) { return key == "formalarLockStatusRedGuard1"; });
    EXPECT_THROW(call(CustomizationOps::BuyFormbluepivot), StoreError);
    store.failWritesWhen({});
    EXPECT_EQ(store.getInt("currentGold_"), 150);
    EXPECT_EQ(store.getInt("sira_bluepivot"), 0);
    EXPECT_EQ(lockedCount(store, 1), 4);
}

// Leaving the screen never makes a locked outfit the player's own.
struct LeaveCase {
    const char* name;
    OperationName leave;
    int browseSteps; // from outfit 0: 1 is locked outfit 1
    // When true, outfit 1 is bought first and outfit 0 is confirmed again, so the case starts
    // owning outfit 1 but not wearing it.
    bool unlockFirst;
    // The outfit expected in the confirmed key, in the browsed key and on the blue forward alike.
    int confirmedAfter;
};

class LeavingTheScreen : public CustomizeScene, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTheScreen, KeepsOnlyOutfitsThePlayerOwns) {
    const LeaveCase& c = GetParam();
    if (c.unlockFirst) {
        store.setInt("currentGold_", 1000);
        openOnePlayer();
        call(CustomizationOps::bluepivotRight);
        call(CustomizationOps::BuyFormbluepivot);
        call(CustomizationOps::bluepivotLeft); // back to outfit 0, confirmed stays 1 until leaving
        call(CustomizationOps::successcloseCustomize);
        seconds(0.5);
        // Outfit 0 has to be the confirmed one again here. Otherwise a 1 found at the end could be
        // left over from the purchase instead of coming from the way of leaving under test.
        ASSERT_EQ(store.getInt("sira_bluepivot"), 0);
    }
    openOnePlayer();
    for (int i = 0; i < c.browseSteps; ++i)
        call(CustomizationOps::bluepivotRight);
    call(c.leave);
    seconds(0.5);
    // Both keys must agree after leaving: a browsed outfit that was not kept is dropped, so the
    // browsed key does not stay on 1 when the confirmed one is 0.
    EXPECT_EQ(store.getInt("sira_bluepivot"), c.confirmedAfter);
    EXPECT_EQ(store.getInt("sira_bluepivot2"), c.confirmedAfter);
    EXPECT_EQ(wornBy("BluePlayer2"), outfitSpriteName(c.confirmedAfter));
    // Switching tabs is the one way of leaving that keeps the screen open, so there the blue panel
    // stays shown and redCostimizeEnable is true; the other two operations must turn both off.
    const bool closes = c.leave.text != CustomizationOps::formakontrol.text;
    EXPECT_EQ(shown("blueCustPanel"), !closes);
    EXPECT_EQ(main().redCostimizeEnable, !closes);
}

// A locked outfit 1 ends at 0 whichever way the player leaves. With outfit 1 owned, the operation
// decides: confirming keeps 1, cancelling goes back to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeavingTheScreen,
    ::testing::Values(LeaveCase{"CancelALocked", CustomizationOps::closeCustomize, 1, false, 0},
                      LeaveCase{"ConfirmALocked", CustomizationOps::successcloseCustomize, 1, false, 0},
                      LeaveCase{"ConfirmAnOwned", CustomizationOps::successcloseCustomize, 1, true, 1},
                      LeaveCase{"CancelAnOwned", CustomizationOps::closeCustomize, 1, true, 0},
                      LeaveCase{"SwitchTabOnALocked", CustomizationOps::formakontrol, 1, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomizeScene, TheComputersTeamWearsOneOutfitAndNoKeyChanges) {
    store.setInt("sira_customizePanel", 0);
    call(MainScriptOps::onePlayergo);
    // The two red players are compared with each other, not with a fixed outfit, so the test holds
    // whichever one is picked. The keys still at 0 show that the pick was not saved as the
    // player's choice.
    EXPECT_EQ(wornBy("RedPlayer1"), wornBy("RedPlayer2"));
    EXPECT_EQ(store.getInt("sira_redpivot"), 0);
    EXPECT_EQ(store.getInt("sira_redguard"), 0);
}

} // namespace
} // namespace ok::testing
