// pe_old_delay IN OUT [listed]: writes OUT, IN with its delay-load descriptors in the old
// form Visual C++ 6 wrote, for a test of the import check: attributes 0, and addresses (the
// image base plus the RVA) in place of RVAs, in each descriptor and in its name table. With
// `listed`, the delay-load directory entry lists them, as that linker set it; without, it is
// left as IN has it (GNU ld leaves it empty). No base relocation is added for the addresses:
// they hold where the image sits at its own base, which is what a reader of the file sees.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/binary/pe_file.h"

int main(int argc, char** argv) {
    const bool listed = argc == 4 && std::strcmp(argv[3], "listed") == 0;
    if (argc != 3 && !listed) {
        std::fprintf(stderr, "usage: pe_old_delay IN OUT [listed]\n");
        return 2;
    }
    pe::File file;
    std::vector<pe::DelayDescriptor> descriptors;
    std::string error;
    if (!file.read_path(argv[1], &error) || !file.delay_descriptors(&descriptors, &error)) {
        std::fprintf(stderr, "pe_old_delay: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (descriptors.empty()) {
        std::fprintf(stderr, "pe_old_delay: %s: no delay-load descriptor\n", argv[1]);
        return 1;
    }
    const std::uint32_t base = file.image_base();
    for (const pe::DelayDescriptor& d : descriptors) {
        if (d.base != 0) continue;  // already of addresses
        // The name table's entries that name a function (not an ordinal), then the
        // descriptor's own fields from the DLL's name to the unload table, each one set.
        for (std::uint32_t at = file.offset_of(file.word(d.at + 16)); at != 0 && file.word(at) != 0;
             at += 4) {
            if ((file.word(at) & 0x80000000u) == 0) file.set_word(at, file.word(at) + base);
        }
        file.set_word(d.at, 0);
        for (std::uint32_t field = 4; field <= 24; field += 4) {
            const std::uint32_t value = file.word(d.at + field);
            if (value != 0) file.set_word(d.at + field, value + base);
        }
    }
    if (listed) {
        for (std::size_t i = 1; i < descriptors.size(); ++i) {
            if (descriptors[i].rva != descriptors[0].rva + i * pe::kDelayDescriptorSize) {
                std::fprintf(stderr, "pe_old_delay: %s: the descriptors are apart\n", argv[1]);
                return 1;
            }
        }
        file.set_directory(
            pe::kDelayImportDirectory, descriptors[0].rva,
            static_cast<std::uint32_t>(descriptors.size()) * pe::kDelayDescriptorSize);
    }
    if (!file.write_path(argv[2], &error)) {
        std::fprintf(stderr, "pe_old_delay: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
