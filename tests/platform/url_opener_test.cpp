#include "platform/scratch_dir.hpp"
#include "platform/url_opener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace ok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Puts a fake xdg-open first on PATH. Each run writes its arguments, NUL-separated, to a file of its own
// in calls/; the file appears complete or not at all.
class UrlOpenerTest : public ::testing::Test {
  protected:
    UrlOpenerTest() {
        fs::create_directory(dir / "calls");
        fs::path fake = dir / "xdg-open";
        std::ofstream(fake) << "#!/bin/sh\n"
                               "calls=\"$(dirname \"$0\")/calls\"\n"
                               "printf '%s\\0' \"$@\" > \"$calls/.$$\" && mv \"$calls/.$$\" \"$calls/$$\"\n";
        fs::permissions(fake, fs::perms::owner_all);
        oldPath = std::getenv("PATH");
        setenv("PATH", (dir.path().string() + ":" + oldPath).c_str(), 1);
    }
    ~UrlOpenerTest() override { setenv("PATH", oldPath.c_str(), 1); }

    // Waits for the given number of runs to have written their record; the deadline only guards a hang.
    std::vector<std::vector<std::string>> recordedCalls(std::size_t expected) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        std::vector<std::vector<std::string>> calls;
        while (calls.size() < expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            calls.clear();
            for (const auto& entry : fs::directory_iterator(dir / "calls"))
                if (entry.path().filename().string()[0] != '.') calls.push_back(argumentsIn(entry.path()));
        }
        return calls;
    }

    static std::vector<std::string> argumentsIn(const fs::path& record) {
        std::ifstream in(record, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::string> arguments;
        for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos;
             start = end + 1)
            arguments.push_back(bytes.substr(start, end - start));
        return arguments;
    }

    test::ScratchDir dir;
    std::string oldPath;
};

TEST_F(UrlOpenerTest, ShellMetacharactersArriveVerbatimAsOneArgument) {
    const std::string url = "https://example.com/a b?x=$(touch pwned)&y=`id`;z|w>out 'q' \"d\"\n*";
    ASSERT_TRUE(openUrl(url));
    auto calls = recordedCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{url});
}

TEST_F(UrlOpenerTest, OnlyWebAddressesAreHandedOver) {
    for (const char* refused :
         {"file:///etc/passwd", "market://details?id=com.Hollenfirth.Marrowdeep", "javascript:alert(1)",
          "--help", "", "httpx://example.com", "http:example.com"})
        EXPECT_FALSE(openUrl(refused)) << refused;
    ASSERT_TRUE(openUrl("HTTP://EXAMPLE.COM/"));
    recordedCalls(1);                  // the accepted address has been handed over
    std::this_thread::sleep_for(50ms); // and a refused one that slipped through would show up by now
    auto calls = recordedCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{"HTTP://EXAMPLE.COM/"});
}

TEST_F(UrlOpenerTest, MissingHandlerFailsQuietly) {
    setenv("PATH", (dir / "calls").c_str(), 1);
    EXPECT_FALSE(openUrl("https://example.com/"));
}

} // namespace
} // namespace ok
