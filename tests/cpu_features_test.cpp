// The processor features the decoder reads with cpuid, against the compiler's own reading,
// and the decoding path chosen from them.
#include <gtest/gtest.h>

#include "decode/cpu_features.h"
#include "decode/decode_paths.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)
TEST(CpuFeatures, AgreeWithTheCompilersOwnDetection) {
    __builtin_cpu_init();
    const queldora::CpuFeatures cpu = queldora::detect_cpu_features();
    EXPECT_EQ(cpu.sse2, __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(cpu.ssse3, __builtin_cpu_supports("ssse3") != 0);
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
                        __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    EXPECT_EQ(cpu.avx512, avx512);
}
#endif

TEST(DecodePaths, TheChosenPathIsTheBestAvailable) {
    using queldora::DecodePath;
    DecodePath best = DecodePath::portable;
    for (const DecodePath path : queldora::kDecodePaths) {
        if (queldora::decode_path_available(path)) best = path;
    }
    EXPECT_EQ(queldora::decode_path_chosen(), best);
    EXPECT_TRUE(queldora::decode_path_available(DecodePath::portable));
#if defined(__x86_64__)
    EXPECT_TRUE(queldora::decode_path_available(DecodePath::sse2)) << "every x86-64 has SSE2";
#endif
}

}  // namespace
