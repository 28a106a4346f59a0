#pragma once
// Slows down guessing. Refused identity checks are counted three ways:
// - per account and per device number named by the check, from any address: after a few failures
//   that target's checks must wait, twice as long after each further failure, and then it is locked
//   for a while (one guess a lock after that, until its failures are forgotten);
// - per address, as a bucket that fills by one a failure and drains by one every `drain_seconds`:
//   while it is full, the address's checks are turned away unless they are for a credential that
//   has already passed from that address, so one abusive client does not lock out the honest ones
//   sharing its address.
// Checks turned away are not made, so they tell a guesser nothing. Kept in memory, per instance.

#include "service/clock.hpp"
#include "service/sweep.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ok::service {

struct GuessRules {
    // Failures from one address in a burst, and how fast that allowance refills.
    int address_burst = 10;
    std::int64_t address_drain_seconds = 6;
    // Failures against one account or device number before its checks start to wait (2 s, 4 s, ...).
    int free_failures = 3;
    // Failures that lock the account or device number, and for how long.
    int lock_failures = 10;
    std::int64_t lock_seconds = 15 * 60;
    // A target's failures are forgotten this long after its last one (and after its lock ends).
    std::int64_t forget_seconds = 60 * 60;
};

// What an identity check is about: the account and the device number it names, if any, and the
// token it carries (the only credential of requests that name neither).
struct Claim {
    std::optional<std::int64_t> account;
    std::string phone;
    std::string token;
};

class FailureLimiter {
  public:
    FailureLimiter(const Clock& clock, GuessRules rules);

    // Seconds until this check may be made from this address; 0 when it may be made now.
    std::int64_t wait_before_check(const std::string& address, const Claim& claim);
    void record_failure(const std::string& address, const Claim& claim);
    void record_success(const std::string& address, const Claim& claim);

  private:
    struct Address {
        std::int64_t level = 0;
        std::int64_t updated = 0;
        // Credentials that passed from here while the address had failures on record.
        std::unordered_set<std::string> passed;
    };
    struct Target {
        int failures = 0;
        std::int64_t last_failure = 0;
        std::int64_t locked_until = 0;
    };

    void drain(Address& a, std::int64_t now) const;
    std::int64_t target_wait(const std::string& key, std::int64_t now);
    void fail_target(const std::string& key, std::int64_t now);
    bool forgotten(const Target& t, std::int64_t now) const;
    void sweep(std::int64_t now);

    const Clock& clock_;
    GuessRules rules_;
    std::mutex mutex_;
    std::unordered_map<std::string, Address> addresses_;
    std::unordered_map<std::string, Target> targets_;
    // Past 20,000 addresses and targets together, forgotten ones are swept so memory stays bounded.
    SweepSchedule sweeps_{20000};
};

} // namespace ok::service
