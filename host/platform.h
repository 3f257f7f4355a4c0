// The operating-system services the library needs, one implementation file per platform.
#pragma once

#include <cstddef>

namespace queldora {

typedef void (*platform_proc)(void);

// Loads the module at file_name, or finds it if the process holds it already; each call
// adds a load reference that is never released. Returns null when it can't be loaded.
void* platform_load_module(const char* file_name);

// Returns the address of the export called name in module, or null when there is none.
platform_proc platform_find_export(void* module, const char* name);

// The length of the value of the process's environment variable `name` (0 when it is unset
// or empty), and that value, ending in a NUL, in buffer, which holds size bytes, when the
// two fit there. When they don't, buffer holds an empty text (if size is not 0): size
// bytes more than the length returned would hold the value as it was then.
std::size_t platform_setting(const char* name, char* buffer, std::size_t size);

// Hands line, a NUL-terminated text, to the system's debug output, where a debugger or a
// debug-output viewer shows it; nothing when none listens. Does nothing where the system
// has no such channel, rather than write to a stream of the host's.
void platform_debug_line(const char* line);

// Lets another ready thread run on this processor, if there is one.
void platform_yield();

}  // namespace queldora
