#pragma once
// When a table of per-client entries in memory is swept of its forgotten ones. Sweeping walks every
// entry, so it waits until the table has doubled since the last sweep (and holds at least
// `threshold`): when most entries are still live, a sweep on every call would make each call walk
// them all. Memory stays within twice the live entries.

#include <algorithm>
#include <cstddef>

namespace ok::service {

class SweepSchedule {
  public:
    explicit SweepSchedule(std::size_t threshold) : threshold_(threshold), next_(threshold) {}

    bool due(std::size_t size) const { return size > next_; }
    // After a sweep that left `size` entries.
    void swept(std::size_t size) { next_ = std::max(threshold_, 2 * size); }

  private:
    std::size_t threshold_;
    std::size_t next_;
};

} // namespace ok::service
