/*
 * Takes each generated picture out of a temporary sprite library, packs it and frees its raw
 * pixels before the next.
 */
#include "app/pictures.hpp"

#include "assets/textures.hpp"

namespace ok {

std::vector<PackedPicture> drawPackedPictures() {
    std::vector<PackedPicture> packed;
    for (auto& [name, image] : SpriteLibrary().takeImages()) {
        packed.push_back({name, image.w, image.h, PackedBytes(image.rgba)});
        image.rgba = std::vector<uint8_t>();
    }
    return packed;
}

} // namespace ok
