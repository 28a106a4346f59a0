/*
 * Checks the key-value store against real SQLite files in a scratch folder, and checks how the
 * data folder's path is chosen and created. Most tests write through one open store and read back
 * through it or through a second open of the same path, which shows what reached the file. The
 * refusal tests place foreign or damaged bytes at a path and compare them before and after an open
 * that must throw. Durability is tested with a forked child that reports its progress over a pipe.
 * The data folder tests change the process environment and put it back when a scope ends.
 */
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace ok {
namespace {

namespace fs = std::filesystem;

// A missing file gives an empty string, because the iterator of a stream that failed to open is at
// its end at once. The refusal check depends on this when a database has no log beside it.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Opening truncates, so earlier content is gone even when the new bytes are fewer. The temporary
// stream closes at the end of the statement, so the next reader sees the bytes.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

class StoreTest : public ::testing::Test {
  protected:
    // Must stay declared before the path below, whose initializer uses it.
    test::ScratchDir dir;
    fs::path file = dir / "store.sqlite3";
};

TEST_F(StoreTest, NeverWrittenKeysReadZeroAndEmpty) {
    Store store = Store::open(file);
    EXPECT_EQ(store.getInt("currentGold_"), 0);
    EXPECT_EQ(store.getString("myUserID"), "");
    // The getters return 0 and "" for an absent key, so a stored 0 looks the same through them;
    // hasKey tells the two apart.
    EXPECT_FALSE(store.hasKey("currentGold_"));
}

TEST_F(StoreTest, ValuesRoundTripExactly) {
    struct Case {
        std::string key;
        int number;
        std::string text;
    };
    // The explicit length of 10 (3 + 1 + 6) keeps the text beyond its null character, which a
    // plain literal would cut off. The quotes and SQL in the last two cases must come back as
    // data.
    const Case cases[] = {
        {"currentGold_", 150, "150"},
        {"lowest", INT_MIN, ""},
        {"highest", INT_MAX, std::string("nul\0inside", 10)},
        {"myUserNickName", -1, "Sayfa yüklendi & 'quoted'"},
        {"'; DROP TABLE kv; --", 7, "'); DELETE FROM kv; --"},
    };
    Store store = Store::open(file);
    for (const Case& c : cases) {
        // A key holds one value, so without the two suffixes the text would replace the number.
        store.setInt(c.key + ".int", c.number);
        store.setString(c.key + ".text", c.text);
    }
    // Reading starts after the last write, so a key or text that harmed the table would show up in
    // the earlier cases too.
    for (const Case& c : cases) {
        EXPECT_EQ(store.getInt(c.key + ".int"), c.number) << c.key;
        EXPECT_EQ(store.getString(c.key + ".text"), c.text) << c.key;
        EXPECT_TRUE(store.hasKey(c.key + ".text")) << c.key;
    }
}

TEST_F(StoreTest, KeysAreCaseSensitive) {
    Store store = Store::open(file);
    store.setInt("FirstLogin", 1);
    EXPECT_EQ(store.getInt("firstlogin"), 0);
}

// One value per key: the last write wins, and reading it as the other type gives the absent value.
TEST_F(StoreTest, KeyHoldsOneValueOfOneType) {
    Store store = Store::open(file);
    store.setInt("netStatus_", 5);
    EXPECT_EQ(store.getString("netStatus_"), "");
    store.setString("netStatus_", "NetVerified");
    EXPECT_EQ(store.getInt("netStatus_"), 0);
    EXPECT_EQ(store.getString("netStatus_"), "NetVerified");
    store.setString("digits", "12");
    EXPECT_EQ(store.getInt("digits"), 0) << "a text of digits is not an integer";
}

TEST_F(StoreTest, DeleteAllErasesEveryKeyForGood) {
    {
        Store store = Store::open(file);
        store.setInt("currentGold_", 900);
        store.setString("phone_id", "abc");
        store.deleteAll();
        EXPECT_FALSE(store.hasKey("currentGold_"));
        // This write comes after the erasure and must still be there on reopening, which rules out
        // an erasure that also swallows later writes.
        store.setInt("after", 1);
    }
    Store reopened = Store::open(file);
    EXPECT_EQ(reopened.getInt("currentGold_"), 0);
    EXPECT_EQ(reopened.getString("phone_id"), "");
    EXPECT_EQ(reopened.getInt("after"), 1);
}

// A child writes keys in a loop and reports each write after it returned; it is killed with SIGKILL
// mid-loop. Every reported write must be in the file afterwards.
TEST_F(StoreTest, EveryAcknowledgedWriteSurvivesSigkill) {
    constexpr int kAcksBeforeKill = 300;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    { Store created = Store::open(file); } // created up front so the child only writes
    // The store created above is closed again before the fork, because an open SQLite connection
    // must not be carried into a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        Store store = Store::open(file);
        for (int i = 0; i < 1000000; ++i) {
            store.setInt("int" + std::to_string(i), i);
            store.setString("text" + std::to_string(i), std::to_string(i));
            // Sent after both setters returned, so receiving i vouches for "int" and "text" of i.
            // A write this small to a pipe is never split, so the parent reads whole integers.
            if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
        // _exit skips the exit handlers and static destructors that the child copied from the test
        // process.
        _exit(0);
    }
    // The parent's own write end has to go: while it is open, the draining read below would wait
    // forever instead of seeing the end of the pipe.
    close(pipeFds[1]);
    // The last index received, with -1 for none. Indexes start at 0, so the loop ends at 299,
    // which is 300 reports.
    int acknowledged = -1, index;
    while (acknowledged + 1 < kAcksBeforeKill && read(pipeFds[0], &index, sizeof index) == sizeof index)
        acknowledged = index;
    // SIGKILL can't be caught, so the child gets no chance to close its store or flush anything.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished its loop before the kill";
    // Reports that were still in the pipe when the child died count as well. The loop ends at the
    // end of the pipe, since both write ends are closed by now.
    while (read(pipeFds[0], &index, sizeof index) == sizeof index)
        acknowledged = index; // sent before the kill
    close(pipeFds[0]);

    // If the child had failed early, the loop below would check few keys or, at -1, none, and the
    // test would pass for nothing.
    ASSERT_GE(acknowledged, kAcksBeforeKill - 1);
    Store store = Store::open(file);
    // The child may have stored more keys than it reported; nothing is claimed about those.
    for (int i = 0; i <= acknowledged; ++i) {
        ASSERT_EQ(store.getInt("int" + std::to_string(i)), i);
        ASSERT_EQ(store.getString("text" + std::to_string(i)), std::to_string(i));
    }
}

// A file that is not a sound store must be refused and stay byte for byte as it was.
class RefusedFileTest : public StoreTest {
  protected:
    void expectRefusedAndUntouched() { expectRefusedAndUntouched(file); }

    // The file and the log beside it, when there is one, must keep every byte.
    void expectRefusedAndUntouched(const fs::path& store) {
        // SQLite names the write-ahead log by adding "-wal" to the database's full file name.
        const fs::path log = store.string() + "-wal";
        // Both are read before the open. An absent log reads as empty, so a log with content that
        // the open left behind would fail the check as well.
        const std::string before = readBytes(store), logBefore = readBytes(log);
        try {
            Store::open(store);
            // ADD_FAILURE doesn't return, so the byte comparisons below run even when the file was
            // wrongly accepted.
            ADD_FAILURE() << store << " was accepted";
        } catch (const StoreError& e) {
            // The message has to name the refused file and fit on one line.
            std::string message = e.what();
            EXPECT_NE(message.find(store.string()), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary content.
        EXPECT_TRUE(readBytes(store) == before) << store << " was changed";
        EXPECT_TRUE(readBytes(log) == logBefore) << log << " was changed";
    }

    // Runs `sql` on a new database; with `leaveLog`, its last changes stay in a write-ahead log beside it,
    // as after a program that was killed.
    static void makeDatabase(const fs::path& at, const char* sql, bool leaveLog = false) {
        sqlite3* db = nullptr;
        // A fatal assertion here leaves this helper but not the test that called it.
        ASSERT_EQ(sqlite3_open(at.c_str(), &db), SQLITE_OK);
        if (leaveLog) {
            ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
            // Normally the last connection to close copies the log into the database and deletes
            // it. This option turns that off, so the changes stay in the "-wal" file.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    void makeDatabase(const char* sql) { makeDatabase(file, sql); }
};

TEST_F(RefusedFileTest, TextFile) {
    writeBytes(file, std::string(5000, 'x'));
    expectRefusedAndUntouched();
}

TEST_F(RefusedFileTest, DamagedPages) {
    {
        Store store = Store::open(file);
        // The values alone are 2000 * 40 = 80,000 bytes, well over the 12,288 that the size check
        // below asks for.
        for (int i = 0; i < 2000; ++i)
            store.setString("key" + std::to_string(i), std::string(40, 'g'));
    }
    std::string bytes = readBytes(file);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Overwrites bytes 4096 to 12,287. The first 4096, with the SQLite header, stay whole, so a
    // check of the header alone would not notice the damage.
    for (std::size_t i = 4096; i < 3 * 4096; ++i)
        bytes[i] = static_cast<char>(0xA5);
    writeBytes(file, bytes);
    expectRefusedAndUntouched();
}

TEST_F(RefusedFileTest, TableOfAnotherShape) {
    makeDatabase("CREATE TABLE kv (name TEXT, amount INTEGER, extra); INSERT INTO kv VALUES ('gold', 5, 1);");
    expectRefusedAndUntouched();
}

// Sound SQLite files of other programs, some with a table named like ours.
TEST_F(RefusedFileTest, AnotherProgramsDatabase) {
    struct Case {
        const char* name;
        const char* sql;
        bool leaveLog = false;
    };
    // Some cases are near misses: "kv with a rowid" differs from the kv table of the next case
    // just by the missing WITHOUT ROWID, and that next case is refused although its kv has the
    // right form, because of the second table.
    const Case cases[] = {
        {"no table of ours",
         "CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO users VALUES (1, 'a');"},
        {"only a view", "CREATE VIEW answer AS SELECT 42;"},
        {"kv with other column types", "CREATE TABLE kv (key INTEGER PRIMARY KEY, value TEXT);"},
        {"kv with a rowid", "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value);"},
        {"our table beside another", "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; "
                                     "CREATE TABLE notes (t TEXT);"},
        {"changes still in its log",
         "CREATE TABLE users (id INTEGER PRIMARY KEY); INSERT INTO users VALUES (7);", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path other = dir / (std::string(c.name) + ".db");
        makeDatabase(other, c.sql, c.leaveLog);
        // Without a log that holds something, this case would test no more than the ones before
        // it.
        if (c.leaveLog) {
            ASSERT_GT(fs::file_size(other.string() + "-wal"), 0u);
        }
        expectRefusedAndUntouched(other);
    }
}

// Each store is a temporary that closes at the end of its statement, so the second open meets a
// file that is no longer in use.
TEST_F(StoreTest, ReopenedStoreIsAccepted) {
    { Store::open(file).setInt("currentGold_", 150); }
    EXPECT_EQ(Store::open(file).getInt("currentGold_"), 150);
}

// The seam the game's full-disk tests use: only the chosen keys fail, with the full-disk message, and
// the store keeps working for everything else.
TEST_F(StoreTest, WritesFailOnCommandAsOnAFullDisk) {
    Store store = Store::open(file);
    store.setInt("redScorePref", 1);
    store.failWritesWhen([](std::string_view key) { return key == "redScorePref"; });
    try {
        store.setInt("redScorePref", 2);
        FAIL() << "the write went through";
    } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(), "store: writing an integer failed: database or disk is full");
    }
    EXPECT_THROW(store.setString("redScorePref", "2"), StoreError);
    EXPECT_EQ(store.getInt("redScorePref"), 1) << "a failed write changes nothing";
    store.setInt("blueScorePref", 3);
    // An empty function takes the condition away, and the key that failed can be written again.
    store.failWritesWhen({});
    store.setInt("redScorePref", 4);
    EXPECT_EQ(store.getInt("blueScorePref"), 3);
    EXPECT_EQ(store.getInt("redScorePref"), 4);
}

// A reader that looks every frame skips its read while the count stands still, so every way of
// writing moves it, a failed write too (it may have been a rolled-back part of a purchase), and no
// read does.
TEST_F(StoreTest, EveryWriteAndNoReadMovesTheWriteCount) {
    Store store = Store::open(file);
    store.setInt("currentGold_", 5);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool moves;
    };
    // The cases share one store and run in order: "the same integer again" repeats the 6 that the
    // case before it wrote.
    const Case cases[] = {
        {"reading",
         [&] { (void)store.getInt("currentGold_"), (void)store.getString("x"), (void)store.hasKey("y"); },
         false},
        {"an integer", [&] { store.setInt("currentGold_", 6); }, true},
        {"the same integer again", [&] { store.setInt("currentGold_", 6); }, true},
        {"a text", [&] { store.setString("myUserID", "a"); }, true},
        {"erasing", [&] { store.deleteAll(); }, true},
        {"a transaction", [&] { store.writeTogether([&] { store.setInt("currentGold_", 7); }); }, true},
        {"a failed write",
         [&] {
             store.failWritesWhen([](std::string_view) { return true; });
             EXPECT_THROW(store.setInt("currentGold_", 8), StoreError);
             store.failWritesWhen({});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case and compared for change alone, so a transaction may move the
        // count by more than one.
        const uint64_t before = store.writes();
        c.act();
        EXPECT_EQ(store.writes() != before, c.moves);
    }
}

// A purchase writes several keys together: a failure at any of them keeps none, and the store goes on.
TEST_F(StoreTest, ATransactionKeepsEveryWriteOrNone) {
    const std::vector<std::string> keys = {"currentGold_", "sira_redguard", "formalarLockStatusBluePivot7",
                                           "formalarLockStatusRedGuard7"};
    // With four keys, rounds 0 to 3 fail at that key and round 4, where failing equals the size,
    // lets the purchase through.
    for (size_t failing = 0; failing <= keys.size(); ++failing) {
        Store store = Store::open(file);
        for (const std::string& k : keys)
            store.setInt(k, 1);
        if (failing < keys.size())
            store.failWritesWhen([&](std::string_view key) { return key == keys[failing]; });
        auto purchase = [&] {
            store.writeTogether([&] {
                for (const std::string& k : keys)
                    store.setInt(k, 2);
                // In a failing round the exception leaves the loop above before this line, so
                // "nested" exists after the last round's purchase alone.
                store.writeTogether([&] { store.setString("nested", "joins the outer one"); });
            });
        };
        if (failing < keys.size()) {
            EXPECT_THROW(purchase(), StoreError) << keys[failing];
            store.failWritesWhen({});
        } else {
            purchase();
        }
        const int expected = failing < keys.size() ? 1 : 2;
        for (const std::string& k : keys)
            EXPECT_EQ(store.getInt(k), expected) << "failing at " << failing << ", key " << k;
        EXPECT_EQ(store.hasKey("nested"), failing == keys.size());
        store.setInt("afterwards", int(failing)); // the store is usable again
        // A second connection sees committed data only, so this read would miss the value if the
        // failed transaction were still open.
        EXPECT_EQ(Store::open(file).getInt("afterwards"), int(failing));
        // The rounds share one file; leftovers such as "nested" would spoil the next round's
        // checks.
        store.deleteAll();
    }
}

TEST_F(StoreTest, EmptyFileBecomesAStore) {
    // SQLite takes a file of zero bytes for an empty database, so this one is set up as a store
    // rather than refused.
    writeBytes(file, "");
    Store store = Store::open(file);
    store.setInt("currentGold_", 150);
    EXPECT_EQ(store.getInt("currentGold_"), 150);
}

TEST_F(StoreTest, MissingFolderIsAnError) {
    // Opening a store creates the file but not its folder; resolveDataDir is what makes folders.
    EXPECT_THROW(Store::open(dir / "no-such-folder" / "store.sqlite3"), StoreError);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // A null value unsets the variable. The name is kept as a pointer, so it must outlive this
    // object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied, because setenv and unsetenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirTest, DefaultFollowsXdgDataHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(defaultDataDir(), fs::path("/srv/data/orvand-kettle"));
    }
    ScopedEnv home("HOME", "/home/player");
    // The cast gives the list one element type; with a bare nullptr its type could not be deduced.
    // The three values stand for unset, empty and not absolute, and each must fall back to HOME.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", unusable);
        EXPECT_EQ(defaultDataDir(), fs::path("/home/player/.local/share/orvand-kettle"));
    }
}

TEST(DataDirTest, OverrideIsCreatedWithItsParents) {
    test::ScratchDir dir;
    fs::path wanted = dir / "a" / "b";
    // Neither "a" nor "a/b" exists yet, so both levels have to be made, and the path comes back as
    // it was given.
    EXPECT_EQ(resolveDataDir(wanted), wanted);
    EXPECT_TRUE(fs::is_directory(wanted));
    EXPECT_EQ(resolveDataDir(wanted), wanted) << "an existing folder is fine";
}

TEST(DataDirTest, DefaultIsCreatedUnderXdgDataHome) {
    test::ScratchDir dir;
    ScopedEnv xdg("XDG_DATA_HOME", dir.path().c_str());
    EXPECT_EQ(resolveDataDir(std::nullopt), dir / "orvand-kettle");
    EXPECT_TRUE(fs::is_directory(dir / "orvand-kettle"));
}

TEST(DataDirTest, FileInPlaceOfFolderIsRefusedAndKept) {
    test::ScratchDir dir;
    fs::path file = dir / "save";
    writeBytes(file, "gold");
    try {
        resolveDataDir(file);
        FAIL() << "a file was accepted as the data folder";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("not a folder"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readBytes(file), "gold");
}

} // namespace
} // namespace ok
