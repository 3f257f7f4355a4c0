// pe_bind IN OUT: writes OUT, IN as the binding of its imports would leave it, for a test of
// the import check: each import descriptor stamped bound (time stamp 0xFFFFFFFF) and its
// address table filled with addresses, as if the functions had been found at load. Only the
// name tables are left to tell what it imports.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/binary/pe_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pe_bind IN OUT\n");
        return 2;
    }
    pe::File file;
    std::vector<pe::ImportDescriptor> descriptors;
    std::string error;
    if (!file.read_path(argv[1], &error) || !file.import_descriptors(&descriptors, &error)) {
        std::fprintf(stderr, "pe_bind: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::uint32_t address = 0x7C801000;  // where XP's kernel32 has its functions
    for (const pe::ImportDescriptor& d : descriptors) {
        if (d.name_table == 0) continue;  // nothing would be left to read its names from
        file.set_word(d.at + 4, 0xFFFFFFFFu);
        for (std::uint32_t at = file.offset_of(d.address_table); at != 0 && file.word(at) != 0;
             at += 4, address += 16) {
            file.set_word(at, address);
        }
    }
    if (!file.write_path(argv[2], &error)) {
        std::fprintf(stderr, "pe_bind: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
