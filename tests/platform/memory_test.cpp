#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/memory.hpp"
#include "scratch_dir.hpp"

using namespace ok;

namespace {

constexpr size_t kPages = 4;
const size_t kPageSize = size_t(sysconf(_SC_PAGESIZE));

// The resident kilobytes of the mapping that starts at `start`, from /proc/self/smaps.
long residentKb(const void* start) {
    std::ifstream smaps("/proc/self/smaps");
    std::ostringstream header;
    header << std::hex << reinterpret_cast<uintptr_t>(start) << "-";
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.find('-') != std::string::npos && line.find(' ') > line.find('-'))
            inside = line.starts_with(header.str());
        else if (inside && line.starts_with("Rss:"))
            return std::stol(line.substr(4));
    }
    return -1;
}

// Code as a library's is mapped: read-only and executable, private, from a file of known bytes.
struct CodeFile {
    test::ScratchDir dir;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kPages * kPageSize);
    uint8_t* code = nullptr;

    CodeFile() {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7);
        const std::string path = (dir / "code").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        int fd = open(path.c_str(), O_RDONLY);
        void* m = mmap(nullptr, bytes.size(), PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
        close(fd);
        if (m != MAP_FAILED) code = static_cast<uint8_t*>(m);
    }
    ~CodeFile() {
        if (code) munmap(code, bytes.size());
    }
    void touch() const {
        volatile uint8_t sum = 0;
        for (size_t page = 0; page < kPages; ++page)
            sum = sum + code[page * kPageSize];
    }
};

} // namespace

// A library's code, unchanged, is let go and reads the same when touched again.
TEST(ReleaseCodePages, UnmapsCleanCodeOfAFile) {
    CodeFile file;
    if (!file.code) GTEST_SKIP() << "the temp folder does not allow executable mappings";
    file.touch();
    ASSERT_GT(residentKb(file.code), 0);
    releaseCodePages();
    EXPECT_EQ(residentKb(file.code), 0);
    EXPECT_TRUE(std::equal(file.bytes.begin(), file.bytes.end(), file.code));
}

// What is not the file's own bytes must survive: code patched in place (its pages copied on write),
// and executable memory of no file (as a JIT compiler writes).
TEST(ReleaseCodePages, KeepsCodeThatIsNotTheFilesBytes) {
    struct Case {
        const char* name;
        bool fromFile;
    };
    for (const Case c : {Case{"patched code of a file", true}, Case{"code of no file", false}}) {
        CodeFile file;
        uint8_t* code = file.code;
        const size_t size = kPages * kPageSize;
        if (!c.fromFile)
            code = static_cast<uint8_t*>(
                mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (!code || code == MAP_FAILED) GTEST_SKIP() << "the temp folder does not allow executable mappings";
        ASSERT_EQ(mprotect(code, size, PROT_READ | PROT_WRITE), 0);
        code[kPageSize + 1] = 0xC3;
        ASSERT_EQ(mprotect(code, size, PROT_READ | PROT_EXEC), 0);
        releaseCodePages();
        EXPECT_EQ(code[kPageSize + 1], 0xC3) << c.name;
        if (!c.fromFile) munmap(code, size);
    }
}

// Memory written to is resident: the figure grows by it.
TEST(ResidentBytes, CountsMemoryOnceWritten) {
    constexpr size_t kBlock = 64 << 20;
    const size_t before = residentBytes();
    ASSERT_GT(before, 0u);
    auto* block = static_cast<uint8_t*>(
        mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(block, MAP_FAILED);
    for (size_t i = 0; i < kBlock; i += kPageSize)
        block[i] = 1;
    EXPECT_GE(residentBytes(), before + kBlock / 2);
    munmap(block, kBlock);
}
