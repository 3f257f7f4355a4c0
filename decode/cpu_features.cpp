// Reads the processor's feature bits with cpuid; other processors have none of them.
#include "decode/cpu_features.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace queldora {

CpuFeatures detect_cpu_features() {
    CpuFeatures features{false, false};
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid checks that leaf 1 exists (and, on i386, that cpuid itself does).
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        features.sse2 = (edx & bit_SSE2) != 0;
        features.ssse3 = (ecx & bit_SSSE3) != 0;
    }
#endif
    return features;
}

}  // namespace queldora
