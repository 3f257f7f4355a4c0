// The control exports of the stand-in host's callback module that qvhost drives it with: how
// it sets what the host reports and reads back what the plugin did. C linkage, cdecl. (The
// tests' modules add more: tests/support/callbacks_test_control.h.)
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_api.h"

#if defined(_WIN32)
#define QVCB_EXPORT __declspec(dllexport)
#else
#define QVCB_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Forgets every item, line and call; version back to 20300.
typedef void (*qvcb_reset_fn)(void);
typedef void (*qvcb_set_version_fn)(std::int32_t version);
// Sets the data item key to value. qv_getdata returns null for a key never set, and for
// any other a copy of its value, which it overwrites with '#' when the same thread next
// calls qv_getdata, qv_setdata or qv_getver.
typedef void (*qvcb_set_item_fn)(const char* key, const char* value);
// The lines passed to qv_setdata and the callback calls made ("qv_getdata KEY",
// "qv_setdata LINE", "qv_getver"), in order. Texts stay valid until the next reset.
typedef std::size_t (*qvcb_count_fn)(void);
typedef const char* (*qvcb_text_fn)(std::size_t index);
}
