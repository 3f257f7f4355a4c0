// text_length: sixteen bytes at a time with SSE2 where the processor has it, else strlen.
#include "decode/text_length.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "decode/cpu_features.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace queldora {
namespace {

#if !defined(__SSE2__)
typedef std::size_t (*LengthFn)(const char* text);

std::size_t length_portable(const char* text) { return std::strlen(text); }
#endif

#if defined(__i386__) || defined(__x86_64__)
// Reads whole aligned blocks: an aligned block never crosses into another page, so the
// bytes it reads past the NUL can always be read, though they may lie outside the text's
// allocation. The sanitizers would report those bytes, so they don't look here.
__attribute__((target("sse2"), no_sanitize("address", "thread"))) std::size_t length_sse2(
    const char* text) {
    const __m128i zero = _mm_setzero_si128();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(text);
    const char* block = text - (start & 15);
    unsigned nuls = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
    nuls &= ~0u << (start & 15);
    // Short texts, the usual ones, end within a few blocks; a longer one goes on four
    // blocks at a time from a 64-byte boundary. How many blocks come first is a tuning
    // value: any number gives the same length.
    for (int blocks = 0; nuls == 0 && blocks < 4; ++blocks) {
        block += 16;
        nuls = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
    }
    if (nuls == 0) {
        // Back to the 64-byte boundary at or before the next block: bytes seen twice are
        // harmless, and that block lies in the same page.
        block += 16;
        block -= reinterpret_cast<std::uintptr_t>(block) & 63;
        for (;;) {
            const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
            const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(block + 16));
            const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(block + 32));
            const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(block + 48));
            const __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0) break;
            block += 64;
        }
        for (;; block += 16) {
            nuls = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
            if (nuls != 0) break;
        }
    }
    return static_cast<std::size_t>(block + __builtin_ctz(nuls) - text);
}
#endif

#if !defined(__SSE2__)
// Chosen at the first call; racing first calls choose the same.
std::atomic<LengthFn> chosen{nullptr};

__attribute__((noinline)) std::size_t choose_and_measure(const char* text) {
    LengthFn length = length_portable;
#if defined(__i386__) || defined(__x86_64__)
    if (detect_cpu_features().sse2) length = length_sse2;
#endif
    chosen.store(length, std::memory_order_relaxed);
    return length(text);
}
#endif

}  // namespace

std::size_t text_length(const char* text) {
#if defined(__SSE2__)
    // Every processor this build runs on has SSE2.
    return length_sse2(text);
#else
    const LengthFn length = chosen.load(std::memory_order_relaxed);
    return length != nullptr ? length(text) : choose_and_measure(text);
#endif
}

}  // namespace queldora
