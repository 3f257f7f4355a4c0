// A 32-bit PE file (an i386 .dll or .exe) read from its bytes, for the checks of what the
// Windows binaries import: its sections, and every function it imports, through the import
// table and the delay-load one; and written back, changed, for the checks' fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pe {

// The delay-load table's data directory, and the size of each descriptor in it.
constexpr std::uint32_t kDelayImportDirectory = 13, kDelayDescriptorSize = 32;

// One imported function: the DLL's name in lower case, and the function's name, or "#N" for
// an import by ordinal N. `how` says which table holds it: "import" or "delay".
struct Import {
    std::string dll;
    std::string function;
    const char* how;
};

// One import descriptor of the import table, as the loader reads it.
struct ImportDescriptor {
    std::uint32_t at;                                               // its file offset
    std::uint32_t name_table, time_stamp, dll_name, address_table;  // RVAs but the time stamp
};

// One delay-load descriptor. Its fields are RVAs (attributes 1) or, in the old form Visual
// C++ 6 wrote (attributes 0), addresses: the image base plus the RVA.
struct DelayDescriptor {
    std::uint32_t at, rva;  // its file offset and RVA
    std::uint32_t base;     // what its fields hold over RVAs: 0, or the image base (old form)
};

class File {
public:
    // Reads the PE32 image in bytes; false, with the reason in *error, when it is none.
    bool read(std::vector<unsigned char> bytes, std::string* error);
    // The same for the file at path, which is also none when it can't be read.
    bool read_path(const char* path, std::string* error);
    // Writes the bytes, as changed, to the file at path, with the header's checksum made
    // theirs; false, with the reason in *error, when it can't be written.
    bool write_path(const char* path, std::string* error);

    // Every function the file imports, in the tables' order. False, with the reason in
    // *error, when a table points outside the file or an import has no name table left to
    // read it from (a bound import table without its names).
    bool imports(std::vector<Import>* out, std::string* error) const;

    // The import table's descriptors, without the null one that ends it.
    bool import_descriptors(std::vector<ImportDescriptor>* out, std::string* error) const;

    // The delay-load descriptors, in the file's order: those the delay-load directory lists
    // (up to its size or the null one that ends them), and, as the directory is only what
    // the linker says of them (GNU ld leaves it empty) and a delay-loaded call hands its
    // descriptor to the helper itself, every other place in the sections that holds one,
    // found by its shape: attributes 0 or 1, a DLL's name, a module handle's place in the
    // image, and an address table and a name table of at least one entry in the file.
    bool delay_descriptors(std::vector<DelayDescriptor>* out, std::string* error) const;

    // Sets data directory `index`, one the optional header has, to rva and size, in the
    // bytes too.
    void set_directory(std::uint32_t index, std::uint32_t rva, std::uint32_t size);

    // The file offset of the image's byte at rva, or 0 when no section holds it.
    std::uint32_t offset_of(std::uint32_t rva) const;

    // The 32-bit little-endian word at file offset `at` (0 past the end), and its writing.
    std::uint32_t word(std::uint32_t at) const;
    void set_word(std::uint32_t at, std::uint32_t value);

    std::uint32_t image_base() const { return image_base_; }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

private:
    struct Section {
        std::uint32_t rva, offset, raw_size;
    };
    // The NUL-terminated name at rva, or false when none lies there.
    bool name_at(std::uint32_t rva, std::string* name) const;
    // Appends the functions of one DLL's name table at rva (RVAs or, with base, addresses).
    bool read_names(const std::string& dll, std::uint32_t table, std::uint32_t base,
                    const char* how, std::vector<Import>* out, std::string* error) const;
    bool delay_imports(std::vector<Import>* out, std::string* error) const;
    // Whether the 32 bytes at file offset `at` have a delay-load descriptor's shape, with
    // fields over RVAs by base.
    bool is_delay_descriptor(std::uint32_t at, std::uint32_t base) const;

    std::vector<unsigned char> bytes_;
    std::vector<Section> sections_;
    std::uint32_t image_base_ = 0, image_size_ = 0;
    std::uint32_t optional_ = 0;           // the optional header's file offset
    std::uint32_t directory_[16][2] = {};  // each data directory's RVA and size
};

}  // namespace pe
