#pragma once
// Allowances for writes that anyone can ask for: each key (an address, a device, an account) may
// spend `burst` at once, and one more comes back every `refill_seconds`. Kept in memory, per
// instance.

#include "service/clock.hpp"
#include "service/sweep.hpp"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ok::service {

struct Allowance {
    int burst = 1;
    std::int64_t refill_seconds = 1;
};

class Budget {
  public:
    Budget(const Clock& clock, Allowance allowance);

    // Spends one unit of the key's allowance when there is one left.
    bool spend(const std::string& key);
    // Returns a unit spent by a request that was then refused for another reason.
    void give_back(const std::string& key);
    // Seconds until the key has a unit again (0 when it has one now).
    std::int64_t retry_after(const std::string& key);
    // Keys held in memory (spent ones, and refilled ones not yet swept).
    std::size_t tracked_keys();

  private:
    struct Spent {
        std::int64_t units = 0;
        std::int64_t updated = 0;
    };
    void refill(Spent& s, std::int64_t now) const;
    // Forgets the keys whose allowance is whole again.
    void sweep(std::int64_t now);

    const Clock& clock_;
    Allowance allowance_;
    std::mutex mutex_;
    std::unordered_map<std::string, Spent> spent_;
    // Past 10,000 keys, fully refilled ones are swept so memory stays bounded.
    SweepSchedule sweeps_{10000};
};

// Spends from two budgets or from neither: a unit is taken only when both have one.
bool spend_both(Budget& a, const std::string& key_a, Budget& b, const std::string& key_b);

// Units spent for a write not made yet. Unless the write is kept, they go back when this ends, so a
// write that fails on storage (or is refused after all) costs nothing and its retry does not pay twice.
class Spending {
  public:
    Spending() = default;
    Spending(const Spending&) = delete;
    Spending& operator=(const Spending&) = delete;
    ~Spending();

    bool spend(Budget& budget, const std::string& key);
    // From both budgets or from neither.
    bool spend_both(Budget& a, const std::string& key_a, Budget& b, const std::string& key_b);
    bool empty() const { return units_.empty(); }
    // The write was made: the units stay spent.
    void keep() { units_.clear(); }

  private:
    std::vector<std::pair<Budget*, std::string>> units_;
};

} // namespace ok::service
