/*
 * Times resuming 100 or 1000 endless coroutines once per iteration; they are started before the
 * measured loop, so their creation is not counted.
 */
#include <benchmark/benchmark.h>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace {

class Looper : public ok::Component {
  public:
    ok::Routine loop() {
        for (;;)
            co_await ok::nextFrame();
    }
};

// Cost of one frame in which `n` routines each resume once.
void RoutineResume(benchmark::State& state) {
    ok::Engine engine;
    // Filled in by the scene builder, so the scene must be loaded before the pointer is used.
    Looper* looper = nullptr;
    engine.registerScene(0, "bench", [&](ok::Scene& s) { looper = &s.create("L").addComponent<Looper>(); });
    engine.loadScene(0);
    for (int i = 0; i < state.range(0); ++i)
        looper->startRoutine(looper->loop());
    for (auto _ : state)
        engine.routines().resumeFrame(), engine.time().beginFrame(1 / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RoutineResume)->Arg(100)->Arg(1000);

} // namespace
