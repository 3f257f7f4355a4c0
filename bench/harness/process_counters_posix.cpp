// The process's page faults (getrusage) and heap in use (glibc's mallinfo2) on Linux.
#include <malloc.h>
#include <sys/resource.h>

#include "bench/harness/process_counters.h"

namespace bench {

bool page_faults_so_far(std::uint64_t* count) {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return false;
    *count =
        static_cast<std::uint64_t>(usage.ru_minflt) + static_cast<std::uint64_t>(usage.ru_majflt);
    return true;
}

const char* page_faults_source() { return "getrusage: minor and major faults"; }

bool heap_bytes_in_use(std::uint64_t* bytes) {
    const struct mallinfo2 info = mallinfo2();
    // Blocks in the heap's arenas, and those malloc maps on their own.
    *bytes = info.uordblks + info.hblkhd;
    return true;
}

}  // namespace bench
