#pragma once
// Slows down guessing: each refused identity check from an address fills that address's bucket by
// one, the bucket drains by one every `drain_seconds`, and while it is full the address's checked
// requests are turned away without being checked.

#include "service/clock.hpp"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ok::service {

class FailureLimiter {
  public:
    FailureLimiter(const Clock& clock, int capacity, std::int64_t drain_seconds);

    bool blocked(const std::string& address);
    void record_failure(const std::string& address);
    // Seconds until the address may try again (0 when not blocked).
    std::int64_t retry_after(const std::string& address);

  private:
    struct Bucket {
        std::int64_t level = 0;
        std::int64_t updated = 0;
    };
    void drain(Bucket& b, std::int64_t now) const;
    void forget_empty(std::int64_t now);

    const Clock& clock_;
    int capacity_;
    std::int64_t drain_seconds_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace ok::service
