// Soak run: one endless computer-against-computer match with power-ups on, headless, over hours of game
// time. Every ten game minutes it prints the live scene objects, running routines, pickups on the
// pitch and the process's resident memory, so anything that piles up over a long match shows as a
// rising column.
//
//   build/bench/endless_soak [game hours, default 3] [seed, default 1] [power-ups on|off, default on]
//   [power-ups on|off, default on]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/match_runner.hpp"
#include "assets/sounds.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"
#include "powerups/powerUps_.hpp"
#include "scene/scenes.hpp"

namespace ok {
namespace {

constexpr double kSampleEvery = 600; // game seconds

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class SoakSampler : public Component {
  public:
    void update() override {
        const double now = time().time();
        if (now < next_) return;
        next_ = now + kSampleEvery;
        GameObject* ball = scene().find("SoccerBall");
        auto* spawner = ball ? ball->getComponent<powerUps_>() : nullptr;
        std::printf("%8.0f %8zu %9zu %8d %10ld\n", now, scene().objects().size(), engine().routines().size(),
                    spawner ? spawner->pickupsOnPitch() : -1, residentKilobytes());
        std::fflush(stdout);
    }

  private:
    double next_ = 0;
};

} // namespace
} // namespace ok

int main(int argc, char** argv) {
    using namespace ok;
    const double hours = argc > 1 ? std::atof(argv[1]) : 3;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    char folder[] = "/tmp/ok-soak-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    Store store = Store::open(std::filesystem::path(folder) / "store.sqlite3");
    Audio audio;
    registerSounds(audio);
    Engine engine(seed);
    engine.setStore(&store);
    engine.setAudio(&audio);
    registerScenes(engine);
    engine.registerScene(1, "Game", [](Scene& scene) {
        buildGameScene(scene);
        scene.create("SoakSampler").addComponent<SoakSampler>();
    });

    Options options;
    options.headless = true;
    options.seed = seed;
    options.mode = "cpu-vs-cpu";
    options.powerUps = argc <= 3 || std::string(argv[3]) != "off";
    options.endless = true;
    options.maxGameSeconds = hours * 3600;
    std::printf("  game s  objects  routines  pickups  rss KiB\n");
    const MatchReport report = playMatch(engine, options);
    std::printf("score %d-%d after %.0f game s in %.0f wall s, %zu pickups collected, rss %ld KiB\n",
                report.blue, report.red, report.gameSeconds, report.wallSeconds, report.powerUps.size(),
                residentKilobytes());
    std::filesystem::remove_all(folder);
    return report.played ? 0 : 1;
}
