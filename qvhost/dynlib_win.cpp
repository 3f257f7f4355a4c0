// Windows library loading for the stand-in host and the tests: by wide paths, so that a
// folder whose name the ANSI code page lacks holds them as well as any other.
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qvhost/dynlib.h"
#include "qvhost/host_texts.h"
#include "qvhost/wide_text_win.h"

namespace qvhost {

void* dynlib_open(const std::string& path, std::string* error) {
    HMODULE library = LoadLibraryW(to_wide(CP_UTF8, path).c_str());
    if (library == nullptr && error != nullptr) {
        *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    }
    return library;
}

void* dynlib_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void dynlib_close(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

namespace {

// Whether LoadLibraryA(name) gets library, which is loaded. GetModuleHandleA, which loads
// nothing, is asked first, so that a name that means some other file never runs its code;
// LoadLibraryA then has the last word, with any redirection of its own.
bool loads_as(const std::string& name, void* library) {
    if (GetModuleHandleA(name.c_str()) != library) return false;
    HMODULE again = LoadLibraryA(name.c_str());
    if (again != nullptr) FreeLibrary(again);
    return again == library;
}

}  // namespace

// The plugin loads the module with LoadLibraryA. Its path, when the ANSI code page holds it,
// names exactly this file. Else its base name: LoadLibraryA given a name without a folder
// takes a loaded module of that name, wherever it was loaded from, before it looks in any
// folder (so Windows documents it, and so Wine does), and loads_as checks that the module it
// takes is this one, not another of that name loaded before it. Not a short (8.3) path,
// although its characters are ASCII: a volume may make none (Windows can turn them off for
// each volume), and a loader that knows the module by its long path can take the short one
// for another file and load a second copy, with items and lines of its own.
bool dynlib_plugin_name(void* library, const std::string& path, std::string* name,
                        std::string* error) {
    const HostText whole = as_host_text(path);
    if (whole.unfit.empty()) {
        *name = whole.text;
        return true;
    }
    const std::string base_name = path.substr(path.find_last_of("\\/") + 1);
    const HostText base = as_host_text(base_name);
    if (base.unfit.empty() && loads_as(base.text, library)) {
        *name = base.text;
        return true;
    }
    *error = "the plugin loads it by a name in the ANSI code page (" + std::to_string(GetACP()) +
             "), which lacks characters of its path" +
             (base.unfit.empty() ? ", and its name " + base_name + " gets another module"
                                 : " and of its name " + base_name);
    return false;
}

bool file_exists(const std::string& path) {
    return GetFileAttributesW(to_wide(CP_UTF8, path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string program_dir() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size == 0) return ".\\";
        if (size < path.size()) {
            path.resize(size);
            break;
        }
        // Cut short: XP gives the whole buffer and no NUL, later systems the same with
        // ERROR_INSUFFICIENT_BUFFER.
        path.resize(path.size() * 2);
    }
    const std::string full = from_wide(CP_UTF8, path);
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
