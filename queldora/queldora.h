// The library's two exported entry points, as the host calls them.
#pragma once

#include "host/host_api.h"

#if defined(_WIN32)
#define QUELDORA_EXPORT
#else
#define QUELDORA_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Registers un20 with the host and sends the help text (or, on a host older than 2.03,
// the old-host help text). file_name names the host's callback module.
QUELDORA_EXPORT void QV_STDCALL qv_help(const char* file_name);

// Decodes the "input" text (by default the host's file name) and sends "result=" and the
// outcome. file_name names the host's callback module; it is used only until the first
// call that passes the version gate.
QUELDORA_EXPORT void QV_STDCALL un20(const char* file_name);
}
