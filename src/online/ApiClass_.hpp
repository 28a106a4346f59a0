#pragma once
// The online client on "Online Root": the request runner through which every request of the online
// area goes, its named reply handlers, registration and login, leaderboards and statistics, rooms and
// the online match, the rematch request, the connectivity watch and the network-problem dialog.
//
// "Online Root" survives scene loads, and so do its panels (they are its children): the client keeps no
// reference into a scene. It finds the match controller on "MainObj" at each use and its own widgets by
// name among the root's children.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "online/online.hpp"
#include "platform/json.hpp"
#include "platform/routine.hpp"

namespace ok {

class Label;
class Match;
class Widget;
struct AddressPart;

namespace ApiClass_Routines {
inline constexpr RoutineName networkControl{"networkControl"};
inline constexpr RoutineName connectingAnimation{"connectingAnimation"};
inline constexpr RoutineName checkingAnimation{"checkingAnimation"};
inline constexpr RoutineName loggingInAnimation{"loggingInAnimation"};
inline constexpr RoutineName searchingAnimation{"searchingAnimation"};
inline constexpr RoutineName playerFoundAnimation{"playerFoundAnimation"};
inline constexpr RoutineName spamTimer{"spamTimer"};
} // namespace ApiClass_Routines

// A member read as text and parsed as a decimal integer (a JSON integer or a string of digits).
std::optional<int> parsedInt(const JsonNode& node);

class ApiClass_ : public OnlineClient {
  public:
    static constexpr double kRequestBudget = 30.0; // game seconds an attempt may wait for its reply
    static constexpr int kAttempts = 3;
    static constexpr double kLongestRetryAfter = 30.0;

    // One request of the runner.
    struct Request {
        std::string url;
        std::string handler; // name of the reply handler
        int attempt = 0;     // counted from 0
        // A request of one opponent search: dropped when that search is no longer the current one.
        std::uint64_t search = 0;
        // Called after the last attempt failed without a reply a handler could read.
        std::function<void()> onGiveUp;
    };

    // ---- 6.2 ----
    bool spamFlag = true;
    bool permissionFlag = true;
    bool doesRegisterRequired = false;
    // ---- 6.3 ----
    int myCurrentlyRank = 0;
    int currentPage = 0;
    int lastPage = 0;
    // ---- 6.4 ----
    std::array<int, 3> onlineCounts{}; // ONLINECOUNT_1int .. ONLINECOUNT_3int
    int oppCount = 0;
    // The candidates' outfits, entry i for candidate i: player 1 (the keeper) and player 2 (the forward).
    std::vector<int> oppFoundedForms1 = std::vector<int>(24);
    std::vector<int> oppFoundedForms2 = std::vector<int>(24);
    std::string lastPointsText; // the end panel's points line of the last report

    void awake() override;
    void update() override;
    void onDestroy() override;

    // The runner, started by every request.
    Routine getRequest(Request request);
    // Requests of the catalogue by endpoint; a stored value that fails its check sends nothing.
    void request(std::string_view endpoint, const std::vector<AddressPart>& parts, std::string handler,
                 std::uint64_t search = 0, std::function<void()> onGiveUp = {});

    // ---- Operations ----
    void startFake();
    void tryRegisterUsername();
    void updateLastInfoStatus();
    void LeaderBoardFullStart();
    void LeaderBoardFullStartNext();
    void LeaderBoardFullStartPrev();
    void getHourlyOnlineCount();
    void mpRoom_1() { enterRoom(0); }
    void mpRoom_2() { enterRoom(1); }
    void mpRoom_3() { enterRoom(2); }
    void sideDestiny();
    void cancelSearch();
    void endGameFunction(int isnormal);
    void MultiRematchRequestIncoming();
    void RematchRequestCanceledButton();
    void startnetworkControl();
    void stopnetworkControl();
    void netProblemLeave();
    void netproblemDetected(float lastTimeScale, bool isMine);

    // The identity the requests carry.
    std::string accountKey() const;

  private:
    using Handler = void (ApiClass_::*)(const JsonNode&);
    void dispatch(const std::string& handler, const JsonNode& reply);
    bool cancelled(const Request& r) const;
    void retryOrGiveUp(Request r, const std::string& retryLine, const std::string& finalLine);

    // ---- Handlers ----
    void firstRegistrationForRegister(const JsonNode& reply);
    void firstRegistrationForLogin(const JsonNode& reply);
    void userNickNameRegistration(const JsonNode& reply);
    void leaderBoard(const JsonNode& reply);
    void leaderBoard_2(const JsonNode& reply);
    void getMyInfo(const JsonNode& reply);
    void getMyInfo_2(const JsonNode& reply);
    void getSeasonInfo(const JsonNode& reply);
    void givePenaltyForLeavers(const JsonNode& reply);
    void FullleaderBoard(const JsonNode& reply);
    void getHourlyOnlineCountNum_1(const JsonNode& reply) { onlineCountReply(0, reply); }
    void getHourlyOnlineCountNum_2(const JsonNode& reply) { onlineCountReply(1, reply); }
    void getHourlyOnlineCountNum_3(const JsonNode& reply) { onlineCountReply(2, reply); }
    void getOpponentUsers(const JsonNode& reply);
    void startGameApi(const JsonNode& reply);
    void endGameApi(const JsonNode& reply);

    // ---- 6.2 ----
    void announce(std::string handler);
    void drawDeviceNumber();
    Routine connectedSequence();
    Routine screenChoice();
    Routine loggingInCompletion();
    Routine nameCheck();
    Routine registrationEnd();
    Routine spamTimer();
    Routine connectingAnimation();
    Routine checkingAnimation();
    Routine loggingInAnimation();
    Routine cycleTexts(std::vector<std::string> labels, std::vector<std::string> texts);
    void registrationRefused();
    void openGameReply(const JsonNode& reply, bool connected);
    void requestStatistics();
    void regButtonState();

    // ---- 6.3 ----
    void shortBoard(const JsonNode& reply, bool logged);
    bool fillStatistics(const JsonNode& reply);
    void requestBoardPage(int page, std::string handler);
    Routine refreshAfterPenalty();

    // ---- 6.4 ----
    void enterRoom(int room);
    void onlineCountReply(int room, const JsonNode& reply);
    void searchFailed(std::string_view why);
    void closeSearch();
    Routine confirmedSequence(std::uint64_t search);
    Routine searchingAnimation();
    Routine playerFoundAnimation();
    Routine rematchRequest();
    Routine networkControl();
    Routine netProblemDialog(float lastTimeScale);
    void showOwnSide();
    void showCandidate(int index);
    void showMatchName(const std::string& team, const std::string& name);
    // ---- Outfits ----
    struct TeamOutfits {
        int keeper;
        int forward;
    };
    TeamOutfits ownOutfits() const;
    TeamOutfits candidateOutfits(int index) const;
    void dressPreview(bool blueTeam, TeamOutfits outfits);
    void showPreviewFigures(bool shown);
    void dressMatchTeams();
    void dressPair(GameObject* keeper, GameObject* forward, bool blueTeam, TeamOutfits outfits);
    void resetAllData();
    void showPointsChange(std::optional<int> change);
    void setRematchButton(bool usable);
    bool playerIsBlue() const;

    // ---- Collaborators and widgets ----
    Match* match() const;
    void callMain(OperationName name);
    GameObject* part(std::string_view name) const;
    Widget* widget(std::string_view name) const;
    void setText(std::string_view name, const std::string& text);
    void setPair(const std::string& name, const std::string& text); // a "_mp" label and its "_mpS" twin
    void fade(std::string_view name, float alpha, float seconds);
    void show(std::string_view name, bool visible);
    bool online() const;

    std::map<std::string, Handler, std::less<>> handlers_;
    mutable std::unordered_map<std::string, GameObject*> parts_;
    std::uint64_t activeSearch_ = 0; // the opponent search the player is in; 0 for none
    std::uint64_t searchCounter_ = 0;
    bool searchConfirmed_ = false;
    int roomOfSearch_ = -1;
    float timeScaleBeforeProblem_ = 1;
    bool reportPending_ = false; // a confirmed online match whose result is not sent yet
    int scoreBeforeReport_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ok
