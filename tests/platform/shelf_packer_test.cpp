/*
 * Checks a packer that places rectangles on shelves inside a fixed area and takes them back. Small
 * areas with hand-worked positions pin down where a slot goes, and a long seeded run of places and
 * releases looks for overlaps. The slots a test holds are its own record of what is in use, and
 * each is given back with the values that place returned.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/shelf_packer.hpp"

using namespace ok;

namespace {

// The comparisons are strict, so slots that only touch do not overlap: one at x 0 with width 25
// ends where the next begins at 25, and 25 < 25 is false.
bool overlap(const ShelfPacker::Slot& a, const ShelfPacker::Slot& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every live slot inside the area and apart from every other.
void expectApart(const ShelfPacker& packer, const std::vector<ShelfPacker::Slot>& live) {
    for (size_t i = 0; i < live.size(); ++i) {
        const auto& s = live[i];
        EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.x + s.width <= packer.width() &&
                    s.y + s.height <= packer.height())
            << "slot " << i << " at " << s.x << "," << s.y << " leaves the area";
        // Starts after i, so each pair is tested once and no slot is tested against itself.
        for (size_t j = i + 1; j < live.size(); ++j)
            EXPECT_FALSE(overlap(s, live[j])) << "slots " << i << " and " << j << " overlap";
    }
}

} // namespace

TEST(ShelfPacker, RefusesWhatCannotFit) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{"wider than the area", 101, 10},
                          {"taller than the area", 10, 51},
                          {"no width", 0, 10},
                          {"no height", 10, 0}};
    for (const Case& c : cases) {
        ShelfPacker packer(100, 50);
        EXPECT_FALSE(packer.place(c.width, c.height)) << c.name;
        // A refusal must leave nothing behind, such as a shelf opened for a rectangle that then
        // did not fit.
        EXPECT_TRUE(packer.empty()) << c.name;
    }
    ShelfPacker full(100, 50);
    EXPECT_TRUE(full.place(100, 50));
    EXPECT_FALSE(full.place(1, 1)) << "a full area has no room";
}

TEST(ShelfPacker, FillsRowsEdgeToEdgeAndReusesWhatIsReleased) {
    ShelfPacker packer(100, 40);
    std::vector<ShelfPacker::Slot> live;
    // Runs until place refuses. With 100 / 25 = 4 slots in a row and 40 / 10 = 4 rows, that is
    // after 16.
    while (auto slot = packer.place(25, 10))
        live.push_back(*slot);
    EXPECT_EQ(live.size(), 16u) << "four shelves of four";
    expectApart(packer, live);

    // Two neighbours released make room for one rectangle as wide as both.
    packer.release(live[5]);
    // Slots 4 to 7 form the second shelf at y 10, so these two cover x 25 to 50 and 50 to 75. They
    // must merge into one gap of 50 at x 25.
    packer.release(live[6]);
    auto wide = packer.place(50, 10);
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, (ShelfPacker::Slot{25, 10, 50, 10}));
    EXPECT_FALSE(packer.place(25, 10)) << "full again";

    // The two released above are skipped, since their room now belongs to the wide slot and each
    // slot may be given back only once.
    for (const auto& s : live)
        if (!(s == live[5]) && !(s == live[6])) packer.release(s);
    EXPECT_FALSE(packer.empty());
    packer.release(*wide);
    EXPECT_TRUE(packer.empty());
    // Needs the free shelves to join up again as well: four empty rows of 10 would not take a
    // height of 40.
    EXPECT_EQ(packer.place(100, 40), (ShelfPacker::Slot{0, 0, 100, 40})) << "all of the area is free again";
}

TEST(ShelfPacker, ShortRectanglesOpenTheirOwnShelfWhileThereIsRoom) {
    ShelfPacker packer(100, 100);
    auto tall = packer.place(10, 40);
    auto shortOne = packer.place(10, 10);
    auto nearlyAsTall = packer.place(10, 35);
    ASSERT_TRUE(tall && shortOne && nearlyAsTall);
    EXPECT_EQ(shortOne->y, 40) << "a new shelf rather than a quarter of the tall one";
    EXPECT_EQ(nearlyAsTall->y, 0) << "next to the tall one";
    // With no rows left, a taller shelf takes what is much shorter than it.
    ASSERT_TRUE(packer.place(100, 50));
    auto tiny = packer.place(10, 5);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->y, 40) << "on the lowest shelf that has room";
}

TEST(ShelfPacker, SeededChurnNeverOverlapsAndEndsEmpty) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> size(1, 60), coin(0, 2);
    ShelfPacker packer(256, 256);
    std::vector<ShelfPacker::Slot> live;
    int placed = 0;
    for (int step = 0; step < 4000; ++step) {
        // About one step in three releases a random slot and the others try to place, so the area
        // fills up and then works near its limit. A refused place simply passes the step.
        if (!live.empty() && coin(random) == 0) {
            size_t i = std::uniform_int_distribution<size_t>(0, live.size() - 1)(random);
            packer.release(live[i]);
            live.erase(live.begin() + long(i));
        } else if (auto slot = packer.place(size(random), size(random) / 4 + 8)) {
            live.push_back(*slot);
            ++placed;
        }
        if (step % 200 == 0) expectApart(packer, live);
    }
    expectApart(packer, live);
    // An average rectangle is about 30 by 15, so some 140 of them would fill the area. Passing
    // 1000 takes reuse of released room.
    EXPECT_GT(placed, 1000) << "released room is used again";
    for (const auto& s : live)
        packer.release(s);
    EXPECT_TRUE(packer.empty());
}
