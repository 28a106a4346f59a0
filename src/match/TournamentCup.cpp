/*
 * Keeps a cup's progress as keys in the store and works out the stage, the reward and the bracket
 * rows from them on demand. The order is enter, pickCountry, startMatch and recordResult for the
 * semi-final, the same two again after a win, then claimReward, which pays and clears the cup
 * through endCup. stageOf is the shared reading of progress that rewardDue and championRow build
 * on. recordResult reads tournamentMatchStatus but does not advance it, so it must already be 1
 * for the semi-final or 2 for the final when a result arrives.
 */
#include "match/TournamentCup.hpp"

#include <algorithm>

#include "platform/log.hpp"
#include "platform/store.hpp"

namespace ok::cup {

namespace {
constexpr const char* kGold = "currentGold_";
// After a lost semi-final: 1 when the other finalist beats the player's conqueror. Drawn once, with
// the result, so reopening the fixture never crowns someone else.
constexpr const char* kRestWinner = "tournament_restWinner";

constexpr const char* kOpponentKeys[] = {"oppCountry_id1", "oppCountry_id2", "oppCountry_id3"};

bool inCup(const Store& store) {
    return store.getInt("is_in_tournament") == 1;
}
} // namespace

int cupInProgress(const Store& store) {
    const int cup = store.getInt("whichTournament");
    return inCup(store) && cup >= 1 && cup <= kCups ? cup : 0;
}

// Cup 1 is index 0. The index is not range-checked, so a 0 from cupInProgress must be ruled out
// first, as rewardDue does.
const CupTerms& termsOf(int cup) {
    return kTerms[static_cast<size_t>(cup - 1)];
}

bool isUnlocked(const Store& store, int cup) {
    const std::string_view key = termsOf(cup).unlockedBy;
    return key.empty() || store.getInt(key) == 1;
}

Entry enter(Store& store, int cup) {
    if (!isUnlocked(store, cup)) {
        log::debug(cup == 2 ? "amateur tamamla" : "senior tamamla");
        return Entry::Locked;
    }
    if (inCup(store)) {
        // A stored cup number outside 1 to 3 reads as 0 here, so it also answers Busy.
        if (cupInProgress(store) != cup) return Entry::Busy;
        if (store.getInt("CountrySelected") == 1) {
            log::debug("sonradan girdin fikstur acildi");
            return Entry::Fixture;
        }
        return Entry::ChooseCountry;
    }
    const int fee = termsOf(cup).fee;
    const int gold = store.getInt(kGold);
    // Gold equal to the fee is enough: 100 gold enters cup 1 and leaves 0.
    if (gold < fee) return Entry::ShortOfGold;
    store.writeTogether([&] {
        store.setInt(kGold, gold - fee);
        store.setInt("is_in_tournament", 1);
        store.setInt("whichTournament", cup);
    });
    return Entry::ChooseCountry;
}

bool pickCountry(Store& store, Random& play, const std::vector<std::string>& countries,
                 std::string_view country) {
    if (cupInProgress(store) == 0 || store.getInt("CountrySelected") == 1) return false;
    const int pool = std::min(kCountries, static_cast<int>(countries.size()));
    const auto found = std::find(countries.begin(), countries.begin() + pool, country);
    // With fewer than four countries the draw below could never collect four different indices and
    // would loop forever. A country listed only past the first kCountries entries counts as not
    // found.
    if (pool < 4 || found == countries.begin() + pool) return false;
    std::vector<int> taken{static_cast<int>(found - countries.begin())};
    // The player's index is already in taken, so a draw that hits it is thrown away like any
    // repeat. With the player at 5, draws of 5, 9, 9, 2, 11 leave {5, 9, 2, 11}, and the opponents
    // are 9, 2 and 11.
    while (taken.size() < 4) {
        const int drawn = play.range(0, pool);
        if (std::find(taken.begin(), taken.end(), drawn) == taken.end()) taken.push_back(drawn);
    }
    store.writeTogether([&] {
        store.setString("currentCountry", country);
        store.setInt("CountrySelected", 1);
        store.setInt("currentCountry_id", taken[0]);
        for (int i = 0; i < 3; ++i)
            store.setInt(kOpponentKeys[i], taken[static_cast<size_t>(i + 1)]);
    });
    log::debug("ilk girdin fikstur acildi");
    return true;
}

void startMatch(Store& store, Random& play, int match) {
    store.writeTogether([&] {
        store.setInt("isThisTournamentMatch", 1);
        store.setInt("turnuvaReadymatch1Start", match == 1 ? 1 : 0);
        store.setInt("turnuvaReadymatch2Start", match == 2 ? 1 : 0);
        // Starting match 2 must leave this draw alone, or the finalist already shown in the
        // bracket could change.
        if (match == 1) store.setInt("sagAltKazanan", play.range(0, 2));
    });
}

Stage stageOf(const Store& store) {
    if (cupInProgress(store) == 0) return Stage::NoCup;
    if (store.getInt("CountrySelected") != 1) return Stage::Country;
    // Anything but a stored 1 reads as a loss, so once the status is 1 or 2 the stage is a lost
    // one until the win is recorded.
    switch (store.getInt("tournamentMatchStatus")) {
    case 1:
        return store.getInt("tournament_firstMatch_Status") == 1 ? Stage::Final : Stage::SemiFinalLost;
    case 2:
        return store.getInt("tournament_secondMatch_Status") == 1 ? Stage::Champion : Stage::FinalLost;
    default:
        return Stage::SemiFinal;
    }
}

bool isFinished(Stage stage) {
    return stage == Stage::SemiFinalLost || stage == Stage::FinalLost || stage == Stage::Champion;
}

void recordResult(Store& store, Random& play, bool playerWon) {
    if (store.getInt("isThisTournamentMatch") != 1 || cupInProgress(store) == 0) return;
    const int status = store.getInt("tournamentMatchStatus");
    if (status == 1) {
        store.writeTogether([&] {
            store.setInt("tournament_firstMatch_Status", playerWon ? 1 : 0);
            if (!playerWon) store.setInt(kRestWinner, play.range(0, 2));
        });
        log::debug(playerWon ? "ilk mac win" : "ilk macdan gg");
    } else if (status == 2 && store.getInt("tournament_firstMatch_Status") == 1) {
        const int cup = cupInProgress(store);
        // A cup 3 win sets the cup 2 key again, which had to be 1 to enter cup 3, so it unlocks
        // nothing further.
        store.writeTogether([&] {
            store.setInt("tournament_secondMatch_Status", playerWon ? 1 : 0);
            if (playerWon)
                store.setInt(cup == 1 ? "tournament_1completed_1time" : "tournament_2completed_1time", 1);
        });
        log::debug(playerWon ? "ikinci mac win" : "ikinci mac gg");
    }
}

// A cup 2 run that loses the final gives 300, the same as its fee.
int rewardDue(const Store& store) {
    const int cup = cupInProgress(store);
    if (cup == 0) return 0;
    switch (stageOf(store)) {
    case Stage::SemiFinalLost:
        return termsOf(cup).semiFinalLoss;
    case Stage::FinalLost:
        return termsOf(cup).finalLoss;
    case Stage::Champion:
        return termsOf(cup).champion;
    default:
        return 0;
    }
}

void endCup(Store& store) {
    store.writeTogether([&] {
        for (const char* key :
             {"is_in_tournament", "isThisTournamentMatch", "turnuvaReadymatch1Start",
              "turnuvaReadymatch2Start", "tournamentMatchStatus", "whichTournament", "sagAltKazanan",
              "CountrySelected", "currentCountry_id", "oppCountry_id1", "oppCountry_id2", "oppCountry_id3",
              "tournament_firstMatch_Status", "tournament_secondMatch_Status", kRestWinner})
            store.setInt(key, 0);
        store.setString("currentCountry", "");
    });
}

int claimReward(Store& store, const PayGold& pay) {
    // Read before endCup zeroes the keys it depends on. A second claim then finds no cup and
    // returns 0.
    const int amount = rewardDue(store);
    if (amount == 0) return 0;
    bool paid = false;
    store.writeTogether([&] {
        if (pay) {
            // This return leaves only the lambda: paid stays false and the cup is not ended, so
            // the reward can be claimed again later.
            if (!pay(amount)) return;
        } else {
            store.setInt(kGold, store.getInt(kGold) + amount);
        }
        endCup(store);
        paid = true;
    });
    return paid ? amount : 0;
}

int otherFinalistRow(const Store& store) {
    return store.getInt("sagAltKazanan") != 0 ? 3 : 2;
}

int championRow(const Store& store) {
    switch (stageOf(store)) {
    case Stage::Champion:
        return 0;
    case Stage::FinalLost:
        return otherFinalistRow(store);
    case Stage::SemiFinalLost:
        // With the rest winner at 1 and sagAltKazanan at 0, the champion is row 2; with the rest
        // winner at 0 it is row 1, the opponent who beat the player.
        return store.getInt(kRestWinner) != 0 ? otherFinalistRow(store) : 1;
    default:
        return -1;
    }
}

} // namespace ok::cup
