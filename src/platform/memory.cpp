#include "platform/memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib> // says which C library this is
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ok {

namespace {

struct Mapping {
    uintptr_t start = 0, end = 0;
};

// A line of /proc/self/maps ("start-end perms offset device inode [path]") when it maps code: read-only,
// executable and private, from a file.
std::optional<Mapping> codeMapping(const std::string& line) {
    Mapping m;
    char perms[5] = {};
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s %*s %*s %*s %n", &m.start, &m.end, perms,
                    &pathAt) < 3 ||
        std::string(perms) != "r-xp" || pathAt <= 0 || line.compare(size_t(pathAt), 1, "/") != 0)
        return std::nullopt;
    return m;
}

// Whether a page of the mapping is the process's own copy rather than the file's (one written to, as
// text relocations or a debugger's breakpoints do), from the page table's flags; true when unknown.
bool hasOwnPages(int pagemap, const Mapping& m) {
    constexpr uint64_t kPresent = 1ull << 63, kSwapped = 1ull << 62, kFilePage = 1ull << 61;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<uint64_t> entries((m.end - m.start) / page);
    const size_t bytes = entries.size() * sizeof(uint64_t);
    if (pread(pagemap, entries.data(), bytes, off_t(m.start / page * sizeof(uint64_t))) != ssize_t(bytes))
        return true;
    return std::any_of(entries.begin(), entries.end(),
                       [](uint64_t e) { return (e & (kPresent | kSwapped)) && !(e & kFilePage); });
}

} // namespace

void shareOneHeap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void releaseCodePages() {
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0) return;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (auto m = codeMapping(line); m && !hasOwnPages(pagemap, *m))
            madvise(reinterpret_cast<void*>(m->start), m->end - m->start, MADV_DONTNEED);
    close(pagemap);
}

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

} // namespace ok
