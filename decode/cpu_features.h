// What the processor offers beyond the instructions every build can assume.
#pragma once

namespace queldora {

struct CpuFeatures {
    bool sse2;
    bool ssse3;
    // AVX2 with BMI1, BMI2 and POPCNT, and an operating system that keeps the AVX registers.
    bool avx2;
    // AVX-512 F, BW, VL and VBMI2 with BMI1, BMI2 and POPCNT, and an operating system that
    // keeps the AVX-512 registers.
    bool avx512;
};

// What cpuid and xgetbv report: leaf 1's ecx and edx, leaf 7's ebx and ecx (for a leaf the
// processor has), and XCR0 (read only when leaf 1 says the system enables xgetbv).
struct CpuidReport {
    bool has_leaf1;
    unsigned leaf1_ecx, leaf1_edx;
    bool has_leaf7;
    unsigned leaf7_ebx, leaf7_ecx;
    unsigned xcr0;
};

// Features as bits of a set: what a decoding path needs of the processor.
enum CpuNeeds : unsigned {
    kNeedsNothing = 0,
    kNeedsSse2 = 1u << 0,
    kNeedsSsse3 = 1u << 1,
    kNeedsAvx2 = 1u << 2,
    kNeedsAvx512 = 1u << 3,
};

// Whether cpu has every feature in needs (a set of CpuNeeds bits).
bool has_features(const CpuFeatures& cpu, unsigned needs);

// The features a report shows.
CpuFeatures features_from(const CpuidReport& report);

// Asks the processor (cpuid); every call asks again, so callers keep the answer. None of
// the features on a processor other than x86.
CpuFeatures detect_cpu_features();

}  // namespace queldora
