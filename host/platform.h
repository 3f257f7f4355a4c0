// The operating-system services the host link needs, one implementation file per platform.
#pragma once

namespace queldora {

typedef void (*platform_proc)(void);

// Loads the module at file_name, or finds it if the process holds it already; each call
// adds a load reference that is never released. Returns null when it can't be loaded.
void* platform_load_module(const char* file_name);

// Returns the address of the export called name in module, or null when there is none.
platform_proc platform_find_export(void* module, const char* name);

// Lets another ready thread run on this processor, if there is one.
void platform_yield();

}  // namespace queldora
