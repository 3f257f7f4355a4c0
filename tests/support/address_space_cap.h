// AddressSpaceCap: this process's address space capped a little above what it uses, for a
// scope, so that memory past the cap can't be had (POSIX: RLIMIT_AS).
#pragma once

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

class AddressSpaceCap {
public:
    explicit AddressSpaceCap(std::size_t headroom) : headroom_(headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit cap = saved_;
        cap.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + headroom;
        setrlimit(RLIMIT_AS, &cap);
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

    // Whether the cap took: twice the headroom can't be mapped under it. A system may
    // accept the limit and not apply it, as qemu-user does for the programs it runs.
    bool holds() const {
        void* const over = mmap(nullptr, 2 * headroom_, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (over == MAP_FAILED) return true;
        munmap(over, 2 * headroom_);
        return false;
    }

private:
    std::size_t headroom_;
    rlimit saved_;
};
