// The library's initialisation on Windows: DllMain, run when a process loads it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "queldora/startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) queldora::start_library();
    return TRUE;
}
