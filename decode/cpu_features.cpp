// Reads the processor's feature bits with cpuid; other processors have none of them.
#include "decode/cpu_features.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace queldora {

CpuFeatures detect_cpu_features() {
    CpuFeatures features{false, false, false};
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid checks that leaf 1 exists (and, on i386, that cpuid itself does).
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return features;
    features.sse2 = (edx & bit_SSE2) != 0;
    features.ssse3 = (ecx & bit_SSSE3) != 0;
    const bool popcnt = (ecx & bit_POPCNT) != 0;
    if ((ecx & bit_OSXSAVE) == 0) return features;
    // The operating system saves the SSE, AVX, opmask and upper ZMM state (XCR0 bits 1, 2,
    // 5, 6 and 7).
    unsigned xcr0_low = 0, xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    if ((xcr0_low & 0xE6) != 0xE6) return features;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return features;
    features.avx512 = popcnt && (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512BW) != 0 &&
                      (ebx & bit_AVX512VL) != 0 && (ecx & bit_AVX512VBMI2) != 0 &&
                      (ebx & bit_BMI) != 0 && (ebx & bit_BMI2) != 0;
#endif
    return features;
}

}  // namespace queldora
