// A 32-bit PE file (an i386 .dll or .exe) read from its bytes, for the checks of what the
// Windows binaries import: its sections, and every function it imports, through the import
// table and the delay-load one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pe {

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

class File {
public:
    // Reads the PE32 image in bytes; false, with the reason in *error, when it is none.
    bool read(std::vector<unsigned char> bytes, std::string* error);
    // The same for the file at path, which is also none when it can't be read.
    bool read_path(const char* path, std::string* error);

    // Every function the file imports, in the tables' order. False, with the reason in
    // *error, when a table points outside the file or an import has no name table left to
    // read it from (a bound import table without its names).
    bool imports(std::vector<Import>* out, std::string* error) const;

    // The import table's descriptors, without the null one that ends it.
    bool import_descriptors(std::vector<ImportDescriptor>* out, std::string* error) const;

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
    bool is_delay_descriptor(std::uint32_t at) const;

    std::vector<unsigned char> bytes_;
    std::vector<Section> sections_;
    std::uint32_t image_base_ = 0;
    std::uint32_t directory_[16][2] = {};  // each data directory's RVA and size
};

}  // namespace pe
