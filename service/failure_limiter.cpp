/*
 * Slows down guessing of credentials by counting refused checks both per target (account or
 * device) and per client address. A caller asks wait_before_check first, then reports the outcome
 * with record_failure or record_success. Target failures lead to doubling delays and then a lock,
 * while an address fills a level that drains with time. The public methods take the mutex, and the
 * private helpers rely on it being held.
 */
#include "service/failure_limiter.hpp"

#include "service/log.hpp"

#include <algorithm>
#include <vector>

namespace ok::service {
namespace {

// Credentials remembered per address: a household's, not a guesser's.
constexpr std::size_t passed_per_address = 64;

// A claim with both an account and a phone counts against two targets. One with only a token has
// none, so just its address is limited.
std::vector<std::string> target_keys(const Claim& c) {
    std::vector<std::string> keys;
    if (c.account) keys.push_back("account:" + std::to_string(*c.account));
    if (!c.phone.empty()) keys.push_back("device:" + c.phone);
    return keys;
}

// The prefixes keep an account id, a phone and a token with the same text apart.
std::string credential_key(const Claim& c) {
    if (c.account) return "a:" + std::to_string(*c.account);
    if (!c.phone.empty()) return "d:" + c.phone;
    return "t:" + c.token;
}

// The device number is an account's secret: a lock names accounts by id, devices not at all.
std::string target_name(const std::string& key) {
    if (key.starts_with("account:")) return "account " + key.substr(8);
    return "one device number";
}

} // namespace

FailureLimiter::FailureLimiter(const Clock& clock, GuessRules rules) : clock_(clock), rules_(rules) {
    rules_.address_drain_seconds = std::max<std::int64_t>(1, rules_.address_drain_seconds);
}

void FailureLimiter::drain(Address& a, std::int64_t now) const {
    std::int64_t steps = (now - a.updated) / rules_.address_drain_seconds;
    if (steps <= 0) return;
    a.level = std::max<std::int64_t>(0, a.level - steps);
    a.updated += steps * rules_.address_drain_seconds;
}

// The quiet period runs from the later of the last failure and the end of the lock, so a target is
// not forgotten while still locked.
bool FailureLimiter::forgotten(const Target& t, std::int64_t now) const {
    return now >= std::max(t.last_failure, t.locked_until) + rules_.forget_seconds;
}

std::int64_t FailureLimiter::target_wait(const std::string& key, std::int64_t now) {
    auto it = targets_.find(key);
    if (it == targets_.end()) return 0;
    const Target& t = it->second;
    if (forgotten(t, now)) {
        targets_.erase(it);
        return 0;
    }
    if (t.locked_until > now) return t.locked_until - now;
    if (t.failures <= rules_.free_failures) return 0;
    // The wait doubles with each failure past the free ones: with 3 free, the fifth failure gives
    // 1 << 2 = 4 s, counted from that failure. The cap of 20 bounds the shift.
    std::int64_t delay = std::int64_t{1} << std::min(t.failures - rules_.free_failures, 20);
    return std::max<std::int64_t>(0, t.last_failure + delay - now);
}

std::int64_t FailureLimiter::wait_before_check(const std::string& address, const Claim& claim) {
    std::int64_t now = clock_.now();
    std::lock_guard lock(mutex_);
    // Nearly always nothing has failed lately: no keys to build.
    if (targets_.empty() && addresses_.empty()) return 0;
    std::int64_t wait = 0;
    for (const std::string& key : target_keys(claim))
        wait = std::max(wait, target_wait(key, now));
    auto it = addresses_.find(address);
    if (it != addresses_.end()) {
        Address& a = it->second;
        drain(a, now);
        // A full address still lets through credentials that passed from it before, though their
        // target's own wait applies. Otherwise the wait lasts until the next drain step: updated
        // 100, 30 s steps and now 110 give 20 s.
        if (a.level >= rules_.address_burst && !a.passed.contains(credential_key(claim)))
            wait = std::max(wait, std::max<std::int64_t>(1, a.updated + rules_.address_drain_seconds - now));
    }
    return wait;
}

void FailureLimiter::fail_target(const std::string& key, std::int64_t now) {
    Target& t = targets_[key];
    if (forgotten(t, now)) t = Target{};
    t.failures = std::min(t.failures + 1, rules_.lock_failures);
    t.last_failure = now;
    if (t.failures < rules_.lock_failures) return;
    // Locked: after the lock one more failure locks again.
    t.locked_until = now + rules_.lock_seconds;
    // One below the threshold, so the next failure locks again unless the target has been
    // forgotten by then.
    t.failures = rules_.lock_failures - 1;
    log::warn("identity checks of " + target_name(key) + " locked for " +
              std::to_string(rules_.lock_seconds) + " s after repeated refused checks");
}

void FailureLimiter::record_failure(const std::string& address, const Claim& claim) {
    std::int64_t now = clock_.now();
    std::lock_guard lock(mutex_);
    if (sweeps_.due(addresses_.size() + targets_.size())) sweep(now);
    for (const std::string& key : target_keys(claim))
        fail_target(key, now);
    auto [it, fresh] = addresses_.try_emplace(address);
    Address& a = it->second;
    if (fresh) a.updated = now;
    drain(a, now);
    // Capped at the burst, so however many failures arrive, one drain step makes room for another
    // check.
    a.level = std::min<std::int64_t>(a.level + 1, rules_.address_burst);
}

// Success clears no failures; it only remembers the credential, until the address is swept.
void FailureLimiter::record_success(const std::string& address, const Claim& claim) {
    std::lock_guard lock(mutex_);
    // Only addresses with failures on record need to tell their honest clients apart.
    auto it = addresses_.find(address);
    if (it == addresses_.end() || it->second.passed.size() >= passed_per_address) return;
    it->second.passed.insert(credential_key(claim));
}

void FailureLimiter::sweep(std::int64_t now) {
    for (auto it = addresses_.begin(); it != addresses_.end();) {
        drain(it->second, now);
        it = it->second.level == 0 ? addresses_.erase(it) : std::next(it);
    }
    for (auto it = targets_.begin(); it != targets_.end();)
        it = forgotten(it->second, now) ? targets_.erase(it) : std::next(it);
    sweeps_.swept(addresses_.size() + targets_.size());
}

} // namespace ok::service
