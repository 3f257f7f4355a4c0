// text_length, find_byte and copy_text: sixteen bytes at a time with SSE2 when the decoding
// path's scans are those, else the C runtime's strlen, memchr and memcpy.
#include "host/host_text.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "decode/copy_bytes.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace queldora {
namespace {

// Whether copy_text copies a text of this length: with its NUL and 16 bytes to spare.
constexpr bool copy_fits(std::size_t length, std::size_t room) { return length + 17 <= room; }

#if defined(__i386__) || defined(__x86_64__)
#define QUELDORA_SCAN __attribute__((target("sse2"), no_sanitize("address", "thread")))

QUELDORA_SCAN inline __m128i load_block(const char* block) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(block));
}

// Where the aligned block holds `byte`.
QUELDORA_SCAN inline unsigned matches(const char* block, __m128i byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load_block(block), byte)));
}

// Both scans read whole aligned blocks: an aligned block never crosses into another page,
// so the bytes it reads past the end can always be read, though they may lie outside the
// text's allocation. The sanitizers would report those bytes, so they don't look here.
QUELDORA_SCAN std::size_t length_sse2(const char* text) {
    const __m128i zero = _mm_setzero_si128();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(text);
    const char* block = text - (start & 15);
    unsigned nuls = matches(block, zero) & (~0u << (start & 15));
    // Short texts, the usual ones, end within a few blocks; a longer one goes on four
    // blocks at a time from a 64-byte boundary. How many blocks come first is a tuning
    // value: any number gives the same length.
    for (int blocks = 0; nuls == 0 && blocks < 4; ++blocks) {
        block += 16;
        nuls = matches(block, zero);
    }
    if (nuls == 0) {
        // Back to the 64-byte boundary at or before the next block: bytes seen twice are
        // harmless, and that block lies in the same page.
        block += 16;
        block -= reinterpret_cast<std::uintptr_t>(block) & 63;
        for (;;) {
            const __m128i least =
                _mm_min_epu8(_mm_min_epu8(load_block(block), load_block(block + 16)),
                             _mm_min_epu8(load_block(block + 32), load_block(block + 48)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0) break;
            block += 64;
        }
        for (;; block += 16) {
            nuls = matches(block, zero);
            if (nuls != 0) break;
        }
    }
    return static_cast<std::size_t>(block + __builtin_ctz(nuls) - text);
}

// Reads only blocks that begin before bytes + size, so only pages the bytes lie in.
QUELDORA_SCAN std::size_t find_sse2(const char* bytes, std::size_t size, char byte) {
    if (size == 0) return 0;
    const __m128i wanted = _mm_set1_epi8(byte);
    const char* const end = bytes + size;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(bytes);
    const char* block = bytes - (start & 15);
    unsigned found = matches(block, wanted) & (~0u << (start & 15));
    while (found == 0) {
        block += 16;
        // Four blocks at a time while four more begin before the end (a tuning value).
        while (end - block >= 64) {
            const __m128i any =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(load_block(block), wanted),
                                          _mm_cmpeq_epi8(load_block(block + 16), wanted)),
                             _mm_or_si128(_mm_cmpeq_epi8(load_block(block + 32), wanted),
                                          _mm_cmpeq_epi8(load_block(block + 48), wanted)));
            if (_mm_movemask_epi8(any) != 0) break;
            block += 64;
        }
        if (block >= end) return size;
        found = matches(block, wanted);
    }
    const std::size_t at = static_cast<std::size_t>(block + __builtin_ctz(found) - bytes);
    return at < size ? at : size;
}

// Aligned blocks, as text_length reads them, each stored where it goes in out: the first
// bytes, up to the second aligned block, by one unaligned load, which lies in the text's
// first two blocks and so in pages the text holds.
QUELDORA_SCAN std::size_t copy_sse2(const char* text, char* out, std::size_t room) {
    const __m128i zero = _mm_setzero_si128();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(text);
    const char* block = text - (start & 15);
    const unsigned nuls = matches(block, zero) & (~0u << (start & 15));
    if (nuls != 0) {
        // Shorter than the rest of its first block: exactly its bytes and the NUL.
        const std::size_t length = static_cast<std::size_t>(block + __builtin_ctz(nuls) - text);
        if (!copy_fits(length, room)) return room;
        copy_bytes(out, text, length + 1);
        return length;
    }
    // A text that fits leaves room for every store: none begins past its NUL.
    if (room < 16) return room;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(text)));
    for (;;) {
        block += 16;
        const std::size_t at = static_cast<std::size_t>(block - text);
        if (at + 16 > room) return room;
        const __m128i bytes = load_block(block);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), bytes);
        const unsigned found =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        if (found != 0) {
            const std::size_t length = at + static_cast<std::size_t>(__builtin_ctz(found));
            return copy_fits(length, room) ? length : room;
        }
    }
}
#endif

// Whether the scans are SSE2's: 1 or 0 once chosen, -1 before; racing first calls agree.
std::atomic<int> sse2_scans{-1};

inline bool scans_sse2() {
    int chosen = sse2_scans.load(std::memory_order_relaxed);
    if (chosen < 0) {
        chosen = decode_path_scans(decode_path_best()) == TextScans::sse2 ? 1 : 0;
        sse2_scans.store(chosen, std::memory_order_relaxed);
    }
    return chosen != 0;
}

}  // namespace

void use_text_scans(TextScans scans) {
    sse2_scans.store(scans == TextScans::sse2 ? 1 : 0, std::memory_order_relaxed);
}

std::size_t text_length(const char* text) {
#if defined(__i386__) || defined(__x86_64__)
    if (scans_sse2()) return length_sse2(text);
#endif
    return std::strlen(text);
}

std::size_t find_byte(const char* bytes, std::size_t size, char byte) {
#if defined(__i386__) || defined(__x86_64__)
    if (scans_sse2()) return find_sse2(bytes, size, byte);
#endif
    const void* const hit = std::memchr(bytes, byte, size);
    return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes) : size;
}

std::size_t copy_text(const char* text, char* out, std::size_t room) {
#if defined(__i386__) || defined(__x86_64__)
    if (scans_sse2()) return copy_sse2(text, out, room);
#endif
    const std::size_t length = std::strlen(text);
    if (!copy_fits(length, room)) return room;
    std::memcpy(out, text, length + 1);
    return length;
}

}  // namespace queldora
