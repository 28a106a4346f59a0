#include "platform/shelf_packer.hpp"

#include <algorithm>

namespace ok {

namespace {
// A shelf is used for a rectangle at most this much shorter than it while a new shelf still fits.
bool wastesLittle(int shelfHeight, int height) {
    return shelfHeight * 4 <= height * 5;
}
} // namespace

ShelfPacker::Shelf* ShelfPacker::bestShelfFor(int width, int height) {
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_) {
        if (shelf.height < height || (best && best->height <= shelf.height)) continue;
        bool room =
            std::any_of(shelf.free.begin(), shelf.free.end(), [&](Span s) { return s.width >= width; });
        if (room) best = &shelf;
    }
    return best;
}

ShelfPacker::Slot ShelfPacker::takeFrom(Shelf& shelf, int width, int height) {
    auto span = std::find_if(shelf.free.begin(), shelf.free.end(), [&](Span s) { return s.width >= width; });
    Slot slot{span->x, shelf.y, width, height};
    span->x += width;
    span->width -= width;
    if (span->width == 0) shelf.free.erase(span);
    return slot;
}

std::optional<ShelfPacker::Slot> ShelfPacker::place(int width, int height) {
    if (width <= 0 || height <= 0 || width > width_ || height > height_) return std::nullopt;
    Shelf* best = bestShelfFor(width, height);
    if (best && wastesLittle(best->height, height)) return takeFrom(*best, width, height);
    const int nextY = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    if (nextY + height <= height_) {
        shelves_.push_back({nextY, height, {{0, width_}}});
        return takeFrom(shelves_.back(), width, height);
    }
    if (best) return takeFrom(*best, width, height);
    return std::nullopt;
}

void ShelfPacker::release(const Slot& slot) {
    auto shelf =
        std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& s) { return s.y == slot.y; });
    if (shelf == shelves_.end()) return;
    std::vector<Span>& free = shelf->free;
    auto next = std::find_if(free.begin(), free.end(), [&](Span s) { return s.x > slot.x; });
    auto at = free.insert(next, {slot.x, slot.width});
    // Joined with the free neighbours on either side, so wide rectangles fit again.
    if (auto after = at + 1; after != free.end() && at->x + at->width == after->x) {
        at->width += after->width;
        free.erase(after);
    }
    if (at != free.begin()) {
        if (auto before = at - 1; before->x + before->width == at->x) {
            before->width += at->width;
            free.erase(at);
        }
    }
    // Free shelves at the bottom go, so their rows can be opened again at another height.
    while (!shelves_.empty() && shelves_.back().wholeRowFree(width_))
        shelves_.pop_back();
}

} // namespace ok
