// The command line as typed, on Windows: the C runtime's wide arguments, in UTF-8.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "qvhost/command_line.h"

extern "C" {
// msvcrt's wide counterpart of the __getmainargs that gave argv: it splits the wide command
// line by the same rules. Its last argument's one field is the new-handler mode, which it
// leaves alone when given 0.
struct StartupInfo {
    int new_mode;
};
int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expand_wildcards,
                           StartupInfo* info);
}

namespace qvhost {
namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(size) - 1);
    return bytes;
}

}  // namespace

std::vector<std::string> typed_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    StartupInfo info{0};
    // No wildcards expanded, as the C runtime gave argv (mingw's _dowildcard is 0).
    if (__wgetmainargs(&count, &wide, &environment, 0, &info) < 0 || count != argc ||
        wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> typed;
    for (int i = 0; i < count; ++i) typed.push_back(utf8(wide[i]));
    return typed;
}

}  // namespace qvhost
