// What the processor offers beyond the instructions every build can assume, read with cpuid.
#pragma once

namespace queldora {

// The features, each a bit of CpuFeatures' set.
enum CpuFeature : unsigned {
    kCpuSse2 = 1u << 0,
    kCpuSsse3 = 1u << 1,
    // AVX2 with BMI1, BMI2 and POPCNT, and an operating system that keeps the AVX registers.
    kCpuAvx2 = 1u << 2,
    // AVX-512 F, BW, VL and VBMI2 with BMI1, BMI2 and POPCNT, and an operating system that
    // keeps the AVX-512 registers.
    kCpuAvx512 = 1u << 3,
};

// A set of CpuFeature bits.
struct CpuFeatures {
    unsigned bits;

    // Whether every feature of `wanted` (CpuFeature bits) is in the set.
    constexpr bool has(unsigned wanted) const { return (bits & wanted) == wanted; }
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

// The features a report shows.
CpuFeatures features_from(const CpuidReport& report);

// Asks the processor (cpuid); every call asks again, so callers keep the answer.
CpuFeatures detect_cpu_features();

}  // namespace queldora
