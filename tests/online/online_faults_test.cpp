// The online match's set-up against a service that misbehaves on "startGame": no answer, a reply too
// late for the budget, 500, 429 with Retry-After, a truncated body, malformed JSON, an array where an
// object belongs. The game never loses gold, shows the server-error panel where a search cannot go on,
// lets the rooms be entered again, and plays once the service answers properly.
#include <gtest/gtest.h>

#include <atomic>

#include "match/MainScript.hpp"
#include "online/service_address.hpp"
#include "online_game.hpp"
#include "platform/log.hpp"

namespace ok::testing {
namespace {

enum class Fault { None, NoAnswer, TooLate, Status500, TooManyOnce, Truncated, Malformed, Array };

// Answers the game's requests for one registered player; "startGame" misbehaves as told.
class FakeService {
  public:
    FakeService() {
        server_.server().Get("/health", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"status":1})", "application/json");
        });
        server_.server().Get(
            R"(/games/Orvand_Kettle/import/(\w+).*)",
            [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    }
    std::string address() const { return server_.url(""); }
    std::atomic<Fault> fault{Fault::None};
    std::atomic<int> startGameRequests{0};

  private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        const std::string endpoint = req.matches[1];
        if (endpoint == "getUsers2") {
            res.set_content(
                R"({"status":1,"users":[["11","Ada","1010"],{"id":12,"name":"Bo","score":990},["13","Cy","1000"]]})",
                "application/json");
            return;
        }
        if (endpoint != "startGame") {
            res.set_content(R"({"status":0,"code":"not_here"})", "application/json");
            return;
        }
        const int n = ++startGameRequests;
        switch (fault.load()) {
        case Fault::None:
            res.set_content(R"({"status":1,"match_id":7})", "application/json");
            break;
        case Fault::NoAnswer:
        case Fault::TooLate: // the reply would come after 35 s; the game has given up by then
            server_.waitAtGate();
            res.set_content(R"({"status":1,"match_id":7})", "application/json");
            break;
        case Fault::Status500:
            res.status = 500;
            res.set_content(R"({"status":0,"code":"internal"})", "application/json");
            break;
        case Fault::TooManyOnce:
            if (n == 1) {
                res.status = 429;
                res.set_header("Retry-After", "1");
                res.set_content(R"({"status":0,"code":"too_many_failures"})", "application/json");
            } else {
                res.set_content(R"({"status":1,"match_id":7})", "application/json");
            }
            break;
        case Fault::Truncated:
            res.set_content(R"({"status":1,"mat)", "application/json");
            break;
        case Fault::Malformed:
            res.set_content("<html>busy</html>", "text/html");
            break;
        case Fault::Array:
            res.set_content(R"([1,"match"])", "application/json");
            break;
        }
    }

    test::LocalHttpServer server_;
};

struct Row {
    const char* name;
    Fault fault;
    int attempts;         // "startGame" requests the game makes
    bool confirmed;       // the match goes ahead
    const char* lastLine; // the runner's line after the last attempt, or nothing
};

const Row kRows[] = {
    {"no answer", Fault::NoAnswer, 3, false, "Timeout 3 times - startGameApi"},
    {"35 s late", Fault::TooLate, 3, false, "Timeout 3 times - startGameApi"},
    {"500", Fault::Status500, 3, false, "Yüklendi ama hata var 3 times - startGameApi"},
    {"429 then fine", Fault::TooManyOnce, 2, true, nullptr},
    {"truncated body", Fault::Truncated, 3, false,
     "Sayfa yüklendi. Hata Yok ama Boş sayfa. 3 times - startGameApi"},
    {"malformed JSON", Fault::Malformed, 3, false,
     "Sayfa yüklendi. Hata Yok ama Boş sayfa. 3 times - startGameApi"},
    {"array for an object", Fault::Array, 1, false, nullptr},
};

void asRegisteredPlayer(Store& store) {
    store.setInt("firstTimeOpen", 1);
    store.setInt("alreadyRegisteredAsUser", 1);
    store.setString("phone_id", "123456");
    store.setString("myUserID", "5");
    store.setString("myRUserID", "5_123456");
    store.setString("myUserNickName", "Tester");
    store.setString("currentHash", requestToken("5_123456"));
    store.setInt("currentGold_", 500);
}

TEST(OnlineFaults, AMisbehavingMatchStartNeverCostsGoldAndTheRoomsRecover) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        log::Capture logged;
        FakeService service;
        service.fault = row.fault;
        OnlineGame game(service.address());
        game.delta = 0.25f; // 30 s of game time in 120 frames
        asRegisteredPlayer(game.store());
        ASSERT_TRUE(game.until([&] { return game.online(); }, 30));
        auto& main = *game.object("MainObj").getComponent<MainScript>();
        game.client().onlineCounts = {3, 3, 3};

        game.call(ApiClass_Ops::mpRoom_1);
        if (row.confirmed) {
            EXPECT_TRUE(game.until([&] { return game.store().getInt("currentGold_") == 400; }, 60));
            EXPECT_EQ(service.startGameRequests.load(), row.attempts);
            continue;
        }
        game.run(120); // four budgets
        EXPECT_EQ(service.startGameRequests.load(), row.attempts);
        if (row.lastLine) {
            EXPECT_TRUE(logged.contains(row.lastLine));
        }
        EXPECT_EQ(game.store().getInt("currentGold_"), 500) << "gold was lost";
        EXPECT_TRUE(main.serverErrorOccurred) << "no server-error panel";
        EXPECT_EQ(game.store().getInt("isMultiplayer_"), 0);
        EXPECT_TRUE(main.mpRoomEnterSpamFlag) << "the rooms stay dead";
        EXPECT_FALSE(main.inMultiOppSearching) << "the search screen still spins";

        service.fault = Fault::None;
        game.call(MainScriptOps::serverErrorOccurredFirstOut);
        game.call(ApiClass_Ops::mpRoom_1);
        EXPECT_TRUE(game.until([&] { return game.store().getInt("currentGold_") == 400; }, 30))
            << "no recovery once the service answers";
    }
}

TEST(OnlineFaults, APausedGameNeverTimesOutAndLeavingTheSearchIgnoresItsLateReply) {
    FakeService service;
    service.fault = Fault::NoAnswer;
    OnlineGame game(service.address());
    game.delta = 0.25f;
    asRegisteredPlayer(game.store());
    ASSERT_TRUE(game.until([&] { return game.online(); }, 30));
    game.client().onlineCounts = {3, 3, 3};
    game.call(ApiClass_Ops::mpRoom_1);
    ASSERT_TRUE(game.until([&] { return service.startGameRequests.load() == 1; }, 30));
    game.engine().time().setTimeScale(0);
    game.run(200); // 50 s of real frame time, no game time
    EXPECT_EQ(service.startGameRequests.load(), 1) << "a paused request timed out";
    game.engine().time().setTimeScale(1);

    // Escape leaves the unconfirmed search: no gold taken, the rooms open again.
    game.engine().input().pressKey(Key::Escape);
    game.frame();
    game.engine().input().releaseKey(Key::Escape);
    game.frame();
    auto& main = *game.object("MainObj").getComponent<MainScript>();
    EXPECT_FALSE(main.inMultiOppSearching);
    EXPECT_TRUE(main.mpRoomEnterSpamFlag);
    EXPECT_EQ(game.store().getInt("isMultiplayer_"), 0);
    EXPECT_EQ(game.store().getInt("currentGold_"), 500);
}

TEST(OnlineFaults, AnEmptyCandidateListRefusesBeforeAnyMatchStart) {
    FakeService service;
    OnlineGame game(service.address());
    asRegisteredPlayer(game.store());
    ASSERT_TRUE(game.until([&] { return game.online(); }, 30));
    game.client().onlineCounts = {0, 0, 0}; // counts not yet arrived
    game.call(ApiClass_Ops::mpRoom_1);
    game.run(3);
    EXPECT_EQ(service.startGameRequests.load(), 0);
    EXPECT_EQ(game.store().getInt("currentGold_"), 500);
    EXPECT_TRUE(game.object("MainObj").getComponent<MainScript>()->mpRoomEnterSpamFlag);
}

} // namespace
} // namespace ok::testing

namespace ok::testing {
namespace {

// The client survives a reload of the game scene: one "Online Root", one set of its operations, and
// it still reaches the new scene's match controller.
TEST(OnlineRoot, AReloadedSceneKeepsExactlyOneClient) {
    FakeService service;
    OnlineGame game(service.address());
    asRegisteredPlayer(game.store());
    ApiClass_* before = &game.client();
    for (int reload = 0; reload < 2; ++reload) {
        game.engine().reloadScene();
        game.run(0.5);
    }
    int roots = 0;
    for (const GameObject* o : game.engine().scene().objects())
        roots += o->name() == "Online Root";
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(&game.client(), before);
    int registered = 0;
    for (const std::string& name : game.engine().operations().names())
        registered += name == ApiClass_Ops::startFake.text;
    EXPECT_EQ(registered, 1);
    ASSERT_TRUE(game.until([&] { return game.online(); }, 30));
    game.client().onlineCounts = {3, 3, 3};
    game.call(ApiClass_Ops::mpRoom_1);
    EXPECT_TRUE(game.until([&] { return game.store().getInt("currentGold_") == 400; }, 30))
        << "the kept client no longer drives the reloaded scene";
}

} // namespace
} // namespace ok::testing
