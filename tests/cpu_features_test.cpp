// The processor features the decoder reads with cpuid, against the compiler's own reading,
// and the decoding paths they allow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "decode/cpu_features.h"
#include "decode/decode_paths.h"
#include "decode_paths_support.h"

namespace {

using queldora::DecodePath;

#if defined(__i386__) || defined(__x86_64__)
TEST(CpuFeatures, AgreeWithTheCompilersOwnDetection) {
    __builtin_cpu_init();
    const queldora::CpuFeatures cpu = queldora::detect_cpu_features();
    EXPECT_EQ(cpu.sse2, __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(cpu.ssse3, __builtin_cpu_supports("ssse3") != 0);
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    EXPECT_EQ(cpu.avx2, avx2);
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
                        __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    EXPECT_EQ(cpu.avx512, avx512);
}
#endif

// What each report shows. Every feature needs all of its bits; AVX2 and AVX-512 also need
// the system to save their registers.
struct ReportCase {
    // Becomes part of the test's name through CaseName, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    // As the rows fill it: whether leaf 1 can be read, its ecx and edx, whether leaf 7 can be
    // read, its ebx and ecx, then XCR0.
    queldora::CpuidReport report;
    bool sse2, ssse3, avx2, avx512;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would show the struct
// as raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class CpuReports : public testing::TestWithParam<ReportCase> {};

// The features come from the report alone, so the expected values hold on any x86 machine that
// runs the tests.
TEST_P(CpuReports, ShowTheirFeatures) {
    const queldora::CpuFeatures got = queldora::features_from(GetParam().report);
    EXPECT_EQ(got.sse2, GetParam().sse2);
    EXPECT_EQ(got.ssse3, GetParam().ssse3);
    EXPECT_EQ(got.avx2, GetParam().avx2);
    EXPECT_EQ(got.avx512, GetParam().avx512);
}

// Leaf 1 ecx: SSSE3 bit 9, POPCNT 23, OSXSAVE 27, AVX 28; edx: SSE2 bit 26. Leaf 7 ebx:
// BMI1 bit 3, AVX2 5, BMI2 8, AVX512F 16, AVX512BW 30, AVX512VL 31; ecx: AVX512_VBMI2 bit
// 6. XCR0: SSE state bit 1, AVX 2, opmask and ZMM 5 to 7.
constexpr unsigned kEcx = (1u << 9) | (1u << 23) | (1u << 27) | (1u << 28);
constexpr unsigned kEdx = 1u << 26;
constexpr unsigned kAvx2Ebx7 = (1u << 3) | (1u << 5) | (1u << 8);
constexpr unsigned kEbx7 = kAvx2Ebx7 | (1u << 16) | (1u << 30) | (1u << 31);
constexpr unsigned kEcx7 = 1u << 6;

const ReportCase kReportCases[] = {
    {"nothing", {false, kEcx, kEdx, true, kEbx7, kEcx7, 0xE7}, false, false, false, false},
    {"everything", {true, kEcx, kEdx, true, kEbx7, kEcx7, 0xE6}, true, true, true, true},
    {"avx2_no_avx512", {true, kEcx, kEdx, true, kAvx2Ebx7, 0, 0x07}, true, true, true, false},
    {"system_saves_no_sse", {true, kEcx, kEdx, true, kEbx7, kEcx7, 0xE4}, true, true, false, false},
    {"system_saves_no_avx", {true, kEcx, kEdx, true, kEbx7, kEcx7, 0xE2}, true, true, false, false},
    {"sse2_only", {true, 0, kEdx, false, 0, 0, 0}, true, false, false, false},
    {"ssse3_only", {true, 1u << 9, 0, false, 0, 0, 0}, false, true, false, false},
    {"no_leaf_7", {true, kEcx, kEdx, false, kEbx7, kEcx7, 0xE7}, true, true, false, false},
    {"system_saves_no_zmm", {true, kEcx, kEdx, true, kEbx7, kEcx7, 0x07}, true, true, true, false},
    {"system_saves_no_opmask",
     {true, kEcx, kEdx, true, kEbx7, kEcx7, 0xC7},
     true,
     true,
     true,
     false},
    {"no_osxsave",
     {true, kEcx & ~(1u << 27), kEdx, true, kEbx7, kEcx7, 0xE7},
     true,
     true,
     false,
     false},
    {"no_popcnt",
     {true, kEcx & ~(1u << 23), kEdx, true, kEbx7, kEcx7, 0xE7},
     true,
     true,
     false,
     false},
    {"no_avx", {true, kEcx & ~(1u << 28), kEdx, true, kEbx7, kEcx7, 0xE7}, true, true, false, true},
    {"no_avx2", {true, kEcx, kEdx, true, kEbx7 & ~(1u << 5), kEcx7, 0xE7}, true, true, false, true},
    {"no_bmi1",
     {true, kEcx, kEdx, true, kEbx7 & ~(1u << 3), kEcx7, 0xE7},
     true,
     true,
     false,
     false},
    {"no_bmi2",
     {true, kEcx, kEdx, true, kEbx7 & ~(1u << 8), kEcx7, 0xE7},
     true,
     true,
     false,
     false},
    {"no_avx512f",
     {true, kEcx, kEdx, true, kEbx7 & ~(1u << 16), kEcx7, 0xE7},
     true,
     true,
     true,
     false},
    {"no_avx512bw",
     {true, kEcx, kEdx, true, kEbx7 & ~(1u << 30), kEcx7, 0xE7},
     true,
     true,
     true,
     false},
    {"no_avx512vl",
     {true, kEcx, kEdx, true, kEbx7 & ~(1u << 31), kEcx7, 0xE7},
     true,
     true,
     true,
     false},
    {"no_vbmi2", {true, kEcx, kEdx, true, kEbx7, 0, 0xE7}, true, true, true, false},
    {"other_bits_alone",
     {true, ~kEcx, ~kEdx, true, ~kEbx7, ~kEcx7, ~0xE6u},
     false,
     false,
     false,
     false},
};

INSTANTIATE_TEST_SUITE_P(Reports, CpuReports, testing::ValuesIn(kReportCases),
                         [](const testing::TestParamInfo<ReportCase>& p) {
                             return std::string(p.param.name);
                         });

#if defined(__i386__) || defined(__x86_64__)
// Which paths a processor with these features can run, and the best of them: each path
// needs the features of the ones before it but AVX2, which AVX-512's does without.
struct PathsCase {
    const char* name;
    const char* available;  // the names, in the table's order
    DecodePath best;
    queldora::CpuFeatures cpu;
};

void PrintTo(const PathsCase& c, std::ostream* os) { *os << c.name; }

class PathsOnFeatures : public testing::TestWithParam<PathsCase> {};

TEST_P(PathsOnFeatures, AreThoseWhoseNeedsItMeets) {
    const PathsCase& c = GetParam();
    std::string available;
    for (const DecodePath path : queldora::kDecodePaths) {
        if (!queldora::decode_path_available_on(c.cpu, path)) continue;
        available += (available.empty() ? "" : " ") + std::string(decode_path_name(path));
    }
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(queldora::decode_path_best_on(c.cpu), c.best);
}

const PathsCase kPathsCases[] = {
    {"nothing", "portable", DecodePath::portable, {false, false, false, false}},
    {"sse2", "portable sse2", DecodePath::sse2, {true, false, false, false}},
    {"ssse3_without_sse2", "portable", DecodePath::portable, {false, true, false, false}},
    {"ssse3", "portable sse2 ssse3", DecodePath::ssse3, {true, true, false, false}},
    {"avx2", "portable sse2 ssse3 avx2", DecodePath::avx2, {true, true, true, false}},
    {"avx2_without_ssse3", "portable sse2", DecodePath::sse2, {true, false, true, false}},
    {"avx512_without_avx2",
     "portable sse2 ssse3 avx512",
     DecodePath::avx512,
     {true, true, false, true}},
    {"avx512_without_ssse3", "portable sse2", DecodePath::sse2, {true, false, true, true}},
    {"avx512_without_sse2", "portable", DecodePath::portable, {false, true, true, true}},
    {"everything", "portable sse2 ssse3 avx2 avx512", DecodePath::avx512, {true, true, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Features, PathsOnFeatures, testing::ValuesIn(kPathsCases),
                         [](const testing::TestParamInfo<PathsCase>& p) {
                             return std::string(p.param.name);
                         });
#endif

// Checks the running machine, whichever it is, so it names no particular best path.
TEST(DecodePaths, TheBestIsAvailableAndPortableAlwaysIs) {
    EXPECT_TRUE(queldora::decode_path_available(queldora::decode_path_best()));
    EXPECT_TRUE(queldora::decode_path_available(DecodePath::portable));
#if defined(__x86_64__)
    // Only for 64-bit builds: SSE2 is part of the x86-64 baseline, while a 32-bit build may run on
    // a processor without it.
    EXPECT_TRUE(queldora::decode_path_available(DecodePath::sse2)) << "every x86-64 has SSE2";
#endif
}

// Run as a known processor (the qemu stage of scripts/test names the path its model must
// get), the choice read from cpuid is that processor's.
TEST(DecodePaths, TheChosenPathIsTheOneTheProcessorCallsFor) {
    // Unset in an ordinary run, where the test is reported as skipped and not as passed.
    const char* const expected = std::getenv("QUELDORA_EXPECTED_DECODE_PATH");
    if (expected == nullptr) GTEST_SKIP() << "QUELDORA_EXPECTED_DECODE_PATH names no path";
    // Compares the texts, not the pointers, so a misspelt name in the variable fails instead of
    // passing unnoticed.
    EXPECT_STREQ(decode_path_name(queldora::decode_path_best()), expected);
}

}  // namespace
