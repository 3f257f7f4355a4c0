// Windows implementation of the host link's platform services, over LoadLibraryA,
// GetProcAddress and SwitchToThread.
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

void platform_yield() { SwitchToThread(); }

}  // namespace queldora
