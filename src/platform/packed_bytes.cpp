#include "platform/packed_bytes.hpp"

#include <zlib.h>

#include <new>
#include <stdexcept>

namespace ok {

// The fastest level: packing runs while the game starts, and the pictures shrink almost as much as
// they would at the best.
PackedBytes::PackedBytes(std::span<const uint8_t> bytes) : size_(bytes.size()) {
    uLongf packedSize = compressBound(uLong(bytes.size()));
    packed_.resize(packedSize);
    if (compress2(packed_.data(), &packedSize, bytes.data(), uLong(bytes.size()), Z_BEST_SPEED) != Z_OK)
        throw std::bad_alloc();
    packed_.resize(packedSize);
    packed_.shrink_to_fit();
}

std::vector<uint8_t> PackedBytes::unpack() const {
    std::vector<uint8_t> bytes(size_);
    uLongf unpackedSize = uLongf(size_);
    if (size_ > 0 &&
        (uncompress(bytes.data(), &unpackedSize, packed_.data(), uLong(packed_.size())) != Z_OK ||
         unpackedSize != size_))
        throw std::logic_error("packed bytes do not unpack to their size");
    return bytes;
}

} // namespace ok
