// A peer plugin's link to its host: bound on the first call, as un20 binds, and kept.
#pragma once

#include "host/host_api.h"

namespace peer {

struct Host {
    qv_getdata_fn getdata = nullptr;
    qv_setdata_fn setdata = nullptr;
};

// The callbacks this call works with. Until the version gate first passes, each call loads
// the module file_name names, finds its three callbacks and checks that qv_getver reports
// 20300 (version 2.03) or more; once it has passed, the callbacks found then. False when the
// call can't go on: no module, a host too old, or a callback missing.
bool host_for_call(const char* file_name, Host* host);

}  // namespace peer
