#pragma once
// The game's pictures for a window, drawn and packed on a worker thread while the window opens.
#include <string>
#include <vector>

#include "platform/packed_bytes.hpp"

namespace ok {

struct PackedPicture {
    std::string name;
    int width = 0, height = 0;
    PackedBytes rgba;
};

// Every picture of the sprite library, each let go as soon as it is packed.
std::vector<PackedPicture> drawPackedPictures();

} // namespace ok
