// The host link's state, and bind_host, which fills it from the module the host names.
#include "host/host_table.h"

#include "host/platform.h"

namespace queldora {

HostTable host_table = {nullptr, nullptr, nullptr};
bool first_call = true;

bool bind_host(const char* file_name) {
    void* module = platform_load_module(file_name);
    if (module == nullptr) return false;
    // The casts only restore each export's real type; a null stays null.
    host_table.getdata =
        reinterpret_cast<qv_getdata_fn>(platform_find_export(module, "qv_getdata"));
    host_table.setdata =
        reinterpret_cast<qv_setdata_fn>(platform_find_export(module, "qv_setdata"));
    host_table.getver = reinterpret_cast<qv_getver_fn>(platform_find_export(module, "qv_getver"));
    return true;
}

bool host_version_ok() {
    return host_table.getver != nullptr && host_table.getver() >= min_host_version;
}

}  // namespace queldora
