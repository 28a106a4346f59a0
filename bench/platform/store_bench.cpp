// Write latency of the key-value store: each write is one committed transaction in the WAL.
#include "platform/store.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A store in a fresh temporary folder, removed afterwards.
class ScratchStore {
  public:
    ScratchStore() : dir_(makeDir()), store_(ok::Store::open(dir_ / "store.sqlite3")) {}
    ~ScratchStore() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    ok::Store& store() { return store_; }

  private:
    static fs::path makeDir() {
        std::string pattern = (fs::temp_directory_path() / "ok-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }
    fs::path dir_;
    ok::Store store_;
};

// About as many keys as the game keeps, rewritten in turn as play would.
std::array<std::string, 200> gameSizedKeys() {
    std::array<std::string, 200> keys;
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = "formalarLockStatusBluePivot" + std::to_string(i);
    return keys;
}

void BM_StoreSetInt(benchmark::State& state) {
    ScratchStore scratch;
    auto keys = gameSizedKeys();
    std::size_t i = 0;
    for (auto _ : state) {
        scratch.store().setInt(keys[i % keys.size()], static_cast<int>(i));
        ++i;
    }
}
BENCHMARK(BM_StoreSetInt);

void BM_StoreSetString(benchmark::State& state) {
    ScratchStore scratch;
    auto keys = gameSizedKeys();
    std::size_t i = 0;
    for (auto _ : state) {
        // A changed value each time: SQLite skips writing a cell whose content is unchanged.
        scratch.store().setString(keys[i % keys.size()], "c4ca4238a0b923820dcc509a" + std::to_string(i));
        ++i;
    }
}
BENCHMARK(BM_StoreSetString);

void BM_StoreGetInt(benchmark::State& state) {
    ScratchStore scratch;
    auto keys = gameSizedKeys();
    for (const auto& key : keys)
        scratch.store().setInt(key, 1);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(scratch.store().getInt(keys[i++ % keys.size()]));
}
BENCHMARK(BM_StoreGetInt);

} // namespace
