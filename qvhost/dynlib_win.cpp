// Windows library loading for the stand-in host and the tests.
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qvhost/dynlib.h"

namespace qvhost {

// Wraps the ANSI forms of the library and program path calls, so paths are in the ANSI code page,
// and switches the output streams to binary and the console to UTF-8.
void* dynlib_open(const std::string& path, std::string* error) {
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr && error != nullptr) {
        *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    }
    return library;
}

void* dynlib_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void dynlib_close(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::string program_dir() {
    char path[MAX_PATH];
    const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that doesn't fit gives MAX_PATH and a cut-off name. The fallback keeps its separator,
    // since main appends file names directly.
    if (size == 0 || size >= MAX_PATH) return ".\\";
    std::string full(path, size);
    return full.substr(0, full.find_last_of("\\/") + 1);
}

namespace {
UINT console_code_page = 0;
void restore_console_code_page() { SetConsoleOutputCP(console_code_page); }
}  // namespace

void prepare_output() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    console_code_page = GetConsoleOutputCP();
    // The restore is registered only if the switch worked; 0 means the code page couldn't be read.
    if (console_code_page != 0 && console_code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(restore_console_code_page);
    }
}

}  // namespace qvhost
