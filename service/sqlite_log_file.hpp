#pragma once
// SQLite writes a commit to its log one page at a time, each page with its own frame header: two
// system calls a page, a dozen pages a write. The service opens its databases through a thin layer
// over the library's own file system that gathers a transaction's log writes in memory and hands
// them to the kernel in one call when the commit's last page comes, before the commit is visible to
// any reader; a commit is in the kernel by the time it is acknowledged, as before.

namespace ok::service {

// The name to open SQLite databases with (sqlite3_open_v2's last argument); registered on first use.
const char* sqlite_gathered_log_vfs();

} // namespace ok::service
