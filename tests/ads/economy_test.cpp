// Gold as the player earns it: the daily reward on a moving clock, the rewarded clip's reward, the win's
// coins, the claim lock and the gold-short panels, in the whole game scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/economy_game.hpp"

namespace ok::testing {
namespace {

// The start-up itself writes the 150 gold, so nothing has been claimed here: the offer is open and
// its first 50 is still unpaid.
TEST(DailyReward, ANewPlayerHas150GoldAndIsOfferedTheDailyGoldBeforeThePromotion) {
    EconomyGame game;
    game.seconds(1);
    EXPECT_EQ(game.gold_(), 150);
    EXPECT_EQ(game.menuGoldLabel(), "150");
    EXPECT_TRUE(game.main().dailyRewardOpenFlag);
    EXPECT_TRUE(game.active("dailyRewPanel"));
    EXPECT_FALSE(game.active("AdsUnitInGamePanel")) << "the promotion never covers the daily gold";
    EXPECT_EQ(game.store().getInt("adsShowd"), 0);
}

// One claim a UTC day; consecutive days climb the ladder, a missed day starts it again, and a clock set
// back gives nothing until a day after the last claimed one.
struct ClockStep {
    // Goes into clockSeconds unchanged; its day number is at / 86400, rounded down.
    std::int64_t at; // seconds since 1970
    // Also decides what canClaim must answer: true exactly when this is above 0.
    int paid;        // the gold a claim at that moment pays (0: none)
};

TEST(DailyReward, OneClaimADayOnTheWallClockWhateverItsMoves) {
    const std::int64_t d = 20000 * kDay; // midnight of day 20000
    const std::vector<ClockStep> steps = {
        {d + 10, 50},             // first claim ever
        {d + kDay - 1, 0},        // the same day, a second before midnight
        {d + kDay, 75},           // just past midnight: the next rung
        {d - 5 * kDay, 0},        // clock set far back
        {d + kDay + 3600, 0},     // back to the claimed day
        {d + 2 * kDay + 1, 100},  // the third day in a row
        {d + 4 * kDay, 50},       // a missed day: the ladder starts again
        {d + 5 * kDay, 75},       //
        {d + 6 * kDay, 100},      //
        {d + 7 * kDay, 150},      //
        {d + 8 * kDay, 250},      // the top rung
        {d + 9 * kDay, 250},      // stays on top
        {d + 9 * kDay + 7200, 0}, //
    };
    EconomyGame game;
    // Starts from the start-up's 150; the nine paying steps add 1100, so the run ends at 1250.
    int expected = game.gold_();
    for (const ClockStep& step : steps) {
        game.clockSeconds = step.at;
        // Asked before the claim, because a paid claim uses up the day and turns the answer to
        // false.
        EXPECT_EQ(game.daily().canClaim(), step.paid > 0) << "at " << step.at;
        // Called on the unpaid steps too, to show that a refused claim leaves the gold as it was.
        game.call(DailyRewardsOps::claimDailyReward);
        expected += step.paid;
        EXPECT_EQ(game.gold_(), expected) << "at " << step.at;
        // Runs 210 frames of game time; clockSeconds moves only by assignment, so the day stays
        // the one the step chose.
        game.seconds(3.5); // the claim's animation and the panel's closing
    }
}

// The balance and the labels run apart: after the claim the label still shows 150 at 0.5 s, shows
// 200 by about 1.2 s, and the open flag is down by about 2.7 s. Anything that needs the true
// balance must read the store, not a label.
TEST(DailyReward, AClaimStoresThePrizeAtOnceTheLabelsFollowTheCoinsAndEscapeWaits) {
    EconomyGame game;
    game.seconds(0.5);
    ASSERT_TRUE(game.main().dailyRewardOpenFlag);
    game.call(DailyRewardsOps::claimDailyReward);
    EXPECT_EQ(game.gold_(), 200) << "stored with the claim";
    EXPECT_EQ(game.store().getInt("LastReward"), 1);
    // The key holds a day number, not seconds: 1728000010 / 86400 is stored as 20000, which drops
    // the time of day.
    EXPECT_EQ(game.store().getInt("LastRewardTime"), game.clockSeconds / kDay);
    game.seconds(0.5);
    EXPECT_EQ(game.menuGoldLabel(), "150") << "the coins are still flying";
    game.pressEscape();
    EXPECT_TRUE(game.main().dailyRewardOpenFlag) << "not closable while claiming";
    game.seconds(0.7);
    EXPECT_EQ(game.menuGoldLabel(), "200");
    EXPECT_NE(game.menu().dailyrewLabelAmounthtext1->text.find("50"), std::string::npos);
    game.seconds(1.5);
    EXPECT_FALSE(game.main().dailyRewardOpenFlag) << "the coins close the panel";
    game.seconds(0.5);
    EXPECT_FALSE(game.active("dailyRewPanel"));
    // Called straight on the operation with the panel already closed, so the claim itself has to
    // refuse the second payment of the day.
    game.call(DailyRewardsOps::claimDailyReward);
    EXPECT_EQ(game.gold_(), 200);
}

TEST(DailyReward, AClaimedDayIsNotOfferedAgainAfterARestart) {
    EconomyGame game;
    game.call(DailyRewardsOps::claimDailyReward);
    game.seconds(3);
    // Builds a new engine and scene on the same store and clockSeconds, so what was claimed
    // survives only through the store. References to components taken before this call are dead
    // after it.
    game.open();
    game.seconds(0.5);
    EXPECT_FALSE(game.main().dailyRewardOpenFlag);
    EXPECT_TRUE(game.active("AdsUnitInGamePanel")) << "with no daily gold, the promotion shows";
    EXPECT_EQ(game.gold_(), 200);
}

// ---- The rewarded clip ----

struct VideoCase {
    // Becomes the end of the generated test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    ShowResult result;
    int paid;
};

class RewardedVideoResults : public ::testing::TestWithParam<VideoCase> {};

TEST_P(RewardedVideoResults, OnlyAClipWatchedToTheEndPaysItsGoldOnce) {
    EconomyGame game;
    // The provider is set on the components of the loaded scene, so this has to follow the game's
    // construction and be repeated after another open().
    game.useScriptedAdverts();
    game.scripted.ready.insert(kRewardedPlacement);
    // A new player starts with the daily panel open; it is closed, and given a second to go,
    // before the clip is asked for.
    game.call(MainMenuScriptOps::closeDailyFull);
    game.seconds(1);
    game.call(MainScriptOps::admVidShow);
    ASSERT_EQ(game.scripted.shown, std::vector<std::string>{kRewardedPlacement});
    // The result is delivered inside this call, and the gold is checked before another frame runs:
    // the payment may not wait for the labels.
    game.scripted.report(GetParam().result);
    EXPECT_EQ(game.gold_(), 150 + GetParam().paid) << "the whole reward at once";
    // Long enough for the labels to finish counting, so a payment repeated by the animation would
    // show up in the stored gold.
    game.seconds(3);
    EXPECT_EQ(game.gold_(), 150 + GetParam().paid);
    EXPECT_EQ(game.menuGoldLabel(), std::to_string(150 + GetParam().paid));
}

INSTANTIATE_TEST_SUITE_P(Results, RewardedVideoResults,
                         ::testing::Values(VideoCase{"finished", ShowResult::Finished, 120},
                                           VideoCase{"skipped", ShowResult::Skipped, 0},
                                           VideoCase{"failed", ShowResult::Failed, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RewardedVideo, TheLabelsCountUpInTenStepsAndTheShopsPanelClosesWithItsFiguresBack) {
    EconomyGame game;
    game.useScriptedAdverts();
    game.scripted.ready.insert(kRewardedPlacement);
    game.call(MainMenuScriptOps::closeDailyFull);
    game.seconds(1);
    GameObject& figure = game.object("dummybluepivot");
    // Copied before the form opens, because opening it moves the figure to x 1000.
    const Vec3 home = figure.transform().position();
    game.call(MainScriptOps::insuffGold_formOpen);
    EXPECT_TRUE(game.main().insufficientGoldFormOpenFlag);
    EXPECT_EQ(figure.transform().position().x, 1000);
    game.call(MainScriptOps::admVidShow);
    game.scripted.report(ShowResult::Finished);
    // No frame has run since the report, so the form's flag and the figure must be restored within
    // the result's own handling.
    EXPECT_FALSE(game.main().insufficientGoldFormOpenFlag);
    EXPECT_EQ(figure.transform().position().x, home.x);
    std::vector<std::string> shown;
    // Samples the label after each of 150 frames (2.5 s) and keeps a text only when it differs
    // from the last one kept.
    for (int i = 0; i < 150; ++i) {
        game.frames(1);
        if (shown.empty() || shown.back() != game.menuGoldLabel()) shown.push_back(game.menuGoldLabel());
    }
    // The reward of 120 in ten steps is 12 a step: 150, 162, 174 and so on up to 270, eleven texts
    // with the starting one.
    std::vector<std::string> expected = {"150"};
    for (int step = 1; step <= 10; ++step)
        expected.push_back(std::to_string(150 + 12 * step));
    EXPECT_EQ(shown, expected);
}

TEST(HouseAdverts, TheRewardedClipPaysOnlyWhenWatchedToTheEnd) {
    EconomyGame game;
    game.call(MainMenuScriptOps::closeDailyFull);
    game.seconds(1);
    game.call(MainScriptOps::admVidShow);
    ASSERT_TRUE(game.active("houseRewardedClip"));
    // The skip comes at 10 s, well into the clip, and still pays nothing.
    game.seconds(10);
    game.call(HouseAdsOps::skipRewarded);
    game.seconds(3);
    EXPECT_EQ(game.gold_(), 150) << "skipped";
    EXPECT_FALSE(game.active("houseRewardedClip"));

    game.call(MainScriptOps::admVidShow);
    // The second clip starts from zero: were the 10 s already watched carried over, it would pay
    // after about 5 s. Its end is bracketed between 14.5 s and 15.5 s.
    game.seconds(14.5);
    EXPECT_EQ(game.gold_(), 150);
    game.seconds(1);
    EXPECT_EQ(game.gold_(), 270) << "watched to the end";
    EXPECT_FALSE(game.house().showing());
    game.seconds(3);
    EXPECT_EQ(game.gold_(), 270);
}

TEST(HouseAdverts, AFullScreenAdvertClosesOnlyAfterTwoSecondsAndTheBannerShows) {
    EconomyGame game;
    game.seconds(1);
    EXPECT_TRUE(game.active("houseBanner"));
    game.call(adsManagerOps::showIntAd);
    ASSERT_TRUE(game.active("houseFullScreen"));
    game.seconds(1.5);
    game.call(HouseAdsOps::closeFullScreen);
    // Brings the advert to 2.0 s. The early close must have been dropped, not kept for later, so a
    // fresh call is needed to close it.
    game.seconds(0.5);
    EXPECT_TRUE(game.active("houseFullScreen")) << "not closable yet";
    game.call(HouseAdsOps::closeFullScreen);
    game.seconds(0.5);
    EXPECT_FALSE(game.active("houseFullScreen"));
}

TEST(HouseAdverts, AdsFreeHidesEveryAdvert) {
    // Written before the scenes are registered and loaded, so the setting is already there when
    // the adverts start up.
    EconomyGame game([](Store& s) { s.setInt("adsFree", 1); });
    game.call(MainMenuScriptOps::closeDailyFull);
    game.seconds(2);
    EXPECT_FALSE(game.active("houseBanner"));
    game.call(adsManagerOps::requestIntAd);
    game.call(adsManagerOps::showIntAd);
    game.call(MainScriptOps::admVidShow);
    game.frames(1);
    EXPECT_FALSE(game.active("houseFullScreen"));
    EXPECT_FALSE(game.active("houseRewardedClip"));

    // The same requests again on a provider that records them. Its placements are ready, so an
    // empty record can only come from adsFree and not from a lack of adverts.
    game.useScriptedAdverts();
    game.scripted.ready = {kVideoPlacement, kBannerPlacement};
    game.call(adsManagerOps::requestIntAd);
    game.call(adsManagerOps::showIntAd);
    // Even hiding is not passed on to the provider, which is why bannerHidden stays false below.
    game.rewarded().hideBanner();
    EXPECT_EQ(game.scripted.initializations, 0);
    EXPECT_TRUE(game.scripted.shown.empty());
    EXPECT_FALSE(game.scripted.bannerHidden);
}

TEST(HouseAdverts, TheWrappersInitialiseAndShowThroughTheProvider) {
    EconomyGame game;
    game.useScriptedAdverts();
    // With nothing ready the request is dropped, not queued: the list at the end holds just the
    // one advert from the later call.
    game.call(adsManagerOps::showIntAd);
    EXPECT_TRUE(game.scripted.shown.empty()) << "no placement ready";
    game.call(adsManagerOps::requestIntAd);
    EXPECT_EQ(game.scripted.initializations, 1);
    game.scripted.ready.insert(kVideoPlacement);
    game.call(adsManagerOps::showIntAd);
    EXPECT_EQ(game.scripted.shown, std::vector<std::string>{kVideoPlacement});
}

// ---- Wins and the claim lock ----

TEST(Gold, AWinsCoinsLandOnTheLabelsAfterTheGoldIsStored) {
    EconomyGame game;
    game.call(MainMenuScriptOps::closeDailyFull);
    game.seconds(1);
    // The routine runs up to its first wait inside this call, which is why the 50 is in the store
    // before any frame has run.
    game.main().startRoutine(MainScriptRoutines::gainGoldAnim, 50);
    EXPECT_EQ(game.gold_(), 200);
    game.seconds(0.7);
    EXPECT_TRUE(game.active("flightGoldBar"));
    EXPECT_EQ(game.object("flightGoldLabel").getComponent<Label>()->text, "150");
    EXPECT_EQ(game.object("goldGainLabel").getComponent<Label>()->text, "+50");
    // At 1.5 s in all, the flying label and the menu's label have both caught up with the stored
    // 200.
    game.seconds(0.8);
    EXPECT_EQ(game.object("flightGoldLabel").getComponent<Label>()->text, "200");
    EXPECT_EQ(game.menuGoldLabel(), "200");
    EXPECT_EQ(game.gold_(), 200);
}

TEST(Gold, TwoTournamentClaimsWithinThreeSecondsPayOnce) {
    EconomyGame game;
    game.seconds(0.5);
    EXPECT_TRUE(game.gold().claimTournamentGold(300, false));
    game.seconds(2.9);
    // Refused at 2.9 s. The refusal must not start the lock anew, or the claim 0.2 s later, 3.1 s
    // after the first, would fail as well.
    EXPECT_FALSE(game.gold().claimTournamentGold(300, false));
    EXPECT_EQ(game.gold_(), 450);
    game.seconds(0.2);
    EXPECT_TRUE(game.gold().claimTournamentGold(300, true));
    EXPECT_EQ(game.gold_(), 750);
}

TEST(Gold, ATournamentClaimIsStoredWithItsRecordAndNotAtAllWhenTheRecordFails) {
    EconomyGame game;
    game.seconds(0.5);
    EXPECT_TRUE(
        game.gold().claimTournamentGold(100, false, [&] { game.store().setInt("cupRewardTaken", 1); }));
    EXPECT_EQ(game.gold_(), 250);
    EXPECT_EQ(game.store().getInt("cupRewardTaken"), 1);

    // Gets past the three-second claim lock; otherwise the next claim would be refused before it
    // reached the failing write.
    game.seconds(3.1);
    // Only the record's key fails, so a gold write by itself would succeed; the unchanged 250
    // shows that the two stand or fall together.
    game.store().failWritesWhen([](std::string_view key) { return key == "cupRewardTaken"; });
    EXPECT_THROW(
        game.gold().claimTournamentGold(100, false, [&] { game.store().setInt("cupRewardTaken", 2); }),
        StoreError);
    game.store().failWritesWhen({});
    EXPECT_EQ(game.gold_(), 250) << "no gold without its record";
}

// The banner comes up within a check (0.25 s of game time) of its placement getting ready, and a paused
// game does not bring it up.
TEST(HouseAdverts, TheBannerWaitsForItsPlacementInGameTime) {
    EconomyGame game;
    game.useScriptedAdverts();
    game.rewarded().start(); // the start-up's banner check again, now on the scripted provider
    game.seconds(1);
    EXPECT_TRUE(game.scripted.bannerShown.empty());
    game.engine().time().setTimeScale(0);
    // Made ready during the pause, so that stopped game time is all that holds the banner back;
    // the frames themselves go on running.
    game.scripted.ready.insert(kBannerPlacement);
    game.seconds(1);
    EXPECT_TRUE(game.scripted.bannerShown.empty()) << "paused";
    game.engine().time().setTimeScale(1);
    // Comes to 16 frames, about 0.267 s, just over one check interval.
    game.seconds(0.27);
    EXPECT_EQ(game.scripted.bannerShown, kBannerPlacement);
}

TEST(Gold, EscapeClosesTheOpenGoldPanel) {
    EconomyGame game;
    game.call(MainMenuScriptOps::closeDailyFull);
    game.seconds(1);
    game.call(MainScriptOps::inGoldPanelOpen);
    EXPECT_TRUE(game.main().inClickGoldOpenFlag);
    game.pressEscape();
    EXPECT_FALSE(game.main().inClickGoldOpenFlag);
    // The flag falls with the key press; the panel object gets another half second before it must
    // be inactive.
    game.seconds(0.5);
    EXPECT_FALSE(game.active("clickGoldPanel"));
}

// ---- The cross-promotion ----

TEST(CrossPromotion, SkippedStartsCountDownAndTheStoreControlOpensThePageAndCloses) {
    const auto returning = [](int skip) {
        return [skip](Store& s) {
            // Read as a day number this lies far in the future, so the daily gold is refused as
            // for a clock set back and cannot hold off the promotion.
            s.setInt("LastRewardTime", 1000000); // today's gold taken
            s.setInt("adsShowd", skip);
        };
    };
    EconomyGame game(returning(2));
    game.seconds(0.5);
    EXPECT_FALSE(game.active("AdsUnitInGamePanel"));
    EXPECT_EQ(game.store().getInt("adsShowd"), 1);
    // Opened without a writer, so the count left in the store carries on: 2 becomes 1, then 0, and
    // the third start shows the promotion.
    game.open();
    game.seconds(0.5);
    EXPECT_FALSE(game.active("AdsUnitInGamePanel"));
    EXPECT_EQ(game.store().getInt("adsShowd"), 0);
    game.open();
    std::vector<std::string> opened;
    // Set after the last open(), which made a new component, and before the control is used, so
    // the link lands in this list.
    game.promotion().openLink = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    game.seconds(0.5);
    ASSERT_TRUE(game.active("AdsUnitInGamePanel"));
    game.call(pelvor_adsOps::linkOpeningOnStore);
    game.seconds(0.5);
    EXPECT_EQ(opened, std::vector<std::string>{kCrossPromotionPage});
    // rfind from position 0 can match only at the very start, so this tests the prefix.
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
    EXPECT_FALSE(game.active("AdsUnitInGamePanel"));
    EXPECT_EQ(game.store().getInt("adsShowd"), 0);
}

} // namespace
} // namespace ok::testing
