// The cup's rules on a real store file: the three cups from fee to reward, the locks, the draw, a
// restart between any two steps and a write failing in the middle of a claim.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "../platform/scratch_dir.hpp"
#include "assets/textures.hpp"
#include "match/TournamentCup.hpp"
#include "platform/store.hpp"

namespace ok {
namespace {

// Each test gets its own scratch directory and one store file in it. The members' order matters:
// dir is built before store, which needs its path, and is destroyed after it, so the store is
// closed before its directory goes.
class Cup : public ::testing::Test {
  protected:
    test::ScratchDir dir;
    std::optional<Store> store{Store::open(dir / "store.sqlite3")};
    // The fixed seed makes every run draw the same. restart() leaves this stream alone, so it
    // carries on where it stood.
    Random play{7};

    // A closed and reopened store: what a restarted game sees.
    void restart() {
        // The old store has to be closed first: emplace alone would evaluate Store::open while the
        // previous store still held the same file.
        store.reset();
        store.emplace(Store::open(dir / "store.sqlite3"));
    }
    // Call it afresh rather than keep the reference, because restart() destroys the Store that an
    // earlier call returned.
    Store& s() { return *store; }
    int gold() { return s().getInt("currentGold_"); }
    // Match 1 is the semi-final and 2 the final. The order counts: once the match number is stored
    // and no win is recorded, the cup already reads as lost, which is the state the restart test
    // stops in.
    void playMatch(int match, bool won) {
        cup::startMatch(s(), play, match);
        s().setInt("tournamentMatchStatus", match); // what the one-player start records
        cup::recordResult(s(), play, won);
    }
};

enum class Ends { SemiFinalLost, FinalLost, Champion };

struct Case {
    int cup;
    Ends ends;
    // The gold paid by the claim, with the fee not taken off.
    int reward;
    const char* unlocks; // nullptr when nothing new is unlocked
};

TEST_F(Cup, EveryCupAndOutcomePaysItsRewardOnceAndEndsTheCup) {
    const Case cases[] = {
        {1, Ends::SemiFinalLost, 25, nullptr},
        {1, Ends::FinalLost, 100, nullptr},
        {1, Ends::Champion, 250, "tournament_1completed_1time"},
        {2, Ends::SemiFinalLost, 60, nullptr},
        {2, Ends::FinalLost, 300, nullptr},
        {2, Ends::Champion, 600, "tournament_2completed_1time"},
        {3, Ends::SemiFinalLost, 200, nullptr},
        {3, Ends::FinalLost, 800, nullptr},
        {3, Ends::Champion, 1500, "tournament_2completed_1time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cup " << c.cup << " reward " << c.reward);
        // All nine cases share one store, so gold and unlock keys of the case before would
        // otherwise leak into this one.
        s().deleteAll();
        s().setInt("currentGold_", 1000);
        // Cup 2 is locked until cup 1 has been won; for cup 3 both keys are set.
        if (c.cup >= 2) s().setInt("tournament_1completed_1time", 1);
        if (c.cup == 3) s().setInt("tournament_2completed_1time", 1);
        // The fee comes from the cup's own terms, so this test proves that it is charged, while
        // the rewards above are fixed numbers.
        const int fee = cup::termsOf(c.cup).fee;

        ASSERT_EQ(cup::enter(s(), c.cup), cup::Entry::ChooseCountry);
        EXPECT_EQ(gold(), 1000 - fee);
        ASSERT_TRUE(cup::pickCountry(s(), play, tournamentCountries(), "GER"));
        EXPECT_EQ(cup::rewardDue(s()), 0) << "nothing is due before a match is decided";
        playMatch(1, c.ends != Ends::SemiFinalLost);
        // A lost semi-final ends the cup, so only the other two outcomes go on to match 2.
        if (c.ends != Ends::SemiFinalLost) {
            EXPECT_EQ(cup::rewardDue(s()), 0) << "a won semi-final is no end";
            playMatch(2, c.ends == Ends::Champion);
        }

        EXPECT_EQ(cup::claimReward(s()), c.reward);
        EXPECT_EQ(cup::claimReward(s()), 0) << "a second claim of the same result";
        // Read after both claims, so a double payment would show: the champion of cup 1 has 1000 -
        // 100 + 250 = 1150, not 1400.
        EXPECT_EQ(gold(), 1000 - fee + c.reward);
        EXPECT_EQ(cup::stageOf(s()), cup::Stage::NoCup);
        EXPECT_EQ(s().getString("currentCountry"), "");
        if (c.unlocks) {
            EXPECT_EQ(s().getInt(c.unlocks), 1);
        } else if (c.cup == 1) {
            // Only cup 1 can show this, since the set-up for cups 2 and 3 has already written the
            // key.
            EXPECT_EQ(s().getInt("tournament_1completed_1time"), 0) << "only a won cup unlocks";
        }
    }
}

TEST_F(Cup, LockedShortOrBusyCupsCostNothing) {
    // Enough for cup 1's fee of 100 but not for cup 2. The first refusal is still Locked, so the
    // lock is reported ahead of the missing gold.
    s().setInt("currentGold_", 250);
    EXPECT_EQ(cup::enter(s(), 2), cup::Entry::Locked);
    EXPECT_EQ(cup::enter(s(), 3), cup::Entry::Locked);
    s().setInt("tournament_1completed_1time", 1);
    EXPECT_EQ(cup::enter(s(), 2), cup::Entry::ShortOfGold);
    EXPECT_EQ(gold(), 250);

    ASSERT_EQ(cup::enter(s(), 1), cup::Entry::ChooseCountry);
    EXPECT_EQ(cup::enter(s(), 1), cup::Entry::ChooseCountry) << "re-entering before a country is chosen";
    // Cup 2 is unlocked by now and the 150 gold left is too little for it, yet the running cup
    // decides the answer.
    EXPECT_EQ(cup::enter(s(), 2), cup::Entry::Busy);
    ASSERT_TRUE(cup::pickCountry(s(), play, tournamentCountries(), "BRA"));
    EXPECT_EQ(cup::enter(s(), 1), cup::Entry::Fixture);
    EXPECT_EQ(gold(), 150) << "only the first entry pays";
}

TEST_F(Cup, AStrangeStoredCupNumberIsNoCup) {
    s().setInt("is_in_tournament", 1);
    // Cups run from 1 to 3. The other keys are filled in as for a cup under way, so the number 7
    // alone has to make this no cup.
    s().setInt("whichTournament", 7);
    s().setInt("tournamentMatchStatus", 2);
    s().setInt("tournament_firstMatch_Status", 1);
    s().setInt("tournament_secondMatch_Status", 1);
    EXPECT_EQ(cup::stageOf(s()), cup::Stage::NoCup);
    EXPECT_EQ(cup::claimReward(s()), 0);
}

TEST_F(Cup, OpponentsAreThreeOtherCountries) {
    const auto& countries = tournamentCountries();
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        s().deleteAll();
        // Writing the keys directly puts the cup at the choice of a country without gold or a fee.
        s().setInt("is_in_tournament", 1);
        s().setInt("whichTournament", 1);
        Random draw(seed);
        const std::string mine = countries[seed % countries.size()];
        ASSERT_TRUE(cup::pickCountry(s(), draw, countries, mine));
        // Starts with the player's own id, so four entries at the end mean three opponents that
        // differ from the player and from each other; ids 5, 9, 9, 2 would leave only three.
        std::set<int> ids{s().getInt("currentCountry_id")};
        for (const char* key : {"oppCountry_id1", "oppCountry_id2", "oppCountry_id3"}) {
            const int id = s().getInt(key);
            EXPECT_GE(id, 0);
            EXPECT_LT(id, cup::kCountries);
            ids.insert(id);
        }
        EXPECT_EQ(ids.size(), 4u) << "seed " << seed;
        EXPECT_EQ(countries[static_cast<size_t>(s().getInt("currentCountry_id"))], mine);
    }
    s().deleteAll();
    s().setInt("is_in_tournament", 1);
    s().setInt("whichTournament", 1);
    EXPECT_FALSE(cup::pickCountry(s(), play, countries, "XXX"));
    EXPECT_EQ(s().getInt("CountrySelected"), 0);
}

// A cup survives a restart after every step, and the bracket's decided outcome with it.
TEST_F(Cup, ARestartAfterAnyStepResumesTheCup) {
    s().setInt("currentGold_", 100);
    cup::enter(s(), 1);
    restart();
    EXPECT_EQ(cup::stageOf(s()), cup::Stage::Country);
    EXPECT_EQ(cup::enter(s(), 1), cup::Entry::ChooseCountry);
    cup::pickCountry(s(), play, tournamentCountries(), "JPN");
    restart();
    EXPECT_EQ(cup::stageOf(s()), cup::Stage::SemiFinal);
    EXPECT_EQ(cup::enter(s(), 1), cup::Entry::Fixture);
    cup::startMatch(s(), play, 1);
    s().setInt("tournamentMatchStatus", 1);
    // Killed mid-match: no win was recorded, so the semi-final counts as lost.
    restart();
    EXPECT_EQ(cup::stageOf(s()), cup::Stage::SemiFinalLost);
    EXPECT_EQ(cup::rewardDue(s()), 25);
    // The 100 gold went on the fee, the second enter took nothing, and rewardDue only tells the
    // amount without paying it.
    EXPECT_EQ(gold(), 0);
}

TEST_F(Cup, TheBracketCrownsTheSameCountryEveryTimeItIsShown) {
    std::set<int> champions;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        s().deleteAll();
        s().setInt("currentGold_", 100);
        Random draw(seed);
        cup::enter(s(), 1);
        cup::pickCountry(s(), draw, tournamentCountries(), "ESP");
        cup::startMatch(s(), draw, 1);
        s().setInt("tournamentMatchStatus", 1);
        // With the player out in the semi-final, the champion has to be another row than 0, the
        // player's own.
        cup::recordResult(s(), draw, false);
        const int champion = cup::championRow(s());
        restart();
        // The new store knows only what was written to the file, so an equal answer means the
        // champion was stored and not drawn again.
        EXPECT_EQ(cup::championRow(s()), champion);
        EXPECT_NE(champion, 0);
        champions.insert(champion);
    }
    EXPECT_GE(champions.size(), 2u) << "the rest of the cup is drawn, not fixed";
}

// A claim that fails part way (full disk, or the game killed) keeps neither the gold nor the end.
TEST_F(Cup, AClaimFailingPartWayPaysNothingAndKeepsTheCup) {
    s().setInt("currentGold_", 100);
    cup::enter(s(), 1);
    cup::pickCountry(s(), play, tournamentCountries(), "ITA");
    playMatch(1, true);
    playMatch(2, true);
    // Each key is written during a claim, so the failure strikes at three different points and has
    // to undo whatever was written before it.
    for (const char* failing : {"currentGold_", "whichTournament", "currentCountry"}) {
        SCOPED_TRACE(failing);
        s().failWritesWhen([failing](std::string_view key) { return key == failing; });
        EXPECT_THROW(cup::claimReward(s()), StoreError);
        s().failWritesWhen({});
        // Reopening makes the checks below read what really reached the file.
        restart();
        EXPECT_EQ(gold(), 0);
        EXPECT_EQ(cup::stageOf(s()), cup::Stage::Champion);
    }
    EXPECT_EQ(cup::claimReward(s()), 250);
    restart();
    EXPECT_EQ(cup::claimReward(s()), 0);
    EXPECT_EQ(gold(), 250);
}

} // namespace
} // namespace ok
