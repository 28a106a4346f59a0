/*
 * Insert and read share one write transaction, and a conflicting insert does nothing, so the first
 * value stored wins.
 */
#include "service/meta.hpp"

namespace ok::service {

std::int64_t meta_init(Database& db, std::string_view key, std::int64_t value) {
    return db.write([&](Tx& tx) {
        tx.query("INSERT INTO meta (key, value) VALUES ($1, $2) ON CONFLICT (key) DO NOTHING", key, value);
        return tx.query("SELECT value FROM meta WHERE key = $1", key).at(0).integer(0);
    });
}

} // namespace ok::service
