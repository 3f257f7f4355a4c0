// qv_help: binds to the host, then registers un20 and sends the help text.
#include "host/host_table.h"
#include "queldora/host_lines.h"
#include "queldora/queldora.h"

namespace queldora {
namespace {

void help(const char* file_name) {
    HostTable host;
    if (!bind_host(file_name, &host)) return;
    const bool new_enough = host_version_ok(host);
    const qv_setdata_fn send = host.setdata;
    if (send == nullptr) return;
    if (!new_enough) {
        send(kOldHostHelpLine);
        return;
    }
    for (const char* const line : kRegistrationLines) send(line);
    send(kFullHelpLine);
}

}  // namespace
}  // namespace queldora

extern "C" void QV_STDCALL qv_help(const char* file_name) { queldora::help(file_name); }
