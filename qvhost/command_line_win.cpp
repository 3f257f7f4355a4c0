// The command line as typed, on Windows: the C runtime's wide arguments, in UTF-8.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "qvhost/command_line.h"
#include "qvhost/wide_text_win.h"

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

std::vector<std::string> typed_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    StartupInfo info{0};
    std::vector<std::string> typed;
    // No wildcards expanded, as the C runtime gave argv (mingw's _dowildcard is 0).
    if (__wgetmainargs(&count, &wide, &environment, 0, &info) < 0 || count != argc ||
        wide == nullptr) {
        // The best left: argv's ANSI texts, with their look-alikes, in UTF-8.
        for (int i = 0; i < argc; ++i) {
            typed.push_back(from_wide(CP_UTF8, to_wide(CP_ACP, argv[i])));
        }
        return typed;
    }
    for (int i = 0; i < count; ++i) typed.push_back(from_wide(CP_UTF8, wide[i]));
    return typed;
}

}  // namespace qvhost
