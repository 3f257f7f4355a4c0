// Which decoding path the native library takes as it loads, for each value of
// QUELDORA_DECODE_PATH: the kernel its own chosen_path holds once it is loaded, both looked up
// in the library's symbol table. The plugin suites run on each path by that setting; this
// shows the library takes it. (The Windows build's decode_path_switch_test shows it of the DLL.)
#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "decode/decode_paths.h"
#include "qvhost/stand_in_host.h"
#include "tests/support/case_name.h"
#include "tests/support/process_environment.h"
#include "tests/support/test_modules.h"

namespace {

using queldora::DecodePath;

// The value of every named symbol in the ELF file's symbol table (.symtab), by name; empty
// when the file has none.
std::map<std::string, std::uintptr_t> symbol_values(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::map<std::string, std::uintptr_t> values;
    ElfW(Ehdr) header;
    if (bytes.size() < sizeof header) return values;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.e_shoff + std::size_t{header.e_shnum} * sizeof(ElfW(Shdr)) > bytes.size()) {
        return values;
    }
    auto section = [&](std::size_t i) {
        ElfW(Shdr) s;
        std::memcpy(&s, bytes.data() + header.e_shoff + i * sizeof s, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const ElfW(Shdr) table = section(i);
        if (table.sh_type != SHT_SYMTAB || table.sh_link >= header.e_shnum) continue;
        const ElfW(Shdr) names = section(table.sh_link);
        if (table.sh_offset + table.sh_size > bytes.size() ||
            names.sh_offset + names.sh_size > bytes.size()) {
            continue;
        }
        for (std::size_t at = 0; at + sizeof(ElfW(Sym)) <= table.sh_size; at += sizeof(ElfW(Sym))) {
            ElfW(Sym) symbol;
            std::memcpy(&symbol, bytes.data() + table.sh_offset + at, sizeof symbol);
            if (symbol.st_name == 0 || symbol.st_name >= names.sh_size) continue;
            values[std::string(bytes.data() + names.sh_offset + symbol.st_name)] = symbol.st_value;
        }
    }
    return values;
}

// The symbol queldora::detail::decode_NAME, the path's kernel, by its mangled name's start.
const std::uintptr_t* kernel_symbol(const std::map<std::string, std::uintptr_t>& values,
                                    DecodePath path) {
    const std::string name = std::string("decode_") + decode_path_name(path);
    const std::string start = "_ZN8queldora6detail" + std::to_string(name.size()) + name + "E";
    const auto it = values.lower_bound(start);
    if (it == values.end() || it->first.compare(0, start.size(), start) != 0) return nullptr;
    return &it->second;
}

// The name of the path whose kernel lies at `value`, as a symbol's value; "no path's kernel"
// if none does.
std::string path_at(const std::map<std::string, std::uintptr_t>& values, std::uintptr_t value) {
    for (const DecodePath path : queldora::kDecodePaths) {
        const std::uintptr_t* const kernel = kernel_symbol(values, path);
        if (kernel != nullptr && *kernel == value) return decode_path_name(path);
    }
    return "no path's kernel";
}

constexpr char kSetting[] = "QUELDORA_DECODE_PATH";

struct SettingCase {
    const char* name;
    const char* value;  // null: unset
    bool names_a_path;
    DecodePath path;  // the one it names
};

const SettingCase kSettingCases[] = {
    {"unset", nullptr, false, DecodePath::portable},
    {"empty", "", false, DecodePath::portable},
    {"portable", "portable", true, DecodePath::portable},
    {"sse2_in_capitals", "SSE2", true, DecodePath::sse2},
    {"ssse3_between_blanks_and_tabs", " \tssse3\t ", true, DecodePath::ssse3},
    {"avx2", "avx2", true, DecodePath::avx2},
    {"avx512", "Avx512", true, DecodePath::avx512},
    {"no_such_path", "avx", false, DecodePath::portable},
};

class LoadedPath : public testing::TestWithParam<SettingCase> {
protected:
    void TearDown() override { set_environment(kSetting, nullptr); }
};

// The path the setting names when this processor has it, else the best one it has.
TEST_P(LoadedPath, TheLibraryDecodesOnThePathItsSettingChooses) {
    const SettingCase& c = GetParam();
    const std::string file = module_path(QUELDORA_PLUGIN_FILE);
    const std::map<std::string, std::uintptr_t> values = symbol_values(file);
    const auto chosen = values.find("_ZN8queldora6detail11chosen_pathE");
    ASSERT_NE(chosen, values.end()) << file << " has no symbol table, or no chosen_path in it";
    const DecodePath expected = c.names_a_path && queldora::decode_path_available(c.path)
                                    ? c.path
                                    : queldora::decode_path_best();
    ASSERT_NE(kernel_symbol(values, expected), nullptr)
        << "no kernel for " << decode_path_name(expected);

    set_environment(kSetting, c.value);
    qvhost::Plugin plugin;
    std::string error;
    ASSERT_EQ(plugin.open(file, &error), qvhost::OpenStatus::ok) << error;
    // Where the library lies: its un20 less that symbol's value.
    const auto un20 = values.find("un20");
    ASSERT_NE(un20, values.end());
    const char* const base = reinterpret_cast<const char*>(plugin.un20_entry()) - un20->second;
    const void* in_use = nullptr;
    std::memcpy(&in_use, base + chosen->second, sizeof in_use);
    EXPECT_EQ(path_at(values, reinterpret_cast<std::uintptr_t>(in_use) -
                                  reinterpret_cast<std::uintptr_t>(base)),
              decode_path_name(expected));
}

INSTANTIATE_TEST_SUITE_P(Settings, LoadedPath, testing::ValuesIn(kSettingCases), CaseName());

}  // namespace
