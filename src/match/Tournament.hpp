#pragma once
// The local cup's screens on "MainObj": the cup screen, the country pick, the fixture with its
// animated bracket, and the small confirmations. The rules and every stored key are in
// TournamentCup.hpp; this component only shows them and forwards the presses.
#include <array>
#include <string>
#include <vector>

#include "match/TournamentCup.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"

namespace ok {

class Button;
class Label;
class MainScript;
class Sprite;
class Widget;

class Tournament : public Component {
  public:
    // ---- Scene references ----
    GameObject* tournamentPanel = nullptr;
    Widget* chooseTournamentPanel = nullptr;
    std::array<Button*, 3> cupButtons{};
    std::array<Color, 3> cupTints{};
    std::array<GameObject*, 4> inProgressTournament{}; // cups 1 to 3, then the common sign
    std::array<GameObject*, 3> lockedMarkers{};        // shown on a cup whose previous cup was never won
    GameObject* countrypickPanel = nullptr;
    GameObject* fixturPanel = nullptr;
    Sprite* fixCupSprite = nullptr;
    Label* champLabel = nullptr;
    Label* runnerupLabel = nullptr;
    Button* fiksturStartbuttonMatch1 = nullptr;
    Button* fiksturStartbuttonMatch2 = nullptr;
    Button* fiksturbackButton = nullptr;
    Button* getRewardButton = nullptr;
    Label* getRewardText = nullptr;
    std::array<GameObject*, 4> cflag_rows{}; // the player, the semi-final opponent, the other semi-final
    std::array<Label*, 4> cflag_names{};     // the rows' countries, under their starting places
    // The end-of-match panel of a cup match, shown on the fixture over the match just played.
    Label* afterMatchCaption = nullptr;
    Button* startSecondMatchAfterFirstWininTournament = nullptr;
    Button* backMenuButtonAfterWin = nullptr;
    Button* getRewardAfterFirstLoseinTournament = nullptr;
    Button* getRewardAfterSecondWininTournament = nullptr;
    Button* getRewardAfterSecondLoseinTournament = nullptr;
    Label* afterrewCount1 = nullptr; // the amounts on those three claims
    Label* afterrewCount2 = nullptr;
    Label* afterrewCount3 = nullptr;
    std::vector<std::string> countriesIOC;
    GameObject* needAmateurPanel = nullptr;
    GameObject* needSeniorPanel = nullptr;
    GameObject* tournamentSurePanel = nullptr;
    GameObject* youcantrestartPanel = nullptr;

    // ---- Operations ----
    void playerTournamentMode();
    void closeTournamentModeScreen();
    void tournamentCheck();
    void tournament_1();
    void tournament_2();
    void tournament_3();
    void chooseCountryOpen();
    void chooseCountryClose();
    void pickCountry(std::string flag);
    void FixturStarting();
    void FixturClose();
    void fixturBack();
    void fiksturstartmatch1();
    void fiksturstartmatch2();
    void getRewardClaimTournament();
    void getRewardAfterFirstLose();
    void getRewardAfterSecondWin();
    void getRewardAfterSecondLose();
    void startSecondMatchAfterFirstWin();
    void backMenuafterWinGameButtonFunc();
    void redWinsTournament_InFunction();
    void blueWinsTournament_InFunction();
    void amateurNeedClose();
    void seniorNeedClose();
    void tournamentSureQuitOpen();
    void tournamentSureQuitClose();
    void tournamentSureQuitCloseLEAVEGAME();
    void youCantRestartOpen();
    void youCantRestartClose();

    void awake() override;
    void start() override;

  private:
    void enterCup(int cup);
    void setCupButtons();
    void showLocks();
    void startMatch(int match);
    void recordResult(bool playerWon);
    void animateBracket();
    void showEndOfMatchPanel();
    void hideEndOfMatchPanel();
    struct Claim {
        Button* button;
        Label* amount;
    };
    std::array<Claim, 4> claims() const;
    void showClaims(bool claimable);
    void claim(bool afterMatch);
    void claimAfterMatch(cup::Stage outcome);
    Routine closeAfterClaim(bool fromMatch);
    void leaveMatch();
    void showButton(Button* button, bool shown);
    void moveRow(int row, Vec3 to, float seconds);
    Routine liftRow(int row);
    Routine liftRowToFinal(int row, float x);
    Routine crownRow(int row, float x);
    Routine showAfter(Button* button, float seconds);

    MainScript* m = nullptr;
    std::array<Tween, 4> rowMoves_; // each row's move under way
};

} // namespace ok
