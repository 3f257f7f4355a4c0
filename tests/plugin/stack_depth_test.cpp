// How much of its caller's stack a call of the real DLL takes, on every decoding path and at
// every stack alignment: the stack is painted, the call made, and the lowest byte no longer
// painted marks how deep it went. This program is the host module itself: its callbacks
// hand out fixed texts and take hardly any stack, so what is measured is the plugin's own
// frames, and those of the system functions some calls make. Prints what it measured;
// fails when the plugin's own frames take 3 KiB or more.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/plugin/misaligned_call.h"
#include "tests/support/case_name.h"
#include "tests/support/decode_paths_support.h"
#include "tests/support/test_modules.h"

namespace {

using queldora::DecodePath;

// The file name the callbacks hand out; every other item is empty.
std::string file_name;

constexpr std::size_t kPainted = 64 * 1024;

// Fills kPainted bytes of the stack below the caller's frame with paint; returns the
// lowest address filled.
__attribute__((noinline)) std::uintptr_t paint_stack(unsigned char paint) {
    volatile unsigned char area[kPainted];
    for (std::size_t i = kPainted; i-- > 0;) area[i] = paint;
    return reinterpret_cast<std::uintptr_t>(&area[0]);
}

// The bytes of stack that entry(host) takes with esp at residue mod 16 and the stack painted
// with paint: from its argument (included) down to the lowest byte written. 0 when it went
// past the bytes painted.
__attribute__((noinline)) std::size_t stack_taken(unsigned char paint, const void* entry,
                                                  const char* host, unsigned residue) {
    const std::uintptr_t low = paint_stack(paint);
    call_with_stack_residue(entry, host, residue);
    const auto* byte = reinterpret_cast<const volatile unsigned char*>(low);
    if (*byte != paint) return 0;
    std::size_t at = 0;
    while (byte[at] == paint) ++at;
    return call_with_stack_residue_esp + 4 - (low + at);
}

// The calls measured, in the order made on a freshly loaded plugin.
struct Call {
    const char* what;
    const char* entry;
    std::string name;      // the host's file name
    bool own_frames_only;  // makes no system call
};

const Call kCalls[] = {
    {"first un20 (binds: LoadLibraryA)", "un20", "My%20Song%20-%20Caf%C3%A9%20(live)%21.mp3",
     false},
    {"un20", "un20", "My%20Song%20-%20Caf%C3%A9%20(live)%21.mp3", true},
    {"un20 of 1 KiB", "un20",
     [] {
         std::string name;
         while (name.size() < 1024) name += "%41%20bc";
         return name;
     }(),
     true},
    {"qv_help (binds: LoadLibraryA)", "qv_help", "", false},
    {"un20 of a bad name (OutputDebugStringA)", "un20", "100%.txt", false},
    {"un20 of 4 KiB (malloc, free)", "un20", std::string(4096, 'a') + "%20", false},
};

class StackTaken : public testing::TestWithParam<PathCase> {};

TEST_P(StackTaken, TheDllsOwnFramesTakeUnder3KiB) {
    if (!queldora::decode_path_available(GetParam().path)) {
        GTEST_SKIP() << "this processor lacks the " << decode_path_name(GetParam().path) << " path";
    }
    char host[MAX_PATH];
    ASSERT_NE(GetModuleFileNameA(nullptr, host, MAX_PATH), 0u);
    std::size_t most[std::size(kCalls)] = {};
    // Two paints, so that a byte a call leaves equal to one of them still counts.
    for (const unsigned char paint : {0xA5, 0x5A}) {
        for (const unsigned residue : {0u, 4u, 8u, 12u}) {
            SetEnvironmentVariableA("QUELDORA_DECODE_PATH", decode_path_name(GetParam().path));
            const HMODULE plugin = LoadLibraryA(module_path(QUELDORA_PLUGIN_FILE).c_str());
            SetEnvironmentVariableA("QUELDORA_DECODE_PATH", nullptr);
            ASSERT_NE(plugin, nullptr);
            for (std::size_t i = 0; i < std::size(kCalls); ++i) {
                file_name = kCalls[i].name;
                const std::size_t taken = stack_taken(
                    paint, reinterpret_cast<const void*>(GetProcAddress(plugin, kCalls[i].entry)),
                    host, residue);
                EXPECT_NE(taken, 0u) << kCalls[i].what << " went past the bytes painted";
                most[i] = std::max(most[i], taken);
            }
            FreeLibrary(plugin);
        }
    }
    std::printf("stack taken on the %s path, at worst of every alignment (bytes):\n",
                decode_path_name(GetParam().path));
    for (std::size_t i = 0; i < std::size(kCalls); ++i) {
        std::printf("  %-42s %5zu\n", kCalls[i].what, most[i]);
        if (kCalls[i].own_frames_only) {
            EXPECT_LT(most[i], 3072u) << kCalls[i].what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, StackTaken, testing::ValuesIn(every_path()), CaseName());

}  // namespace

// The host callbacks, which the plugin finds in this program.
extern "C" {

__declspec(dllexport) const char* WINAPI qv_getdata(const char* key) {
    return std::strcmp(key, "*XVR FILE NAME") == 0 ? file_name.c_str() : "";
}

__declspec(dllexport) void WINAPI qv_setdata(const char*) {}

__declspec(dllexport) std::int32_t WINAPI qv_getver(void) { return 20300; }

}  // extern "C"
