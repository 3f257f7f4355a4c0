// The library-wide link to the host: its callbacks, the first-call flag and the version gate.
#pragma once

#include <cstdint>

#include "host/host_api.h"

namespace queldora {

// One slot per host callback; null where the last bound module does not export it.
struct HostTable {
    qv_getdata_fn getdata;
    qv_setdata_fn setdata;
    qv_getver_fn getver;
};

// The callbacks found by the last successful bind_host. All null until then.
extern HostTable host_table;

// True from the library's loading until un20 first passes the version gate.
extern bool first_call;

// The lowest qv_getver result the version gate accepts: host version 2.03.
constexpr std::int32_t min_host_version = 20300;

// Loads the host module named file_name and overwrites every slot of host_table with what
// it exports. Returns false, with host_table unchanged, when the module can't be loaded.
bool bind_host(const char* file_name);

// The version gate: true when host_table has qv_getver and it reports min_host_version
// or more. Calls qv_getver at most once.
bool host_version_ok();

}  // namespace queldora
