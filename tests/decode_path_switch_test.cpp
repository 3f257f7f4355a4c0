// Which decoding path the real DLL takes when QUELDORA_DECODE_PATH names one: a breakpoint
// on the entry of each path's function, found through the DLL's link map, shows the path a
// un20 call decodes on.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "decode_paths_support.h"
#include "plugin_texts.h"
#include "qvhost/stand_in_host.h"
#include "test_modules.h"

namespace {

using queldora::DecodePath;

// Where each path's function lies in the DLL, as offsets from its start, read from the
// link map beside it ("0x6fe44620  queldora::detail::decode_ssse3(...)").
std::map<DecodePath, std::uintptr_t> path_offsets(std::string* error) {
    std::ifstream map(module_path("queldora.map"));
    if (!map) {
        *error = "no queldora.map beside the test";
        return {};
    }
    std::map<DecodePath, std::uintptr_t> offsets;
    std::uintptr_t image_base = 0;
    std::string line;
    while (std::getline(map, line)) {
        std::istringstream fields(line);
        std::string address, name;
        if (!(fields >> address >> name) || address.rfind("0x", 0) != 0) continue;
        const std::uintptr_t value = std::stoul(address, nullptr, 16);
        if (name == "__image_base__") image_base = value;
        for (const DecodePath path : queldora::kDecodePaths) {
            const std::string wanted = std::string("queldora::detail::decode_") +
                                       decode_path_name(path) + "(queldora::detail::Cursor,";
            if (name == wanted) offsets[path] = value;
        }
    }
    if (image_base == 0 || offsets.size() != std::size(queldora::kDecodePaths)) {
        *error = "queldora.map names the image base and every path's function";
        return {};
    }
    for (auto& entry : offsets) entry.second -= image_base;
    return offsets;
}

// One-shot breakpoints: an int3 on an instruction's first byte, put back as it was, the
// instruction run, at the first hit.
struct Breakpoint {
    unsigned char* address;
    unsigned char original;
    DecodePath path;
};

std::vector<Breakpoint> breakpoints;
std::vector<DecodePath> hits;

void write_code_byte(unsigned char* address, unsigned char value) {
    DWORD protection = 0;
    VirtualProtect(address, 1, PAGE_EXECUTE_READWRITE, &protection);
    *address = value;
    VirtualProtect(address, 1, protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), address, 1);
}

LONG CALLBACK on_breakpoint(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    auto* const at = static_cast<unsigned char*>(exception->ExceptionRecord->ExceptionAddress);
    for (Breakpoint& breakpoint : breakpoints) {
        if (breakpoint.address == at && *at == 0xCC) {
            write_code_byte(at, breakpoint.original);
            hits.push_back(breakpoint.path);
            exception->ContextRecord->Eip = reinterpret_cast<DWORD>(at);  // run it again
            return EXCEPTION_CONTINUE_EXECUTION;
        }
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// The paths a un20 call through the plugin loaded with QUELDORA_DECODE_PATH=value entered,
// in order (value null: unset), and the lines the host got.
std::vector<DecodePath> paths_entered(const char* value,
                                      const std::map<DecodePath, std::uintptr_t>& offsets,
                                      const qvhost::CallbackModule& host, Lines* lines) {
    SetEnvironmentVariableA("QUELDORA_DECODE_PATH", value);
    HMODULE plugin = LoadLibraryA(module_path(QUELDORA_PLUGIN_FILE).c_str());
    SetEnvironmentVariableA("QUELDORA_DECODE_PATH", nullptr);
    if (plugin == nullptr) return {};
    typedef void(WINAPI * entry_fn)(const char*);
    const auto un20 =
        reinterpret_cast<entry_fn>(reinterpret_cast<void*>(GetProcAddress(plugin, "un20")));
    breakpoints.clear();
    hits.clear();
    for (const auto& entry : offsets) {
        unsigned char* const address = reinterpret_cast<unsigned char*>(plugin) + entry.second;
        breakpoints.push_back(Breakpoint{address, *address, entry.first});
        write_code_byte(address, 0xCC);
    }
    host.reset();
    host.set_item("*XVR FILE NAME", "My%20Song%20-%20Caf%C3%A9%20(live)%21.mp3");
    un20(host.path().c_str());
    *lines = host.lines();
    for (const Breakpoint& breakpoint : breakpoints) {
        if (*breakpoint.address == 0xCC) write_code_byte(breakpoint.address, breakpoint.original);
    }
    breakpoints.clear();
    FreeLibrary(plugin);
    return hits;
}

struct SwitchCase {
    const char* value;  // null: not set
    // The path it names, if any.
    bool names;
    DecodePath path;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << (c.value ? c.value : "(unset)"); }

class DecodePathSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(DecodePathSwitch, TheDllDecodesOnThePathNamedIfTheProcessorHasItElseTheBest) {
    std::string error;
    const std::map<DecodePath, std::uintptr_t> offsets = path_offsets(&error);
    ASSERT_FALSE(offsets.empty()) << error;
    qvhost::CallbackModule host;
    open_test_module(&host, QVCALLBACKS_FILE);
    PVOID handler = AddVectoredExceptionHandler(1, &on_breakpoint);
    Lines lines;
    const std::vector<DecodePath> entered = paths_entered(GetParam().value, offsets, host, &lines);
    RemoveVectoredExceptionHandler(handler);

    const DecodePath expected = GetParam().names && queldora::decode_path_available(GetParam().path)
                                    ? GetParam().path
                                    : queldora::decode_path_best();
    ASSERT_FALSE(entered.empty()) << "un20 entered no path";
    EXPECT_EQ(decode_path_name(entered.front()), std::string(decode_path_name(expected)));
    EXPECT_EQ(lines, Lines{"result=My Song - Caf\xC3\xA9 (live)!.mp3"});
}

INSTANTIATE_TEST_SUITE_P(Values, DecodePathSwitch,
                         testing::Values(SwitchCase{"portable", true, DecodePath::portable},
                                         SwitchCase{"sse2", true, DecodePath::sse2},
                                         SwitchCase{"SSSE3", true, DecodePath::ssse3},
                                         SwitchCase{"avx2", true, DecodePath::avx2},
                                         SwitchCase{"avx512", true, DecodePath::avx512},
                                         SwitchCase{nullptr, false, {}}, SwitchCase{"", false, {}},
                                         SwitchCase{"fastest", false, {}},
                                         SwitchCase{"ssse3ssse3ssse3ssse3", false, {}},
                                         // Blanks and tabs around the name don't count.
                                         SwitchCase{"sse2 ", true, DecodePath::sse2},
                                         SwitchCase{"\tportable  ", true, DecodePath::portable}),
                         [](const testing::TestParamInfo<SwitchCase>& p) {
                             std::string name = p.param.value == nullptr ? "unset"
                                                : *p.param.value == '\0' ? "empty"
                                                                         : p.param.value;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return std::to_string(p.index) + "_" + name;
                         });

}  // namespace
