#pragma once
// The country league panel: countries, joining and leaving on a country's side, the table, the day's
// match and fixtures from the service, and the day's match itself, played as a one-player match whose
// result is sent on the session the service issued for it.
//
// The panel lives under the persistent "Online Root", so the widget references below stay valid across
// scene loads; the match controller is found on "MainObj" at each use.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/json.hpp"
#include "platform/routine.hpp"
#include "platform/scene.hpp"

namespace ok {

class Button;
class Label;
class Sprite;
class Widget;
struct HttpResponse;

namespace globalWorldCupRoutines {
inline constexpr RoutineName boxAlternation{"boxAlternation"};
inline constexpr RoutineName refreshCooldown{"refreshCooldown"};
} // namespace globalWorldCupRoutines

class globalWorldCup : public Component {
  public:
    static constexpr size_t kCountries = 48;
    static constexpr size_t kFixtures = 7;

    bool refreshClick = true;
    // ---- Scene references (children of "Online Root") ----
    Widget* worldCupMainPanel = nullptr;
    Widget* chooseCountryPanel = nullptr;
    Widget* currentMatchMenuWidget = nullptr;
    Widget* featuresWidget = nullptr;
    Widget* fullFixtureWidget = nullptr;
    Button* joinToCupButton = nullptr;
    Button* leaveToCupButton = nullptr;
    Button* refreshButton = nullptr;
    Button* yourCountryButton = nullptr;
    Button* playTodayButton = nullptr;
    Label* top10List = nullptr;
    Label* yourStatusBar = nullptr;
    Label* tableLabel = nullptr;  // fullFixtureWidget's "Table"
    Label* pointsLabel = nullptr; // fullFixtureWidget's "Points"
    Sprite* currentCountryFlag = nullptr;
    Sprite* opponentCountryFlag = nullptr;
    Label* currentCountryName = nullptr;
    Label* opponentCountryName = nullptr;
    Label* currentMatchTimeonMenu = nullptr;
    std::vector<Button*> countryButtons; // 48, row by row
    Widget* leagueMatchBadge = nullptr;  // the two countries over the pitch during the day's match
    Sprite* badgeOwnFlag = nullptr;
    Sprite* badgeOpponentFlag = nullptr;
    Label* badgeLabel = nullptr;

    // ---- Data from the service ----
    std::vector<std::string> countries, countriesIOC;
    std::vector<std::string> scoreBoardCountryNames, scoreBoardCountryScores;
    std::vector<std::string> todayFixtureMyOpponents, todayFixtureMyTeam, todayFixtureMyMatchTimes;
    std::vector<std::string> currentMatchInfo = std::vector<std::string>(3);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void openWorldCupPanel();
    void closeWorldCupPanel();
    void chooseCountryPanelOpen();
    void chooseCountryPanelClose();
    void chooseCountry(std::string koko);
    void joinToCup();
    void leaveToCup();
    void refreshAllLists();
    void joinLeague(std::string countryIOC);
    void getAllData();
    void getAllCountries();
    void getScoreBoard();
    void getCurrentMatch();
    void getMyTodayFixture();
    void sendScore(int cpuScore, int yourScore);
    void playTodayMatch();
    std::string getOpponentTeam() const { return currentMatchInfo[0]; }
    std::string getCurrentTeam() const { return currentMatchInfo[1]; }
    std::string getCurrentMatchTime() const { return currentMatchInfo[2]; }
    bool leagueMatchRunning() const { return leagueMatchRunning_; }
    bool lastScoreAccepted = false; // the service accepted the last result sent

  private:
    using Reader = void (globalWorldCup::*)(const JsonNode&);
    void fetch(const std::string& path, Reader reader, const char* what);
    void requestSession(std::function<void()> then);
    void countriesReply(const JsonNode& reply);
    void leagueReply(const JsonNode& reply);
    void startMatchReply(const JsonNode& reply);
    void nowPlayingReply(const JsonNode& reply);
    void myMatchesReply(const JsonNode& reply);
    Routine boxAlternation();
    Routine refreshCooldown();
    void setButton(Button* button, bool enabled);
    void memberButtons(bool member);
    void fadePanel(Widget* panel, float alpha, float seconds);
    std::string code() const;
    void startLeagueMatch();
    void watchLeagueMatch();

    bool leagueMatchRunning_ = false;
    std::string todayOpponent_; // the code of the day's (or the next) opponent
    std::function<void()> afterSession_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ok
