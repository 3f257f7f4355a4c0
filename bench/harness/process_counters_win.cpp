// The process's page faults and heap in use on Windows. Windows counts faults in
// GetProcessMemoryInfo's PageFaultCount; Wine (as of 8.0) leaves it 0, so under Wine the
// count comes from Linux itself, through the 32-bit getrusage system call, as Wine's own
// code makes such calls. The heap is msvcrt's, walked by _heapwalk.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// psapi.h needs windows.h first.
#include <malloc.h>
#include <psapi.h>

#include "bench/harness/process_counters.h"

namespace bench {
namespace {

bool under_wine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Linux's struct rusage for a 32-bit process: two timevals, then fourteen longs.
struct LinuxRusage32 {
    std::int32_t times[4];
    std::int32_t maxrss, ixrss, idrss, isrss, minflt, majflt, nswap, inblock, oublock, msgsnd,
        msgrcv, nsignals, nvcsw, nivcsw;
};

bool linux_faults(std::uint64_t* count) {
#if defined(__i386__)
    constexpr int kGetrusage = 77;  // i386's system call number
    constexpr int kRusageSelf = 0;
    LinuxRusage32 usage{};
    int result = kGetrusage;
    asm volatile("int $0x80" : "+a"(result) : "b"(kRusageSelf), "c"(&usage) : "memory");
    if (result != 0) return false;
    *count = static_cast<std::uint64_t>(static_cast<std::uint32_t>(usage.minflt)) +
             static_cast<std::uint32_t>(usage.majflt);
    return true;
#else
    (void)count;
    return false;
#endif
}

bool windows_faults(std::uint64_t* count) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return false;
    *count = counters.PageFaultCount;
    return true;
}

const bool kUnderWine = under_wine();

}  // namespace

bool page_faults_so_far(std::uint64_t* count) {
    return kUnderWine ? linux_faults(count) : windows_faults(count);
}

const char* page_faults_source() {
    return kUnderWine ? "Linux's getrusage under Wine, whose PageFaultCount stays 0"
                      : "GetProcessMemoryInfo's PageFaultCount";
}

bool heap_bytes_in_use(std::uint64_t* bytes) {
    _HEAPINFO entry{};
    std::uint64_t sum = 0;
    int status = 0;
    while ((status = _heapwalk(&entry)) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) sum += entry._size;
    }
    *bytes = sum;
    return status == _HEAPEND;
}

}  // namespace bench
