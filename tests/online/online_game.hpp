#pragma once
// The whole game, headless, talking over real HTTP to a service on 127.0.0.1, with fixed frame
// deltas. While requests are in flight each frame also gives the loopback a moment of real time, so
// replies arrive within a few frames; a budget counted in game time passes in a few hundred frames.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "match/match.hpp"
#include "online/ApiClass_.hpp"
#include "platform/engine.hpp"
#include "platform/http.hpp"
#include "platform/local_http_server.hpp"
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "scene/scenes.hpp"

namespace ok::testing {

// build/orvand-service on a free loopback port with its own SQLite file, stopped with SIGTERM.
class ServiceProcess {
  public:
    // `options` go to the service after the fixture's own.
    explicit ServiceProcess(int bots = 30, std::vector<std::string> options = {}) {
        // The free port is picked before the service binds it, so another test may take it first:
        // a service that exits at once is started again on a new port.
        for (int start = 0; start < 5 && !healthy_; ++start)
            launch(bots, options);
    }
    ~ServiceProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool healthy() const { return healthy_; }
    std::string address() const { return "http://127.0.0.1:" + port_; }

  private:
    void launch(int bots, const std::vector<std::string>& options) {
        const std::string url = test::refusingUrl();
        port_ = url.substr(std::string("http://127.0.0.1:").size());
        port_.pop_back();
        const char* dir = std::getenv("OK_BINARY_DIR");
        const std::string binary = (std::filesystem::path(dir ? dir : ".") / "orvand-service").string();
        const std::string db = "sqlite:" + (dir_ / "service.db").string();
        std::vector<std::string> args = {binary, "--listen", "127.0.0.1:" + port_, "--db", db, "--seed-bots",
                                         std::to_string(bots), "--log-level", "error", "--threads", "2",
                                         // The headless walk plays its match in less real time than
                                         // any person could.
                                         "--min-match-seconds", "0"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        HttpClient http;
        for (int i = 0; i < 500 && !healthy_; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1; // it exited: most likely the port was taken meanwhile
                return;
            }
            bool done = false;
            http.get(address() + "/health", [&](HttpResponse r) {
                done = true;
                healthy_ = r.httpStatus == 200;
            });
            while (!done) {
                http.poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!healthy_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    test::ScratchDir dir_;
    std::string port_;
    pid_t pid_ = -1;
    bool healthy_ = false;
};

class OnlineGame {
  public:
    // The game keeps its saved data in `dataDir` when given (a later start of the same installation
    // passes the same folder), else in a folder of its own.
    explicit OnlineGame(const std::string& service, uint64_t seed = 7,
                        const std::filesystem::path& dataDir = {})
        : store_(Store::open((dataDir.empty() ? dir_.path() : dataDir) / "store.sqlite3")), engine_(seed) {
        engine_.setStore(&store_);
        engine_.setHttp(&http_);
        engine_.setServiceAddress(service);
        // Today's daily gold already taken and the promotion skipped, so the menu is clear at start.
        store_.setInt("LastRewardTime", 1000000);
        store_.setInt("adsShowd", 1000000);
        registerScenes(engine_);
        engine_.loadScene(0);
        for (int i = 0; i < 600 && engine_.sceneIndex() != 1; ++i)
            frame();
        run(1.0);
    }

    Engine& engine() { return engine_; }
    Store& store() { return store_; }
    HttpClient& http() { return http_; }
    float delta = 1.0f / 60.0f;

    void frame() {
        engine_.runFrame(delta);
        if (http_.pendingCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void run(double gameSeconds) {
        for (double t = 0; t < gameSeconds; t += delta)
            frame();
    }
    // Runs frames until the condition holds or the game-time limit passes; true when it held.
    bool until(const std::function<bool()>& condition, double limitSeconds = 60) {
        for (double t = 0; t < limitSeconds; t += delta) {
            if (condition()) return true;
            frame();
        }
        return condition();
    }
    void call(OperationName name, const Value& arg = {}) {
        ASSERT_TRUE(engine_.operations().call(name, arg)) << name.text;
    }

    ApiClass_& client() { return *engine_.scene().findAny("Online Root")->getComponent<ApiClass_>(); }
    Match& match() { return *engine_.scene().findAny("MainObj")->getComponent<Match>(); }
    GameObject& object(std::string_view name) { return *engine_.scene().findAny(name); }
    std::string text(std::string_view name) {
        GameObject* o = engine_.scene().findAny(name);
        if (!o) return "<missing " + std::string(name) + ">";
        if (auto* l = o->getComponent<Label>()) return l->text;
        if (auto* f = o->getComponent<InputField>()) return f->text;
        return "<no text>";
    }
    bool online() { return store_.getString("netStatus_") == "NetVerified"; }

  private:
    test::ScratchDir dir_;
    Store store_;
    HttpClient http_{HttpOptions{std::chrono::minutes(5)}};
    Engine engine_;
};

} // namespace ok::testing
