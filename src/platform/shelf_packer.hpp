#pragma once
// Places rectangles in a fixed area in rows ("shelves") and takes them back for reuse: the text
// atlas keeps many short-lived runs of text in one texture this way. A shelf is as tall as the first
// rectangle that opened it; later ones go on the lowest shelf they fit without wasting much of it.
#include <optional>
#include <vector>

namespace ok {

class ShelfPacker {
  public:
    struct Slot {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Slot&) const = default;
    };

    ShelfPacker(int width, int height) : width_(width), height_(height) {}

    int width() const { return width_; }
    int height() const { return height_; }

    // A free place for `width` x `height`, or none when the area has no room for it.
    std::optional<Slot> place(int width, int height);
    // Frees a slot `place` gave out.
    void release(const Slot& slot);
    // True when every slot given out has been released.
    bool empty() const { return shelves_.empty(); }

  private:
    struct Span {
        int x, width;
    };
    struct Shelf {
        int y, height;
        std::vector<Span> free; // in x order, neighbours never touch
        bool wholeRowFree(int rowWidth) const { return free.size() == 1 && free[0].width == rowWidth; }
    };

    Shelf* bestShelfFor(int width, int height);
    static Slot takeFrom(Shelf& shelf, int width, int height);

    int width_, height_;
    std::vector<Shelf> shelves_; // top to bottom, without gaps
};

} // namespace ok
