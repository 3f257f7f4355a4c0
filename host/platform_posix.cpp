// POSIX implementation of the host link's platform services, over dlopen, dlsym and sched_yield.
#include <dlfcn.h>
#include <sched.h>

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

void platform_yield() { sched_yield(); }

}  // namespace queldora
