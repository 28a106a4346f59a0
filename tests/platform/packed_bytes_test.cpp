#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/packed_bytes.hpp"

using namespace ok;

namespace {

std::vector<uint8_t> noise(size_t n) {
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// A 64 x 64 RGBA picture of two flat colours with a soft edge, as the game draws them.
std::vector<uint8_t> flatPicture() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t edge = uint8_t(std::clamp((x - 30) * 64, 0, 255));
            rgba.insert(rgba.end(), {edge, 40, uint8_t(255 - edge), 255});
        }
    return rgba;
}

} // namespace

TEST(PackedBytes, UnpacksToWhatWasPacked) {
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"one byte", {42}},
        {"flat picture", flatPicture()},
        {"noise", noise(10000)},
    };
    for (const Case& c : cases) {
        PackedBytes packed(c.bytes);
        EXPECT_EQ(packed.size(), c.bytes.size()) << c.name;
        EXPECT_EQ(packed.unpack(), c.bytes) << c.name;
        EXPECT_EQ(packed.unpack(), c.bytes) << c.name << ", unpacked again";
    }
    EXPECT_TRUE(PackedBytes().unpack().empty());
}

// What the packing is for: a picture of flat colours waits in a small part of its size.
TEST(PackedBytes, FlatPicturesShrink) {
    const std::vector<uint8_t> picture = flatPicture();
    EXPECT_LT(PackedBytes(picture).packedSize() * 8, picture.size());
}
