// The processor features the decoder reads with cpuid, against the compiler's own reading,
// and the decoding paths they allow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <cpuid.h>

#include "cpu/cpu_features.h"
#include "decode/decode_paths.h"
#include "tests/support/case_name.h"
#include "tests/support/decode_paths_support.h"

namespace {

using queldora::DecodePath;

TEST(CpuFeatures, AgreeWithTheCompilersOwnDetection) {
    __builtin_cpu_init();
    const queldora::CpuFeatures cpu = queldora::detect_cpu_features();
    EXPECT_EQ(cpu.has(queldora::kCpuSse2), __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(cpu.has(queldora::kCpuSsse3), __builtin_cpu_supports("ssse3") != 0);
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    EXPECT_EQ(cpu.has(queldora::kCpuAvx2), avx2);
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
                        __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    EXPECT_EQ(cpu.has(queldora::kCpuAvx512), avx512);
}

// Reports as processors give them, built from the feature bits as the compiler's <cpuid.h>
// names them (leaf 1's ecx and edx, leaf 7's ebx and ecx) and the state components of XCR0
// as Intel's manual numbers them, not from the decoder's own constants.
constexpr unsigned kXcr0Sse = 1u << 1, kXcr0Avx = 1u << 2;
constexpr unsigned kXcr0Avx512 = (1u << 5) | (1u << 6) | (1u << 7);  // opmask, ZMM halves
constexpr unsigned kXcr0All = 1u | kXcr0Sse | kXcr0Avx | kXcr0Avx512;

constexpr unsigned kEcx = bit_SSSE3 | bit_POPCNT | bit_OSXSAVE | bit_AVX;
constexpr unsigned kEdx = bit_SSE2;
constexpr unsigned kAvx2Ebx7 = bit_BMI | bit_AVX2 | bit_BMI2;
constexpr unsigned kEbx7 = kAvx2Ebx7 | bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
constexpr unsigned kEcx7 = bit_AVX512VBMI2;

// What each report shows. Every feature needs all of its bits; AVX2 and AVX-512 also need
// the system to save their registers.
struct ReportCase {
    const char* name;
    queldora::CpuidReport report;
    bool sse2, ssse3, avx2, avx512;
};

class CpuReports : public testing::TestWithParam<ReportCase> {};

TEST_P(CpuReports, ShowTheirFeatures) {
    const queldora::CpuFeatures got = queldora::features_from(GetParam().report);
    EXPECT_EQ(got.has(queldora::kCpuSse2), GetParam().sse2);
    EXPECT_EQ(got.has(queldora::kCpuSsse3), GetParam().ssse3);
    EXPECT_EQ(got.has(queldora::kCpuAvx2), GetParam().avx2);
    EXPECT_EQ(got.has(queldora::kCpuAvx512), GetParam().avx512);
}

const ReportCase kReportCases[] = {
    {"nothing", {false, kEcx, kEdx, true, kEbx7, kEcx7, kXcr0All}, false, false, false, false},
    {"everything", {true, kEcx, kEdx, true, kEbx7, kEcx7, kXcr0All & ~1u}, true, true, true, true},
    {"avx2_no_avx512",
     {true, kEcx, kEdx, true, kAvx2Ebx7, 0, 1u | kXcr0Sse | kXcr0Avx},
     true,
     true,
     true,
     false},
    {"system_saves_no_sse",
     {true, kEcx, kEdx, true, kEbx7, kEcx7, kXcr0All & ~kXcr0Sse & ~1u},
     true,
     true,
     false,
     false},
    {"system_saves_no_avx",
     {true, kEcx, kEdx, true, kEbx7, kEcx7, kXcr0All & ~kXcr0Avx & ~1u},
     true,
     true,
     false,
     false},
    {"sse2_only", {true, 0, kEdx, false, 0, 0, 0}, true, false, false, false},
    {"ssse3_only", {true, bit_SSSE3, 0, false, 0, 0, 0}, false, true, false, false},
    {"no_leaf_7", {true, kEcx, kEdx, false, kEbx7, kEcx7, kXcr0All}, true, true, false, false},
    {"system_saves_no_zmm",
     {true, kEcx, kEdx, true, kEbx7, kEcx7, 1u | kXcr0Sse | kXcr0Avx},
     true,
     true,
     true,
     false},
    {"system_saves_no_opmask",
     {true, kEcx, kEdx, true, kEbx7, kEcx7, kXcr0All & ~(1u << 5)},
     true,
     true,
     true,
     false},
    {"no_osxsave",
     {true, kEcx & ~bit_OSXSAVE, kEdx, true, kEbx7, kEcx7, kXcr0All},
     true,
     true,
     false,
     false},
    {"no_popcnt",
     {true, kEcx & ~bit_POPCNT, kEdx, true, kEbx7, kEcx7, kXcr0All},
     true,
     true,
     false,
     false},
    {"no_avx",
     {true, kEcx & ~bit_AVX, kEdx, true, kEbx7, kEcx7, kXcr0All},
     true,
     true,
     false,
     true},
    {"no_avx2",
     {true, kEcx, kEdx, true, kEbx7 & ~bit_AVX2, kEcx7, kXcr0All},
     true,
     true,
     false,
     true},
    {"no_bmi1",
     {true, kEcx, kEdx, true, kEbx7 & ~bit_BMI, kEcx7, kXcr0All},
     true,
     true,
     false,
     false},
    {"no_bmi2",
     {true, kEcx, kEdx, true, kEbx7 & ~bit_BMI2, kEcx7, kXcr0All},
     true,
     true,
     false,
     false},
    {"no_avx512f",
     {true, kEcx, kEdx, true, kEbx7 & ~bit_AVX512F, kEcx7, kXcr0All},
     true,
     true,
     true,
     false},
    {"no_avx512bw",
     {true, kEcx, kEdx, true, kEbx7 & ~bit_AVX512BW, kEcx7, kXcr0All},
     true,
     true,
     true,
     false},
    {"no_avx512vl",
     {true, kEcx, kEdx, true, kEbx7 & ~bit_AVX512VL, kEcx7, kXcr0All},
     true,
     true,
     true,
     false},
    {"no_vbmi2", {true, kEcx, kEdx, true, kEbx7, 0, kXcr0All}, true, true, true, false},
    {"other_bits_alone",
     {true, ~kEcx, ~kEdx, true, ~kEbx7, ~kEcx7, ~(kXcr0All & ~1u)},
     false,
     false,
     false,
     false},
};

INSTANTIATE_TEST_SUITE_P(Reports, CpuReports, testing::ValuesIn(kReportCases), CaseName());

// The paths a processor takes, from its report to the best path, as the README's table of
// paths gives them: each needs what its row says, and AVX-512's does without AVX2.
struct ProcessorCase {
    const char* name;
    const char* available;  // the names, in the table's order
    DecodePath best;
    queldora::CpuidReport report;
};

class PathsOnProcessors : public testing::TestWithParam<ProcessorCase> {};

TEST_P(PathsOnProcessors, AreThoseWhoseNeedsItMeets) {
    const ProcessorCase& c = GetParam();
    const queldora::CpuFeatures cpu = queldora::features_from(c.report);
    std::string available;
    for (const DecodePath path : queldora::kDecodePaths) {
        if (!queldora::decode_path_available_on(cpu, path)) continue;
        available += (available.empty() ? "" : " ") + std::string(decode_path_name(path));
    }
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(queldora::decode_path_best_on(cpu), c.best);
}

constexpr unsigned kSse = bit_SSE, kMmx = bit_MMX, kCmov = bit_CMOV;
constexpr unsigned kPentium3Edx = kMmx | kCmov | kSse;
constexpr unsigned kPentium4Edx = kPentium3Edx | bit_SSE2;
constexpr unsigned kCore2Ecx = bit_SSE3 | bit_SSSE3;
constexpr unsigned kHaswellEcx =
    kCore2Ecx | bit_SSE4_1 | bit_SSE4_2 | bit_POPCNT | bit_OSXSAVE | bit_AVX | bit_FMA;
constexpr unsigned kSkylakeXEbx7 =
    kAvx2Ebx7 | bit_AVX512F | bit_AVX512DQ | bit_AVX512CD | bit_AVX512BW | bit_AVX512VL;
constexpr unsigned kIceLakeEcx7 =
    bit_AVX512VBMI | bit_AVX512VBMI2 | bit_AVX512VNNI | bit_AVX512BITALG | bit_AVX512VPOPCNTDQ;
constexpr unsigned kAvxStates = 1u | kXcr0Sse | kXcr0Avx;

const ProcessorCase kProcessorCases[] = {
    {"pentium_pro", "portable", DecodePath::portable, {true, 0, kMmx | kCmov, false, 0, 0, 0}},
    {"pentium_iii", "portable", DecodePath::portable, {true, 0, kPentium3Edx, false, 0, 0, 0}},
    {"pentium_4",
     "portable sse2",
     DecodePath::sse2,
     {true, bit_SSE3, kPentium4Edx, false, 0, 0, 0}},
    {"core_2",
     "portable sse2 ssse3",
     DecodePath::ssse3,
     {true, kCore2Ecx, kPentium4Edx, false, 0, 0, 0}},
    {"haswell",
     "portable sse2 ssse3 avx2",
     DecodePath::avx2,
     {true, kHaswellEcx, kPentium4Edx, true, kAvx2Ebx7, 0, kAvxStates}},
    {"haswell_on_a_system_that_saves_no_avx_state",
     "portable sse2 ssse3",
     DecodePath::ssse3,
     {true, kHaswellEcx, kPentium4Edx, true, kAvx2Ebx7, 0, 1u | kXcr0Sse}},
    {"skylake_x_without_vbmi2",
     "portable sse2 ssse3 avx2",
     DecodePath::avx2,
     {true, kHaswellEcx, kPentium4Edx, true, kSkylakeXEbx7, 0, kXcr0All}},
    {"ice_lake",
     "portable sse2 ssse3 avx2 avx512",
     DecodePath::avx512,
     {true, kHaswellEcx, kPentium4Edx, true, kSkylakeXEbx7, kIceLakeEcx7, kXcr0All}},
    {"ice_lake_on_a_system_that_saves_no_zmm_state",
     "portable sse2 ssse3 avx2",
     DecodePath::avx2,
     {true, kHaswellEcx, kPentium4Edx, true, kSkylakeXEbx7, kIceLakeEcx7, kAvxStates}},
    {"avx512_without_avx2",
     "portable sse2 ssse3 avx512",
     DecodePath::avx512,
     {true, kHaswellEcx, kPentium4Edx, true, kSkylakeXEbx7 & ~bit_AVX2, kIceLakeEcx7, kXcr0All}},
    {"avx512_without_ssse3",
     "portable sse2",
     DecodePath::sse2,
     {true, kHaswellEcx & ~bit_SSSE3, kPentium4Edx, true, kSkylakeXEbx7, kIceLakeEcx7, kXcr0All}},
};

INSTANTIATE_TEST_SUITE_P(Processors, PathsOnProcessors, testing::ValuesIn(kProcessorCases),
                         CaseName());

TEST(DecodePaths, TheBestIsAvailableAndPortableAlwaysIs) {
    EXPECT_TRUE(queldora::decode_path_available(queldora::decode_path_best()));
    EXPECT_TRUE(queldora::decode_path_available(DecodePath::portable));
#if defined(__x86_64__)
    EXPECT_TRUE(queldora::decode_path_available(DecodePath::sse2)) << "every x86-64 has SSE2";
#endif
}

// Run as a known processor (the qemu stage of scripts/test names the path its model must
// get), the choice read from cpuid is that processor's.
TEST(DecodePaths, TheChosenPathIsTheOneTheProcessorCallsFor) {
    const char* const expected = std::getenv("QUELDORA_EXPECTED_DECODE_PATH");
    if (expected == nullptr) GTEST_SKIP() << "QUELDORA_EXPECTED_DECODE_PATH names no path";
    EXPECT_STREQ(decode_path_name(queldora::decode_path_best()), expected);
}

}  // namespace
