// A save that can no longer be written stops the game with one line and exit 2, even when the write
// happens inside a routine in the middle of a match.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/game_process.hpp"
#include "platform/store.hpp"

namespace ok {
namespace {

const std::string kFullDisk = "store: writing an integer failed: database or disk is full";

// Through the same path as the program, on a store whose writes of a point's score fail: the goal
// routine writes the score before its first wait.
TEST(FullDiskTest, AFailedWriteMidMatchStopsTheGame) {
    test::ScratchDir data;
    Store store = Store::open(data / std::string(kStoreFileName));
    bool scored = false;
    store.failWritesWhen([&](std::string_view key) {
        scored = scored || key == "blueScorePref" || key == "redScorePref";
        return scored;
    });
    Options options;
    options.headless = true;
    options.mode = "cpu-vs-cpu";
    options.report = true;
    options.seed = 1;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int exitCode = runGame(options, store);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(scored) << "the match never reached a point";
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(test::lastLine(err), "orvand-kettle: " + kFullDisk);
    EXPECT_EQ(out, "") << "a match that lost its save must not be reported";
}

// The real thing where the machine lets an unprivileged user mount a small file system of its own:
// 64 KB fill up during the first match of a fresh save.
TEST(FullDiskTest, ASmallFileSystemFillingUpStopsTheGame) {
    test::ScratchDir mountPoint;
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs \"$1\" 2>/dev/null || exit 77; shift; exec \"$@\"";
    const test::GameRun r =
        test::runProcess({"unshare", "--user", "--map-root-user", "--mount", "sh", "-c", script, "sh",
                          mountPoint.path().string(), test::gameBinary(), "--headless", "--mode",
                          "cpu-vs-cpu", "--seed", "1", "--report", "--data-dir", mountPoint.path().string()});
    // 77: the mount was refused; 127: no unshare; its own complaint: no user namespaces.
    if (r.exitCode == 77 || r.exitCode == 127 || (r.exitCode != 2 && r.err.rfind("unshare", 0) == 0))
        GTEST_SKIP() << "no private mounts here: " << r.err;
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // Whichever write meets the full disk first (a score, or the reachability status the online
    // client keeps) stops the game.
    EXPECT_THAT(
        test::lastLine(r.err),
        ::testing::MatchesRegex("orvand-kettle: store: writing an? (integer|text) failed: database or "
                                "disk is full"));
    EXPECT_EQ(r.out, "");
}

} // namespace
} // namespace ok
