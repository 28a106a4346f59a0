#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"

namespace {

// One frame's update of `n` running float tweens (endless loops, so none finishes mid-run).
void TweenUpdateFloat(benchmark::State& state) {
    ok::Engine engine;
    ok::Scene scene(engine, "bench");
    std::vector<float> values(state.range(0));
    for (float& v : values)
        scene.tweens()
            .to([&v] { return v; }, [&v](float x) { v = x; }, 1, 0.5f)
            .setLoops(-1, ok::LoopType::Yoyo);
    for (auto _ : state) {
        engine.time().beginFrame(1 / 60.0f);
        scene.tweens().update();
    }
    benchmark::DoNotOptimize(values.data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TweenUpdateFloat)->Arg(100)->Arg(1000)->Arg(10000);

// The same with transform moves on objects that each have a parent (world positions are derived).
void TweenUpdateMove(benchmark::State& state) {
    ok::Engine engine;
    ok::Scene scene(engine, "bench");
    ok::GameObject& root = scene.create("Root");
    for (int i = 0; i < state.range(0); ++i) {
        ok::GameObject& o = scene.create("O", &root);
        scene.tweens().move(o.transform(), {1, 2, 3}, 0.5f).setEase(ok::Ease::InOutBack).setLoops(-1);
    }
    for (auto _ : state) {
        engine.time().beginFrame(1 / 60.0f);
        scene.tweens().update();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TweenUpdateMove)->Arg(1000);

// Making, running to the end and reaping short tweens: the churn of UI fades.
void TweenChurn(benchmark::State& state) {
    ok::Engine engine;
    ok::Scene scene(engine, "bench");
    float v = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            scene.tweens().to([&v] { return v; }, [&v](float x) { v = x; }, 1, 0.05f);
        for (int f = 0; f < 3; ++f) {
            engine.time().beginFrame(1 / 60.0f);
            scene.tweens().update();
        }
    }
    benchmark::DoNotOptimize(v);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(TweenChurn);

} // namespace
