// pe_imports FILE: every function the PE32 file FILE imports, one "dll function table" a line
// (the DLL in lower case; "#N" for an import by ordinal N; table "import" or "delay"), read
// from its import tables. Exits 1, saying why, when FILE is no PE32 file or a table can't be
// read.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/binary/pe_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pe_imports FILE\n");
        return 2;
    }
    pe::File file;
    std::vector<pe::Import> imports;
    std::string error;
    if (!file.read_path(argv[1], &error) || !file.imports(&imports, &error)) {
        std::fprintf(stderr, "pe_imports: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const pe::Import& i : imports) {
        std::printf("%s %s %s\n", i.dll.c_str(), i.function.c_str(), i.how);
    }
    return 0;
}
