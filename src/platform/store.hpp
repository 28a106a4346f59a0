#pragma once
// The persistent key-value store: integers and texts under text keys, kept in one SQLite table.
// Every write is committed before it returns, so a process that dies right after a write keeps it.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ok {

// Raised when the store or its folder cannot be used. The message is one line, fit to show the player.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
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
    // Opens or creates the store file. A file that is not a sound store is refused with StoreError and
    // left exactly as it was: it may hold a player's progress that a repair could still save.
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

  private:
    struct Statements;
    Store(sqlite3* db, std::unique_ptr<Statements> statements);
    void close() noexcept;

    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
};

} // namespace ok
