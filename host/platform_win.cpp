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
    if (size == 0) return 0;
    // The value's length when it fits, else the size it would need, NUL included.
    const DWORD got = GetEnvironmentVariableA(name, buffer, static_cast<DWORD>(size));
    if (got == 0 || got >= size) {
        buffer[0] = '\0';
        return 0;
    }
    return got;
}

void platform_debug_line(const char* line) { OutputDebugStringA(line); }

void platform_yield() { SwitchToThread(); }

}  // namespace queldora
