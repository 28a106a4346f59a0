#pragma once
// Bytes kept deflated until they are wanted. The game's pictures are flat colours and soft shapes: one
// waiting for its first draw (most of the menus' and the shop's) takes about a tenth of its size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ok {

class PackedBytes {
  public:
    PackedBytes() = default;
    explicit PackedBytes(std::span<const uint8_t> bytes);

    std::vector<uint8_t> unpack() const;
    size_t size() const { return size_; } // unpacked
    size_t packedSize() const { return packed_.size(); }

  private:
    std::vector<uint8_t> packed_;
    size_t size_ = 0;
};

} // namespace ok
