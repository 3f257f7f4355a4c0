// The callback module's system services on Windows, and its entry point: the module is built
// without the C runtime's start-up code, which would give it a TLS directory.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "qvhost/callbacks_platform.h"

namespace qvhost {

std::uintptr_t this_thread_key() { return GetCurrentThreadId(); }

void let_others_run() { SwitchToThread(); }

}  // namespace qvhost

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) qvhost::callbacks_unloading();
    return TRUE;
}
