#include "service/failure_limiter.hpp"

#include <algorithm>

namespace ok::service {
namespace {

// Past this many tracked addresses, drained buckets are swept so the table cannot grow unbounded.
constexpr std::size_t sweep_threshold = 10000;

} // namespace

FailureLimiter::FailureLimiter(const Clock& clock, int capacity, std::int64_t drain_seconds)
    : clock_(clock), capacity_(capacity), drain_seconds_(std::max<std::int64_t>(1, drain_seconds)) {}

void FailureLimiter::drain(Bucket& b, std::int64_t now) const {
    std::int64_t steps = (now - b.updated) / drain_seconds_;
    if (steps <= 0) return;
    b.level = std::max<std::int64_t>(0, b.level - steps);
    b.updated += steps * drain_seconds_;
}

bool FailureLimiter::blocked(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(address);
    if (it == buckets_.end()) return false;
    drain(it->second, clock_.now());
    return it->second.level >= capacity_;
}

void FailureLimiter::record_failure(const std::string& address) {
    std::int64_t now = clock_.now();
    std::lock_guard lock(mutex_);
    if (buckets_.size() > sweep_threshold) forget_empty(now);
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{0, now});
    drain(it->second, now);
    it->second.level = std::min<std::int64_t>(it->second.level + 1, capacity_);
}

std::int64_t FailureLimiter::retry_after(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(address);
    if (it == buckets_.end() || it->second.level < capacity_) return 0;
    return std::max<std::int64_t>(1, it->second.updated + drain_seconds_ - clock_.now());
}

void FailureLimiter::forget_empty(std::int64_t now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        drain(it->second, now);
        it = it->second.level == 0 ? buckets_.erase(it) : std::next(it);
    }
}

} // namespace ok::service
