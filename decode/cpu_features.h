// What the processor offers beyond the instructions every build can assume.
#pragma once

namespace queldora {

struct CpuFeatures {
    bool sse2;
    bool ssse3;
    // AVX-512 F, BW, VL and VBMI2 with BMI1, BMI2 and POPCNT, and an operating system that
    // keeps the AVX-512 registers.
    bool avx512;
};

// Asks the processor (cpuid); every call asks again, so callers keep the answer.
CpuFeatures detect_cpu_features();

}  // namespace queldora
