// The control exports that only the tests' callback modules have, beside those qvhost uses
// (qvhost/callbacks_control.h): C linkage, cdecl.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvhost/callbacks_control.h"

extern "C" {
// Forgets every line and call, and keeps the items and the version.
typedef void (*qvcb_clear_log_fn)(void);
// The bytes of item key, for a test to change in place: from now on qv_getdata hands out
// these very bytes for key, and never overwrites them. Null for a key never set. Valid
// until the item is set again or the module is reset.
typedef char* (*qvcb_item_buffer_fn)(const char* key);
// Which thread passed line index: 1 for the first thread the module saw, 2 for the next...
typedef int (*qvcb_line_thread_fn)(std::size_t index);
// Where the plugin kept line index when it passed it.
typedef std::uintptr_t (*qvcb_line_address_fn)(std::size_t index);
// The next time qv_getdata is asked for key, it first calls entry(file_name), as a host
// that calls back into the plugin from inside a callback would: on the calling thread, or
// on a new thread that it waits for (on_other_thread non-zero). Once only.
typedef void(QV_STDCALL* qvcb_entry_fn)(const char* file_name);
typedef void (*qvcb_set_reentry_fn)(const char* key, qvcb_entry_fn entry, const char* file_name,
                                    int on_other_thread);
}
