// Which decoding path the real DLL takes for each value of QUELDORA_DECODE_PATH: one un20
// call is run an instruction at a time, every instruction it runs inside the DLL recorded,
// and those instructions, looked up in the DLL's disassembly, show the path. On portable
// none may touch a vector register: not in the decoder, the text scans or the copies.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qvhost/stand_in_host.h"
#include "tests/plugin/plugin_texts.h"
#include "tests/support/case_name.h"
#include "tests/support/decode_paths_support.h"
#include "tests/support/test_modules.h"

namespace {

using queldora::DecodePath;

// The DLL's instructions by their offset from its start, read from the disassembly that the
// build writes beside the test: objdump's ImageBase line, then its listing of the code.
std::map<std::uintptr_t, std::string> dll_instructions(std::string* error) {
    std::ifstream listing(module_path("queldora_code.txt"));
    if (!listing) {
        *error = "no queldora_code.txt beside the test";
        return {};
    }
    const std::regex image_base("^ImageBase\\s+([0-9a-fA-F]+)\\s*$");
    const std::regex instruction("^\\s*([0-9a-f]+):\\s+(\\S.*)$");
    std::uintptr_t base = 0;
    std::map<std::uintptr_t, std::string> instructions;
    std::string line;
    std::smatch match;
    while (std::getline(listing, line)) {
        if (std::regex_match(line, match, image_base)) {
            base = std::stoul(match[1], nullptr, 16);
        } else if (std::regex_match(line, match, instruction)) {
            instructions[std::stoul(match[1], nullptr, 16) - base] = match[2];
        }
    }
    if (base == 0 || instructions.empty()) {
        *error = "queldora_code.txt gives the image base and the code";
        return {};
    }
    return instructions;
}

// Single-stepping one call: each step inside the DLL is recorded and steps again; a step
// that leaves it for a call out (to the host, or the C runtime) runs that call at full speed
// to a breakpoint on the return address, from which stepping goes on; a return out of the
// DLL ends it.
struct Stepping {
    std::uintptr_t begin = 0, end = 0;  // the DLL's image
    std::vector<std::uintptr_t> offsets;
    std::uintptr_t last = 0;
    unsigned char* breakpoint = nullptr;
    unsigned char original = 0;
    bool on = false;

    bool inside(std::uintptr_t address) const { return address >= begin && address < end; }
};

Stepping stepping;

constexpr DWORD kTrapFlag = 0x100;

void write_code_byte(unsigned char* address, unsigned char value) {
    DWORD protection = 0;
    VirtualProtect(address, 1, PAGE_EXECUTE_READWRITE, &protection);
    *address = value;
    VirtualProtect(address, 1, protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), address, 1);
}

void set_breakpoint(std::uintptr_t address) {
    stepping.breakpoint = reinterpret_cast<unsigned char*>(address);
    stepping.original = *stepping.breakpoint;
    write_code_byte(stepping.breakpoint, 0xCC);
}

// Records the instruction at eip and has the processor stop after it.
LONG step_on(CONTEXT* context) {
    stepping.last = context->Eip;
    stepping.offsets.push_back(context->Eip - stepping.begin);
    context->EFlags |= kTrapFlag;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Whether the instruction at address is a return (ret, ret n, or either with rep before).
bool is_return(std::uintptr_t address) {
    const unsigned char* code = reinterpret_cast<const unsigned char*>(address);
    if (*code == 0xF3) ++code;
    return *code == 0xC3 || *code == 0xC2;
}

LONG CALLBACK on_step(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    CONTEXT* const context = exception->ContextRecord;
    const auto at = reinterpret_cast<std::uintptr_t>(exception->ExceptionRecord->ExceptionAddress);
    if (code == EXCEPTION_BREAKPOINT && stepping.breakpoint != nullptr &&
        at == reinterpret_cast<std::uintptr_t>(stepping.breakpoint)) {
        write_code_byte(stepping.breakpoint, stepping.original);
        stepping.breakpoint = nullptr;
        context->Eip = static_cast<DWORD>(at);  // run it now
        return step_on(context);
    }
    if (code != EXCEPTION_SINGLE_STEP || !stepping.on) return EXCEPTION_CONTINUE_SEARCH;
    if (stepping.inside(context->Eip)) return step_on(context);
    if (is_return(stepping.last)) {
        stepping.on = false;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    // A call or jump out: it comes back to the return address on the stack.
    const std::uintptr_t back = *reinterpret_cast<const std::uintptr_t*>(context->Esp);
    if (stepping.inside(back)) {
        set_breakpoint(back);
    } else {
        stepping.on = false;
    }
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The offsets of the instructions a un20 call ran inside the plugin loaded with
// QUELDORA_DECODE_PATH=value (null: unset), and the lines the host got.
std::vector<std::uintptr_t> instructions_run(const char* value, const TestCallbackModule& host,
                                             Lines* lines) {
    SetEnvironmentVariableA("QUELDORA_DECODE_PATH", value);
    HMODULE plugin = LoadLibraryA(module_path(QUELDORA_PLUGIN_FILE).c_str());
    SetEnvironmentVariableA("QUELDORA_DECODE_PATH", nullptr);
    if (plugin == nullptr) return {};
    typedef void(WINAPI * entry_fn)(const char*);
    const auto un20 =
        reinterpret_cast<entry_fn>(reinterpret_cast<void*>(GetProcAddress(plugin, "un20")));
    const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(plugin);
    const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        reinterpret_cast<const unsigned char*>(plugin) + dos->e_lfanew);
    stepping = Stepping{};
    stepping.begin = reinterpret_cast<std::uintptr_t>(plugin);
    stepping.end = stepping.begin + nt->OptionalHeader.SizeOfImage;
    host.reset();
    host.set_item("*XVR FILE NAME", "My%20Song%20-%20Caf%C3%A9%20(live)%21.mp3");
    PVOID handler = AddVectoredExceptionHandler(1, &on_step);
    set_breakpoint(reinterpret_cast<std::uintptr_t>(un20));
    stepping.on = true;
    un20(host.path().c_str());
    stepping.on = false;
    RemoveVectoredExceptionHandler(handler);
    if (stepping.breakpoint != nullptr) write_code_byte(stepping.breakpoint, stepping.original);
    *lines = host.lines();
    FreeLibrary(plugin);
    return stepping.offsets;
}

// What a run of instructions shows of its path: the widest kind of vector instruction among
// them, each path's own: AVX-512's mask registers (or zmm, or vpcompressb), AVX2's ymm,
// SSSE3's pshufb, SSE2's xmm; on portable none at all (nor MMX's).
std::string path_shown(const std::vector<std::string>& run) {
    const std::regex avx512("%zmm|%k[0-7]|vpcompressb");
    bool ymm = false, pshufb = false, xmm = false, mmx = false;
    for (const std::string& instruction : run) {
        if (std::regex_search(instruction, avx512)) return "avx512";
        ymm = ymm || instruction.find("%ymm") != std::string::npos;
        pshufb = pshufb || instruction.find("pshufb") != std::string::npos;
        xmm = xmm || instruction.find("%xmm") != std::string::npos;
        mmx = mmx || instruction.find("%mm") != std::string::npos;
    }
    if (ymm) return "avx2";
    if (pshufb) return "ssse3";
    if (xmm) return "sse2";
    return mmx ? "mmx" : "portable";
}

struct SwitchCase {
    std::string name;
    std::string value;
    bool unset;
    const char* names;  // the path the value names, or null
};

// A case for the value, named by its place among the cases and its letters and digits.
SwitchCase switch_case(const std::vector<SwitchCase>& before, std::string value, bool unset,
                       const char* names) {
    std::string name = unset ? "unset" : value.empty() ? "empty" : value;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return SwitchCase{std::to_string(before.size()) + "_" + name, std::move(value), unset, names};
}

// Every path's name, and in upper case; no value, an empty one and ones that name no path;
// names with blanks and tabs around them, which don't count.
std::vector<SwitchCase> switch_cases() {
    std::vector<SwitchCase> cases;
    for (const DecodePath path : queldora::kDecodePaths) {
        const char* const name = decode_path_name(path);
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        cases.push_back(switch_case(cases, name, false, name));
        cases.push_back(switch_case(cases, upper, false, name));
    }
    for (const char* other : {"", "fastest", "ssse3ssse3ssse3ssse3"}) {
        cases.push_back(switch_case(cases, other, false, nullptr));
    }
    cases.push_back(switch_case(cases, "", true, nullptr));
    cases.push_back(switch_case(cases, "sse2 ", false, "sse2"));
    cases.push_back(switch_case(cases, "\tportable  ", false, "portable"));
    return cases;
}

class DecodePathSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(DecodePathSwitch, TheDllDecodesOnThePathNamedIfTheProcessorHasItElseTheBest) {
    std::string error;
    static const std::map<std::uintptr_t, std::string> code = dll_instructions(&error);
    ASSERT_FALSE(code.empty()) << error;
    TestCallbackModule host;
    open_test_module(&host, QVCB_TEST_FILE);
    Lines lines;
    const std::vector<std::uintptr_t> offsets =
        instructions_run(GetParam().unset ? nullptr : GetParam().value.c_str(), host, &lines);
    ASSERT_FALSE(offsets.empty()) << "un20 ran nothing in the DLL";
    std::vector<std::string> run;
    for (const std::uintptr_t offset : offsets) {
        const auto found = code.find(offset);
        ASSERT_NE(found, code.end()) << "no instruction at offset " << offset;
        run.push_back(found->second);
    }

    DecodePath named = DecodePath::portable;
    const DecodePath expected = GetParam().names != nullptr &&
                                        queldora::decode_path_named(GetParam().names, &named) &&
                                        queldora::decode_path_available(named)
                                    ? named
                                    : queldora::decode_path_best();
    EXPECT_EQ(path_shown(run), decode_path_name(expected)) << run.size() << " instructions run";
    EXPECT_EQ(lines, Lines{"result=My Song - Caf\xC3\xA9 (live)!.mp3"});
}

INSTANTIATE_TEST_SUITE_P(Values, DecodePathSwitch, testing::ValuesIn(switch_cases()), CaseName());

}  // namespace
