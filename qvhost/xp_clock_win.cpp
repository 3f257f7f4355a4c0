// GetTickCount64 for the tools that ship, so that they load on Windows XP, which lacks it.
// The static POSIX-threads library that libstdc++ brings along calls it through its
// import slot for timed waits; this file defines that slot, so the linker takes it and
// leaves kernel32's import out. It calls the system's GetTickCount64 where kernel32 has
// one (Vista and later), else GetTickCount, whose count wraps after 49.7 days.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

typedef ULONGLONG(WINAPI* TickCount64)(void);

ULONGLONG WINAPI tick_count_64() {
    const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    const auto system = kernel32 == nullptr ? nullptr
                                            : reinterpret_cast<TickCount64>(reinterpret_cast<void*>(
                                                  GetProcAddress(kernel32, "GetTickCount64")));
    return system != nullptr ? system() : GetTickCount();
}

}  // namespace

// The import library's name for the slot of kernel32's GetTickCount64.
extern "C" const TickCount64 qvhost_tick_count_64 __asm__("__imp__GetTickCount64@0") =
    &tick_count_64;
