// text_length, find_in_text and copy_text: sixteen bytes at a time with SSE2 when the scans
// put in place are those, or the build assumes SSE2 of every processor; else a machine word
// at a time.
#include "text/text_scans.h"

#include <atomic>
#include <cstdint>

#include <emmintrin.h>

#include "text/copy_bytes.h"
#include "text/words.h"

namespace queldora {
namespace {

// Whether copy_text copies a text of this length.
constexpr bool copy_fits(std::size_t length, std::size_t room) {
    return copy_room_for(length) <= room;
}

#define QUELDORA_SCAN __attribute__((target("sse2"), no_sanitize("address", "thread")))

QUELDORA_SCAN inline __m128i load_block(const char* block) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(block));
}

// Where the aligned block holds `byte`.
QUELDORA_SCAN inline unsigned matches(const char* block, __m128i byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load_block(block), byte)));
}

// The block's bytes with each that ends a scan made zero: a NUL, or with kByte `byte` too
// (the lesser of a byte and itself ^ byte is zero just where it is NUL or byte).
template <bool kByte>
QUELDORA_SCAN inline __m128i stops(const char* block, __m128i byte) {
    const __m128i bytes = load_block(block);
    return kByte ? _mm_min_epu8(bytes, _mm_xor_si128(bytes, byte)) : bytes;
}

template <bool kByte>
QUELDORA_SCAN inline unsigned stops_in(const char* block, __m128i byte) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(stops<kByte>(block, byte), _mm_setzero_si128())));
}

// How many bytes come before the text's NUL or, with kByte, its first `byte`. Reads whole
// aligned blocks: an aligned block never crosses into another page, so the bytes it reads
// past the end can always be read, though they may lie outside the text's allocation. The
// sanitizers would report those bytes, so they don't look here.
template <bool kByte>
QUELDORA_SCAN std::size_t until_sse2(const char* text, char byte) {
    const __m128i wanted = _mm_set1_epi8(byte);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(text);
    const char* block = text - (start & 15);
    unsigned found = stops_in<kByte>(block, wanted) & (~0u << (start & 15));
    // Short texts, the usual ones, end within a few blocks; a longer one goes on four
    // blocks at a time from a 64-byte boundary. How many blocks come first is a tuning
    // value: any number gives the same length.
    for (int blocks = 0; found == 0 && blocks < 4; ++blocks) {
        block += 16;
        found = stops_in<kByte>(block, wanted);
    }
    if (found == 0) {
        // Back to the 64-byte boundary at or before the next block: bytes seen twice are
        // harmless, and that block lies in the same page.
        block += 16;
        block -= reinterpret_cast<std::uintptr_t>(block) & 63;
        for (;;) {
            const __m128i least = _mm_min_epu8(
                _mm_min_epu8(stops<kByte>(block, wanted), stops<kByte>(block + 16, wanted)),
                _mm_min_epu8(stops<kByte>(block + 32, wanted), stops<kByte>(block + 48, wanted)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0) break;
            block += 64;
        }
        for (;; block += 16) {
            found = stops_in<kByte>(block, wanted);
            if (found != 0) break;
        }
    }
    return static_cast<std::size_t>(block + __builtin_ctz(found) - text);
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

// The word scans read aligned machine words, as the SSE2 ones read aligned blocks and for
// the same reason; bytes are in memory order from the word's lowest.
using words::first_marked;
using words::Word;
using words::zero_bytes;
#define QUELDORA_WORDS __attribute__((no_sanitize("address", "thread")))

QUELDORA_WORDS inline Word load_word(const char* at) {
    Word w;
    __builtin_memcpy(&w, at, sizeof w);
    return w;
}

// Nonzero in the first `skip` bytes of a word, zero in the rest.
inline Word skipped(std::size_t skip) { return (Word{1} << (8 * skip)) - 1; }

// The word's bytes that end a scan marked, as zero_bytes marks them: a NUL, or with kByte
// `byte` too. The first `skip` bytes, which lie before the text, are none.
template <bool kByte>
QUELDORA_WORDS inline Word stops_in(Word w, Word byte, std::size_t skip) {
    const Word nuls = zero_bytes(w | skipped(skip));
    return kByte ? nuls | zero_bytes((w ^ byte) | skipped(skip)) : nuls;
}

// until_sse2's answer, a word at a time.
template <bool kByte>
QUELDORA_WORDS std::size_t until_words(const char* text, char byte) {
    const Word wanted = words::repeated(byte);
    const std::size_t skip = reinterpret_cast<std::uintptr_t>(text) % sizeof(Word);
    const char* word = text - skip;
    Word found = stops_in<kByte>(load_word(word), wanted, skip);
    while (found == 0) {
        word += sizeof(Word);
        found = stops_in<kByte>(load_word(word), wanted, 0);
    }
    return static_cast<std::size_t>(word - text) + first_marked(found);
}

// Aligned words, as until_words reads them, each stored where it goes in out, as copy_sse2
// stores its blocks: one pass over the text, which stops at the room's end.
QUELDORA_WORDS std::size_t copy_words(const char* text, char* out, std::size_t room) {
    const std::size_t skip = reinterpret_cast<std::uintptr_t>(text) % sizeof(Word);
    const char* word = text - skip;
    const Word nuls = stops_in<false>(load_word(word), 0, skip);
    if (nuls != 0) {
        // Shorter than the rest of its first word: exactly its bytes and the NUL.
        const std::size_t length = static_cast<std::size_t>(word - text) + first_marked(nuls);
        if (!copy_fits(length, room)) return room;
        copy_bytes(out, text, length + 1);
        return length;
    }
    // The first bytes, up to the second aligned word, by one unaligned load, which lies in
    // the text's first two words. A text that fits leaves room for every store.
    if (room < 2 * sizeof(Word)) return room;
    const Word first = load_word(text);
    __builtin_memcpy(out, &first, sizeof first);
    for (std::size_t at = static_cast<std::size_t>(word - text) + sizeof(Word);
         at + sizeof(Word) <= room; at += sizeof(Word)) {
        const Word bytes = load_word(text + at);
        __builtin_memcpy(out + at, &bytes, sizeof bytes);
        const Word found = zero_bytes(bytes);
        if (found != 0) {
            const std::size_t length = at + first_marked(found);
            return copy_fits(length, room) ? length : room;
        }
    }
    return room;
}

#if defined(__SSE2__)
// Every processor this build runs on has SSE2, and its code uses it anywhere: the scans any
// processor can take are SSE2's too.
inline bool scans_sse2() { return true; }

}  // namespace

void use_text_scans(TextScans /*scans*/) {}
#else
// Whether the scans are SSE2's, as use_text_scans put them.
std::atomic<bool> sse2_scans{false};

inline bool scans_sse2() { return sse2_scans.load(std::memory_order_relaxed); }

}  // namespace

void use_text_scans(TextScans scans) {
    sse2_scans.store(scans == TextScans::sse2, std::memory_order_relaxed);
}
#endif

std::size_t text_length(const char* text) {
    if (scans_sse2()) return until_sse2<false>(text, '\0');
    return until_words<false>(text, '\0');
}

std::size_t find_in_text(const char* text, char byte) {
    if (scans_sse2()) return until_sse2<true>(text, byte);
    return until_words<true>(text, byte);
}

std::size_t copy_text(const char* text, char* out, std::size_t room) {
    if (scans_sse2()) return copy_sse2(text, out, room);
    return copy_words(text, out, room);
}

}  // namespace queldora
