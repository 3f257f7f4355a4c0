// pe_load FILE: loads the DLL FILE with LoadLibrary, as a host would, and frees it, for the
// import check's fixtures that are rewritten as its test runs: each must still be a DLL that
// loads. Exits 1, with Windows' error code, when it doesn't.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pe_load FILE\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::fprintf(stderr, "pe_load: %s: LoadLibrary fails, error %lu\n", argv[1],
                     GetLastError());
        return 1;
    }
    if (FreeLibrary(module) == 0) {
        std::fprintf(stderr, "pe_load: %s: FreeLibrary fails, error %lu\n", argv[1],
                     GetLastError());
        return 1;
    }
    return 0;
}
