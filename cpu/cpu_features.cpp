// Reads the processor's feature bits with cpuid and xgetbv.
#include "cpu/cpu_features.h"

#include <cpuid.h>

namespace queldora {
namespace {

// Leaf 1's ecx and edx; leaf 7's ebx and ecx; XCR0: the system saves the SSE and AVX
// state, and the opmask and upper ZMM state too.
constexpr unsigned kSsse3 = 1u << 9, kPopcnt = 1u << 23, kOsxsave = 1u << 27, kAvx = 1u << 28;
constexpr unsigned kSse2 = 1u << 26;
constexpr unsigned kBmi1 = 1u << 3, kAvx2 = 1u << 5, kBmi2 = 1u << 8, kAvx512f = 1u << 16;
constexpr unsigned kAvx512bw = 1u << 30, kAvx512vl = 1u << 31, kAvx512vbmi2 = 1u << 6;
constexpr unsigned kAvxState = 0x06, kAvx512State = 0xE6;

bool all(unsigned bits, unsigned wanted) { return (bits & wanted) == wanted; }

}  // namespace

CpuFeatures features_from(const CpuidReport& r) {
    CpuFeatures features{0};
    if (!r.has_leaf1) return features;
    if (all(r.leaf1_edx, kSse2)) features.bits |= kCpuSse2;
    if (all(r.leaf1_ecx, kSsse3)) features.bits |= kCpuSsse3;
    if (all(r.leaf1_ecx, kAvx | kPopcnt | kOsxsave) && all(r.xcr0, kAvxState) && r.has_leaf7 &&
        all(r.leaf7_ebx, kAvx2 | kBmi1 | kBmi2)) {
        features.bits |= kCpuAvx2;
    }
    if (all(r.leaf1_ecx, kPopcnt | kOsxsave) && all(r.xcr0, kAvx512State) && r.has_leaf7 &&
        all(r.leaf7_ebx, kAvx512f | kAvx512bw | kAvx512vl | kBmi1 | kBmi2) &&
        all(r.leaf7_ecx, kAvx512vbmi2)) {
        features.bits |= kCpuAvx512;
    }
    return features;
}

CpuFeatures detect_cpu_features() {
    CpuidReport report{false, 0, 0, false, 0, 0, 0};
    unsigned eax = 0, ebx = 0;
    // __get_cpuid checks that the leaf exists (and, on i386, that cpuid itself does).
    report.has_leaf1 = __get_cpuid(1, &eax, &ebx, &report.leaf1_ecx, &report.leaf1_edx) != 0;
    if (report.has_leaf1 && all(report.leaf1_ecx, kOsxsave)) {
        unsigned xcr0_high = 0;
        __asm__("xgetbv" : "=a"(report.xcr0), "=d"(xcr0_high) : "c"(0));
    }
    unsigned edx = 0;
    report.has_leaf7 =
        __get_cpuid_count(7, 0, &eax, &report.leaf7_ebx, &report.leaf7_ecx, &edx) != 0;
    CpuFeatures features = features_from(report);
#if defined(QUELDORA_AVX512_EMULATION)
    // A build for tests whose AVX-512 kernel runs over an emulation of its instructions,
    // which any processor with the paths below it can run.
    if (features.has(kCpuSse2 | kCpuSsse3)) features.bits |= kCpuAvx512;
#endif
    return features;
}

}  // namespace queldora
