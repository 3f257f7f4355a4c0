// The AVX-512 intrinsics the AVX-512 kernel uses, over SIMDe's emulation, for a build of that
// kernel that runs on any x86-64 processor: the tests run it there. SIMDe's packaged version
// lacks some of them (and the mask type's usual name); those are here, one lane at a time.
// Masked loads and stores touch only the lanes their mask sets, as the instructions do, so a
// kernel that reads or writes past its bounds still shows it.
#pragma once

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cstdint>

namespace avx512_emulation {

typedef simde__mmask32 Mask;

struct Lanes {
    std::uint8_t byte[32];
};

inline Lanes lanes_of(simde__m256i v) {
    Lanes l;
    simde_mm256_storeu_si256(reinterpret_cast<simde__m256i*>(l.byte), v);
    return l;
}

inline simde__m256i vector_of(const Lanes& l) {
    return simde_mm256_loadu_si256(reinterpret_cast<const simde__m256i*>(l.byte));
}

inline bool set(Mask k, int i) { return ((k >> i) & 1) != 0; }

inline Mask cmpeq_epi8_mask(simde__m256i a, simde__m256i b) {
    const Lanes x = lanes_of(a), y = lanes_of(b);
    Mask k = 0;
    for (int i = 0; i < 32; ++i) k |= static_cast<Mask>(x.byte[i] == y.byte[i]) << i;
    return k;
}

inline Mask cmple_epu8_mask(simde__m256i a, simde__m256i b) {
    const Lanes x = lanes_of(a), y = lanes_of(b);
    Mask k = 0;
    for (int i = 0; i < 32; ++i) k |= static_cast<Mask>(x.byte[i] <= y.byte[i]) << i;
    return k;
}

inline simde__m256i maskz_compress_epi8(Mask k, simde__m256i a) {
    const Lanes x = lanes_of(a);
    Lanes out{};
    int n = 0;
    for (int i = 0; i < 32; ++i) {
        if (set(k, i)) out.byte[n++] = x.byte[i];
    }
    return vector_of(out);
}

inline void mask_storeu_epi8(void* at, Mask k, simde__m256i a) {
    const Lanes x = lanes_of(a);
    for (int i = 0; i < 32; ++i) {
        if (set(k, i)) static_cast<std::uint8_t*>(at)[i] = x.byte[i];
    }
}

inline simde__m256i maskz_loadu_epi8(Mask k, const void* at) {
    Lanes out{};
    for (int i = 0; i < 32; ++i) {
        if (set(k, i)) out.byte[i] = static_cast<const std::uint8_t*>(at)[i];
    }
    return vector_of(out);
}

// BMI1, BMI2 and POPCNT, which the kernel's target also names.
inline unsigned bzhi_u32(unsigned x, unsigned n) {
    n &= 0xFF;
    return n >= 32 ? x : x & ((1u << n) - 1);
}

inline int popcnt_u32(unsigned x) { return __builtin_popcount(x); }

}  // namespace avx512_emulation

// The names the kernel uses, as SIMDe names its own.
// NOLINTBEGIN(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp)
typedef avx512_emulation::Mask __mmask32;
#define _mm256_cmpeq_epi8_mask avx512_emulation::cmpeq_epi8_mask
#define _mm256_cmple_epu8_mask avx512_emulation::cmple_epu8_mask
#define _mm256_maskz_compress_epi8 avx512_emulation::maskz_compress_epi8
#define _mm256_mask_storeu_epi8 avx512_emulation::mask_storeu_epi8
#define _mm256_maskz_loadu_epi8 avx512_emulation::maskz_loadu_epi8
#define _bzhi_u32 avx512_emulation::bzhi_u32
#define _mm_popcnt_u32 avx512_emulation::popcnt_u32
// NOLINTEND(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp)
