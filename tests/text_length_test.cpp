// text_length against strlen: every start alignment and length, and texts that end right
// before memory that can't be read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decode/text_length.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

using queldora::text_length;

TEST(TextLength, AgreesWithStrlenAtEveryAlignmentAndLength) {
    // NULs just before the text, in the same aligned block, are not the text's end; only
    // the first NUL after its start is.
    std::vector<char> buffer(512, 'x');
    for (std::size_t start = 16; start < 80; ++start) {
        for (std::size_t length = 0; length < 300; ++length) {
            std::fill(buffer.begin(), buffer.end(), 'x');
            std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start), '\0');
            buffer[start + length] = '\0';
            ASSERT_EQ(text_length(buffer.data() + start), length) << start;
        }
    }
}

TEST(TextLength, EveryByteButNulCounts) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(text_length(all.c_str()), 255u);
}

// Two pages, the second unreadable.
class GuardedPage {
public:
    GuardedPage() {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        size_ = info.dwPageSize;
        base_ = static_cast<char*>(
            VirtualAlloc(nullptr, 2 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_ != nullptr) VirtualProtect(base_ + size_, size_, PAGE_NOACCESS, &old);
#else
        size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* pages =
            mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
        if (base_ != nullptr) mprotect(base_ + size_, size_, PROT_NONE);
#endif
    }
    ~GuardedPage() {
#if defined(_WIN32)
        if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
#else
        if (base_ != nullptr) munmap(base_, 2 * size_);
#endif
    }
    char* readable() const { return base_; }
    std::size_t size() const { return size_; }

private:
    char* base_ = nullptr;
    std::size_t size_ = 0;
};

TEST(TextLength, NeverReadsIntoTheNextPage) {
    GuardedPage pages;
    ASSERT_NE(pages.readable(), nullptr);
    char* const page_end = pages.readable() + pages.size();
    std::memset(pages.readable(), 'y', pages.size());
    page_end[-1] = '\0';
    for (std::size_t length = 0; length < 300; ++length) {
        ASSERT_EQ(text_length(page_end - 1 - length), length);
    }
}

}  // namespace
