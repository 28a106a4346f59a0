#pragma once
// The persistent key-value store: integers and texts under text keys, kept in one SQLite table.
// Every write is committed before it returns, so a process that dies right after a write keeps it;
// writes that belong together (a purchase) go in one transaction.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fatal_error.hpp"

namespace ok {

// Raised when the store or its folder cannot be used. The message is one line, fit to show the player.
// Fatal: a game that plays on without its save would lose progress without a word.
class StoreError : public FatalError {
  public:
    using FatalError::FatalError;
};

// File name of the store inside the data folder.
inline constexpr std::string_view kStoreFileName = "store.sqlite3";

// $XDG_DATA_HOME/orvand-kettle, or ~/.local/share/orvand-kettle when XDG_DATA_HOME is unset or relative.
std::filesystem::path defaultDataDir();

// The data folder to use (the override when given, else the default), created when missing.
// Throws StoreError when the path exists but is not a folder, or cannot be created.
std::filesystem::path resolveDataDir(const std::optional<std::filesystem::path>& overrideDir);

// One value per key, whatever its type: writing a text over an integer
// replaces it, and reading a key as the other type gives 0 or empty text.
class Store {
  public:
    // Opens or creates the store file. A file that is not a sound store (damaged, or another program's
    // database) is refused with StoreError and left exactly as it was: it may hold a player's progress
    // that a repair could still save.
    static Store open(const std::filesystem::path& file);

    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;
    ~Store();

    int getInt(std::string_view key) const;            // 0 when absent or not an integer
    std::string getString(std::string_view key) const; // empty when absent or not a text
    bool hasKey(std::string_view key) const;
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);
    void deleteAll();
    // How many writes this store has been asked for (failed and rolled-back ones too): a reader that
    // looks every frame can tell that nothing can have changed since it last read.
    uint64_t writes() const;

    // Runs `writes` as one transaction: every key it writes is kept, or none is. A process killed or a
    // write failing part way leaves the store as it was before; the failure is thrown on. Calls made
    // inside another writeTogether join the outer one.
    void writeTogether(const std::function<void()>& writes);

    // For tests: from now on a write of a key for which `fails` answers true fails as it does on a full
    // disk. An empty function stops the failures.
    void failWritesWhen(std::function<bool(std::string_view key)> fails);

  private:
    struct Connection;
    explicit Store(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
};

} // namespace ok
