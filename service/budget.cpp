/*
 * Keeps a count of spent units per key and wins them back one by one as time passes. Nothing runs
 * on a timer: refills are worked out from the clock when a key is looked at, under the mutex that
 * guards the map. Spending takes units for a request and hands them back in its destructor unless
 * keep() emptied its list first, so the budgets must outlive it.
 */
#include "service/budget.hpp"

#include <algorithm>

namespace ok::service {

Budget::Budget(const Clock& clock, Allowance allowance) : clock_(clock), allowance_(allowance) {
    // At least one second, since refill divides by it.
    allowance_.refill_seconds = std::max<std::int64_t>(1, allowance_.refill_seconds);
}

void Budget::refill(Spent& s, std::int64_t now) const {
    // Whole steps only, and the remainder stays in `updated`. With 10 s steps, updated 100 and now
    // 125, two units return and updated becomes 120, so 5 s already count towards the next.
    std::int64_t steps = (now - s.updated) / allowance_.refill_seconds;
    if (steps <= 0) return;
    s.units = std::max<std::int64_t>(0, s.units - steps);
    s.updated += steps * allowance_.refill_seconds;
}

bool Budget::spend(const std::string& key) {
    std::int64_t now = clock_.now();
    std::lock_guard lock(mutex_);
    if (sweeps_.due(spent_.size())) sweep(now);
    auto [it, fresh] = spent_.try_emplace(key, Spent{0, now});
    Spent& s = it->second;
    refill(s, now);
    if (s.units >= allowance_.burst) return false;
    if (s.units == 0) s.updated = now; // a full allowance starts its refill from its first spend
    ++s.units;
    return true;
}

void Budget::sweep(std::int64_t now) {
    for (auto it = spent_.begin(); it != spent_.end();) {
        refill(it->second, now);
        it = it->second.units == 0 ? spent_.erase(it) : std::next(it);
    }
    sweeps_.swept(spent_.size());
}

std::size_t Budget::tracked_keys() {
    std::lock_guard lock(mutex_);
    return spent_.size();
}

void Budget::give_back(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = spent_.find(key);
    if (it != spent_.end() && it->second.units > 0) --it->second.units;
}

std::int64_t Budget::retry_after(const std::string& key) {
    std::int64_t now = clock_.now();
    std::lock_guard lock(mutex_);
    auto it = spent_.find(key);
    if (it == spent_.end()) return 0;
    refill(it->second, now);
    if (it->second.units < allowance_.burst) return 0;
    return std::max<std::int64_t>(1, it->second.updated + allowance_.refill_seconds - now);
}

bool spend_both(Budget& a, const std::string& key_a, Budget& b, const std::string& key_b) {
    if (!a.spend(key_a)) return false;
    if (b.spend(key_b)) return true;
    // The second budget refused, so the unit just taken from the first goes back.
    a.give_back(key_a);
    return false;
}

Spending::~Spending() {
    for (auto& [budget, key] : units_)
        budget->give_back(key);
}

bool Spending::spend(Budget& budget, const std::string& key) {
    if (!budget.spend(key)) return false;
    units_.emplace_back(&budget, key);
    return true;
}

bool Spending::spend_both(Budget& a, const std::string& key_a, Budget& b, const std::string& key_b) {
    if (!service::spend_both(a, key_a, b, key_b)) return false;
    units_.emplace_back(&a, key_a);
    units_.emplace_back(&b, key_b);
    return true;
}

} // namespace ok::service
