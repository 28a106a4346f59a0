#pragma once
// The local cup's rules, kept apart from its screens: entry, the country draw, the two cup matches,
// the results and the one reward a cup pays. Everything lives in the store, so a cup survives a
// restart; the writes of one step go in one transaction, so a game killed mid-step never keeps half of
// it (gold paid without the cup, a reward paid without the cup ending).
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random.hpp"

namespace ok {

class Store;

namespace cup {

inline constexpr int kCups = 3;
inline constexpr int kCountries = 16;

struct CupTerms {
    int fee;
    const char* unlockedBy; // the key that must be 1 before the cup can be entered; empty for cup 1
    int semiFinalLoss;      // the reward of each outcome
    int finalLoss;
    int champion;
};

// Cup n is kTerms[n - 1].
inline constexpr std::array<CupTerms, kCups> kTerms{{
    {100, "", 25, 100, 250},
    {300, "tournament_1completed_1time", 60, 300, 600},
    {800, "tournament_2completed_1time", 200, 800, 1500},
}};

// The cup in progress (1 to 3), or 0 when none is or the stored number is not a cup.
int cupInProgress(const Store& store);
// The cup's terms; cup must be 1 to 3.
const CupTerms& termsOf(int cup);
bool isUnlocked(const Store& store, int cup);

enum class Entry {
    Locked,      // the previous cup was never won
    ShortOfGold, // fee not paid
    Busy,        // another cup is in progress
    ChooseCountry,
    Fixture,
};
// Pays the fee and starts the cup in one transaction, or re-enters the cup in progress (which costs
// nothing). Says which screen comes next.
Entry enter(Store& store, int cup);

// Records the player's country (a `countries` entry) and draws three distinct opponents, none of
// them the player's, from the play stream. False, and nothing written, when no cup waits for a country
// or `country` is not in the list.
bool pickCountry(Store& store, Random& play, const std::vector<std::string>& countries,
                 std::string_view country);

// Marks cup match 1 or 2 as the next one-player match; match 1 also draws the other semi-final.
void startMatch(Store& store, Random& play, int match);

enum class Stage { NoCup, Country, SemiFinal, Final, SemiFinalLost, FinalLost, Champion };
Stage stageOf(const Store& store);
bool isFinished(Stage stage);

// Records the result of the cup match just played (nothing when the match was not a cup match). A lost
// semi-final also settles the rest of the cup, once, so the bracket shows the same champion every time;
// a won final unlocks the next cup with the result.
void recordResult(Store& store, Random& play, bool playerWon);

// The reward of the finished cup in progress, from its stored cup and outcome; 0 while nothing is due.
int rewardDue(const Store& store);
// Ends the cup: every key of the cup back to the no-cup state (the unlock keys stay).
void endCup(Store& store);
// Pays the reward due and ends the cup in one transaction; the amount paid, 0 when nothing was due or
// `pay` refused it. `pay` stores the gold (inside the transaction) and may refuse before writing;
// without one the gold is added to the stored total.
using PayGold = std::function<bool(int amount)>;
int claimReward(Store& store, const PayGold& pay = {});

// Which bracket row (0 the player, 1 the semi-final opponent, 2 and 3 the other semi-final) reaches the
// final from the other semi-final, and which row wins the cup (-1 while the cup is undecided).
int otherFinalistRow(const Store& store);
int championRow(const Store& store);

} // namespace cup
} // namespace ok
