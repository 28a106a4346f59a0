#pragma once
// Devices, accounts and their identity checks.

#include "service/db.hpp"
#include "service/ranking.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ok::service {

inline constexpr std::int64_t starting_score = 1000;

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string phone; // empty for bots
    bool bot = false;
    std::int64_t score = 0;
    std::int64_t pos = 0;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
    bool penalty_pending = false;
    bool confirmed = false;

    ranking::Place place() const { return {score, pos}; }
    // The game's account key: "<id>_<phone>".
    std::string key() const { return std::to_string(id) + "_" + phone; }
};

struct NewAccount {
    std::string name;
    std::string phone;
    bool bot = false;
    std::int64_t bot_room = 0;
    std::int64_t score = starting_score;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
};

std::optional<Account> find_account(Tx& tx, std::int64_t id);
// Reads and row-locks accounts (ascending id, the service's lock order) for a change.
std::vector<Account> lock_accounts(Tx& tx, std::vector<std::int64_t> ids);
std::optional<Account> find_account_by_token(Tx& tx, const std::string& token);
// The account whose name is this one regardless of letter case and compatibility forms.
std::optional<Account> find_account_by_name(Tx& tx, const std::string& name);
// Whether an account has this name, or one that looks the same.
bool name_taken(Tx& tx, const std::string& name);
std::vector<Account> accounts_of_phone(Tx& tx, const std::string& phone);
// Creates the account (its name must not be taken) and returns its id.
std::int64_t create_account(Tx& tx, const NewAccount& account, std::int64_t now);
void confirm_account(Tx& tx, std::int64_t id);

bool device_known(Tx& tx, const std::string& phone);
void record_device(Tx& tx, const std::string& phone, std::int64_t now);
// The phone id of the device that owns this token, if any.
std::optional<std::string> device_of_token(Tx& tx, const std::string& token);

// "<digits>_<six digits>" or six digits alone; anything else is not an account key.
struct AccountKey {
    std::optional<std::int64_t> user_id;
    std::string phone;
};
std::optional<AccountKey> parse_account_key(std::string_view key);
bool valid_phone(std::string_view phone);

} // namespace ok::service
