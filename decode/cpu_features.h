// What the processor offers beyond the instructions every build can assume.
#pragma once

namespace queldora {

struct CpuFeatures {
    bool sse2;
    bool ssse3;
};

// Asks the processor (cpuid); every call asks again, so callers keep the answer.
CpuFeatures detect_cpu_features();

}  // namespace queldora
