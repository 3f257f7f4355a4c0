// GetTickCount64 for the tools that ship, so that they load on Windows XP, which lacks it.
// The static POSIX-threads library that libstdc++ brings along calls it through its
// import slot for timed waits; this file defines that slot, so the linker takes it and
// leaves kernel32's import out. It calls the system's GetTickCount64 where kernel32 has
// one (Vista and later), else widens GetTickCount's count, which wraps every 49.7 days, by
// the count it gave last (xp_clock.h): right for any calls less than 49.7 days apart, as a
// timed wait's calls are. That count starts from GetTickCount's, not from the system's start.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "qvhost/xp_clock.h"

namespace {

typedef ULONGLONG(WINAPI* TickCount64)(void);

// The count the fallback gave last, for every thread.
std::atomic<std::uint64_t> last_count{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "no lock, no library call");

// GetTickCount, widened. Each try reads the count after the last one it widens by, so a
// reading never comes before that last one; a try that another thread's count overtook
// starts again from that one.
std::uint64_t widened_tick_count() {
    std::uint64_t last = last_count.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t now = qvhost::widen_tick_count(last, GetTickCount());
        if (last_count.compare_exchange_weak(last, now, std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
            return now;
        }
    }
}

ULONGLONG WINAPI tick_count_64() {
    const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    const auto system = kernel32 == nullptr ? nullptr
                                            : reinterpret_cast<TickCount64>(reinterpret_cast<void*>(
                                                  GetProcAddress(kernel32, "GetTickCount64")));
    return system != nullptr ? system() : widened_tick_count();
}

}  // namespace

// The import library's name for the slot of kernel32's GetTickCount64.
extern "C" const TickCount64 qvhost_tick_count_64 __asm__("__imp__GetTickCount64@0") =
    &tick_count_64;
