// POSIX implementation of the platform services, over dlopen, dlsym, getenv and sched_yield.
#include <dlfcn.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>

#include "host/platform.h"

namespace queldora {

void* platform_load_module(const char* file_name) {
    // dlopen(NULL) would hand back the main program: a host never means that.
    if (file_name == nullptr) return nullptr;
    return dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
}

platform_proc platform_find_export(void* module, const char* name) {
    void* address = dlsym(module, name);
    platform_proc proc = nullptr;
    static_assert(sizeof(proc) == sizeof(address), "code and data pointers differ in size");
    __builtin_memcpy(&proc, &address, sizeof(proc));
    return proc;
}

std::size_t platform_setting(const char* name, char* buffer, std::size_t size) {
    if (size != 0) buffer[0] = '\0';
    const char* const value = std::getenv(name);
    if (value == nullptr) return 0;
    const std::size_t length = std::strlen(value);
    if (length < size) std::memcpy(buffer, value, length + 1);
    return length;
}

// A POSIX process has no debug channel: its standard error is the host's, not the library's.
void platform_debug_line(const char*) {}

void platform_yield() { sched_yield(); }

}  // namespace queldora
