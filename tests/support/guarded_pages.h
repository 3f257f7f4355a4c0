// Readable pages with an unreadable page on each side, so that a test can place a text
// where readable memory ends or begins: a read one byte outside it faults.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

class GuardedPages {
public:
    explicit GuardedPages(std::size_t pages = 1) {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        size_ = pages * page_;
        base_ = static_cast<char*>(
            VirtualAlloc(nullptr, size_ + 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_ != nullptr) {
            VirtualProtect(base_, page_, PAGE_NOACCESS, &old);
            VirtualProtect(base_ + page_ + size_, page_, PAGE_NOACCESS, &old);
        }
#else
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        size_ = pages * page_;
        void* mapped = mmap(nullptr, size_ + 2 * page_, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
        if (base_ != nullptr) {
            mprotect(base_, page_, PROT_NONE);
            mprotect(base_ + page_ + size_, page_, PROT_NONE);
        }
#endif
    }
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;
    ~GuardedPages() {
#if defined(_WIN32)
        if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
#else
        if (base_ != nullptr) munmap(base_, size_ + 2 * page_);
#endif
    }

    // The first readable byte, or null when the pages could not be had.
    char* begin() const { return base_ == nullptr ? nullptr : base_ + page_; }
    // Just past the last readable byte.
    char* end() const { return begin() + size_; }
    std::size_t size() const { return size_; }

private:
    char* base_ = nullptr;
    std::size_t page_ = 0;
    std::size_t size_ = 0;
};
