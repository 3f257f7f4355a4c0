// The control exports of the stand-in host's callback module: how qvhost and the tests
// set what the host reports and read back what the plugin did. C linkage, cdecl.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_api.h"

extern "C" {
// Forgets every item, line and call; version back to 20300.
typedef void (*qvcb_reset_fn)(void);
typedef void (*qvcb_set_version_fn)(std::int32_t version);
// Sets the data item key to value. qv_getdata returns null for a key never set.
typedef void (*qvcb_set_item_fn)(const char* key, const char* value);
// The lines passed to qv_setdata and the callback calls made ("qv_getdata KEY",
// "qv_setdata LINE", "qv_getver"), in order. Texts stay valid until the next reset.
typedef std::size_t (*qvcb_count_fn)(void);
typedef const char* (*qvcb_text_fn)(std::size_t index);
// The next time qv_getdata is asked for key, it first calls entry(file_name), as a host
// that calls back into the plugin from inside a callback would. Once only.
typedef void(QV_STDCALL* qvcb_entry_fn)(const char* file_name);
typedef void (*qvcb_set_reentry_fn)(const char* key, qvcb_entry_fn entry, const char* file_name);
}
