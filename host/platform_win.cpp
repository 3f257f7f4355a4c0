// Windows implementation of the platform services, over LoadLibraryA, GetProcAddress,
// GetEnvironmentVariableA, OutputDebugStringA and SwitchToThread.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/platform.h"

namespace queldora {

void* platform_load_module(const char* file_name) {
    if (file_name == nullptr) return nullptr;
    return LoadLibraryA(file_name);
}

platform_proc platform_find_export(void* module, const char* name) {
    return reinterpret_cast<platform_proc>(GetProcAddress(static_cast<HMODULE>(module), name));
}

std::size_t platform_setting(const char* name, char* buffer, std::size_t size) {
    // The value's length when it fits, else the size it would need, NUL included; 0 for
    // none. Environment values are shorter than 32 KiB, so a size past DWORD's range is
    // never needed.
    const DWORD room = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(size);
    const DWORD got = GetEnvironmentVariableA(name, room != 0 ? buffer : nullptr, room);
    if (got != 0 && got < room) return got;
    if (size != 0) buffer[0] = '\0';
    return got != 0 ? got - 1 : 0;
}

void platform_debug_line(const char* line) { OutputDebugStringA(line); }

void platform_yield() { SwitchToThread(); }

}  // namespace queldora
