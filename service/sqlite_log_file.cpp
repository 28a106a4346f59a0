#include "service/sqlite_log_file.hpp"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace ok::service {
namespace {

// The log's layout: each page follows a header of its own, whose bytes 4-7 hold the database's
// size for the page that commits a transaction and zero for the others.
constexpr int frame_header_bytes = 24;
// The library's own file writes at most this much in one call; gathered writes go out before
// they would pass it (which also keeps a large transaction's memory small).
constexpr std::size_t longest_write = 0x1ffff;

bool commits(const void* data, int amount) {
    if (amount != frame_header_bytes) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

sqlite3_vfs* library_vfs = nullptr;

// A log file's writes held until its commit's last page: a commit's writes are all out when its call
// returns, and what waits here belongs to a transaction still being written (a large one's spilled
// pages too, which go out as the gathered writes fill or at the next read; a crash before its commit
// leaves frames the log's recovery ignores anyway).
struct LogFile {
    sqlite3_file base; // SQLite's part: the methods below
    sqlite3_file* real;
    std::string* gathered;
    sqlite3_int64 gathered_at;
    bool commit_page_due; // the last write was a commit's header

    int write_through(const void* data, int amount, sqlite3_int64 offset) {
        return real->pMethods->xWrite(real, data, amount, offset);
    }

    int flush() {
        if (gathered->empty()) return SQLITE_OK;
        int code = write_through(gathered->data(), static_cast<int>(gathered->size()), gathered_at);
        gathered->clear();
        return code;
    }

    // Writes that continue the gathered ones join them; any other write first sends those out, so
    // the file sees every write in the order made. The page after a commit's header (SQLite writes
    // each header, then its page) ends the commit: it goes out with all before it.
    int write(const void* data, int amount, sqlite3_int64 offset) {
        bool continues = offset == gathered_at + static_cast<sqlite3_int64>(gathered->size());
        bool fits = gathered->size() + static_cast<std::size_t>(amount) <= longest_write;
        if (!gathered->empty() && (!continues || !fits))
            if (int code = flush(); code != SQLITE_OK) return code;
        if (gathered->empty()) gathered_at = offset;
        gathered->append(static_cast<const char*>(data), static_cast<std::size_t>(amount));
        bool ends_commit = commit_page_due;
        commit_page_due = commits(data, amount);
        return ends_commit ? flush() : SQLITE_OK;
    }
};

LogFile& log_file(sqlite3_file* f) {
    return *reinterpret_cast<LogFile*>(f);
}

// Every other use of the file first sends out what is gathered: a read then sees it, and a size, a
// truncation or a sync counts it.
template <class... Args, class... Passed>
int flushed_then(sqlite3_file* f, int (*const sqlite3_io_methods::*method)(sqlite3_file*, Args...),
                 Passed... args) {
    LogFile& log = log_file(f);
    if (int code = log.flush(); code != SQLITE_OK) return code;
    return (log.real->pMethods->*method)(log.real, args...);
}

int log_close(sqlite3_file* f) {
    LogFile& log = log_file(f);
    int flushed = log.flush();
    int closed = log.real->pMethods->xClose(log.real);
    delete log.gathered;
    return flushed != SQLITE_OK ? flushed : closed;
}
int log_read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    return flushed_then(f, &sqlite3_io_methods::xRead, out, amount, offset);
}
int log_write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    return log_file(f).write(data, amount, offset);
}
int log_truncate(sqlite3_file* f, sqlite3_int64 size) {
    return flushed_then(f, &sqlite3_io_methods::xTruncate, size);
}
int log_sync(sqlite3_file* f, int flags) {
    return flushed_then(f, &sqlite3_io_methods::xSync, flags);
}
int log_size(sqlite3_file* f, sqlite3_int64* size) {
    return flushed_then(f, &sqlite3_io_methods::xFileSize, size);
}
int log_lock(sqlite3_file* f, int level) {
    return flushed_then(f, &sqlite3_io_methods::xLock, level);
}
int log_unlock(sqlite3_file* f, int level) {
    return flushed_then(f, &sqlite3_io_methods::xUnlock, level);
}
int log_reserved(sqlite3_file* f, int* out) {
    return flushed_then(f, &sqlite3_io_methods::xCheckReservedLock, out);
}
int log_control(sqlite3_file* f, int op, void* arg) {
    return flushed_then(f, &sqlite3_io_methods::xFileControl, op, arg);
}
int log_sector_size(sqlite3_file* f) {
    LogFile& log = log_file(f);
    return log.real->pMethods->xSectorSize(log.real);
}
int log_device(sqlite3_file* f) {
    LogFile& log = log_file(f);
    return log.real->pMethods->xDeviceCharacteristics(log.real);
}

// Version 1: the log file is neither shared memory nor mapped; the database file keeps the
// library's own methods for those.
const sqlite3_io_methods log_methods = {
    .iVersion = 1,
    .xClose = log_close,
    .xRead = log_read,
    .xWrite = log_write,
    .xTruncate = log_truncate,
    .xSync = log_sync,
    .xFileSize = log_size,
    .xLock = log_lock,
    .xUnlock = log_unlock,
    .xCheckReservedLock = log_reserved,
    .xFileControl = log_control,
    .xSectorSize = log_sector_size,
    .xDeviceCharacteristics = log_device,
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

constexpr int log_header_bytes = static_cast<int>((sizeof(LogFile) + 15) / 16 * 16);

int open_file(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
    // Every file but the log is the library's own, opened in place.
    if (!(flags & SQLITE_OPEN_WAL)) return library_vfs->xOpen(library_vfs, name, f, flags, out_flags);
    auto* real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + log_header_bytes);
    std::memset(real, 0, static_cast<std::size_t>(library_vfs->szOsFile));
    f->pMethods = nullptr;
    int code = library_vfs->xOpen(library_vfs, name, real, flags, out_flags);
    if (code != SQLITE_OK) {
        if (real->pMethods) real->pMethods->xClose(real);
        return code;
    }
    auto* gathered = new (std::nothrow) std::string();
    if (!gathered) {
        real->pMethods->xClose(real);
        return SQLITE_NOMEM;
    }
    LogFile& log = log_file(f);
    log.real = real;
    log.gathered = gathered;
    log.gathered_at = 0;
    log.commit_page_due = false;
    log.base.pMethods = &log_methods;
    return SQLITE_OK;
}

constexpr const char* vfs_name = "ok-gathered-log";
sqlite3_vfs gathered_log_vfs;

} // namespace

const char* sqlite_gathered_log_vfs() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        library_vfs = sqlite3_vfs_find(nullptr);
        // The library's own file system with a different opening: its other calls never look at
        // which file system they were called through.
        gathered_log_vfs = *library_vfs;
        gathered_log_vfs.zName = vfs_name;
        gathered_log_vfs.pNext = nullptr;
        gathered_log_vfs.szOsFile = log_header_bytes + library_vfs->szOsFile;
        gathered_log_vfs.xOpen = open_file;
        sqlite3_vfs_register(&gathered_log_vfs, 0);
    });
    return vfs_name;
}

} // namespace ok::service
