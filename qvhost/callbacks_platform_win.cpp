// The callback module's system services on Windows, and its entry point: the module is built
// without the C runtime's start-up code, which would give it a TLS directory.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "qvhost/callbacks_platform.h"

namespace qvhost {

std::uintptr_t this_thread_key() { return GetCurrentThreadId(); }

void let_others_run() { SwitchToThread(); }

// DllMain says whether the process is ending.
void watch_for_exit() {}

}  // namespace qvhost

// Unloaded by FreeLibrary (reserved null), the module gives back its memory. As its process
// ends (reserved not null), Windows has already ended every other thread, wherever it was: one
// may have held the state's lock, which nothing would let go, so the module takes no lock and
// frees nothing, leaving its memory to go with the process, as a DLL must then.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) qvhost::callbacks_unloading();
    return TRUE;
}
