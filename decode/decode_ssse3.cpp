// The SSSE3 decoding path: sixteen bytes at a time, escapes and all. Each block's escapes
// are decoded in the vector and the bytes left are packed together with pshufb.
#include "decode/decode_steps.h"
#include "decode/pack_table.h"

#if defined(QUELDORA_X86)
#include <tmmintrin.h>

namespace queldora {
namespace detail {
namespace {

#define QUELDORA_SSSE3 __attribute__((target("ssse3")))

QUELDORA_SSSE3 inline __m128i bytes(char c) { return _mm_set1_epi8(c); }

QUELDORA_SSSE3 inline __m128i load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

QUELDORA_SSSE3 inline void store(char* o, __m128i block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
}

// Each byte's value as a hex digit (0 to 15), or 0 where it is none; *valid marks digits.
QUELDORA_SSSE3 inline __m128i hex_digits(__m128i text, __m128i* valid) {
    const __m128i digit = _mm_sub_epi8(text, bytes('0'));
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digit, bytes(9)), digit);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(text, bytes(0x20)), bytes('a'));
    const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, bytes(5)), letter);
    *valid = _mm_or_si128(is_digit, is_letter);
    return _mm_or_si128(_mm_and_si128(is_digit, digit),
                        _mm_and_si128(is_letter, _mm_add_epi8(letter, bytes(10))));
}

// Writes the bytes of block that keep marks, in order, at o, and returns how many. Stores
// sixteen bytes at o when room says there is space for them, else goes through a spill.
QUELDORA_SSSE3 inline unsigned pack(__m128i block, unsigned keep, char* o, bool room) {
    const unsigned low = keep & 0xFF;
    const unsigned high = (keep >> 8) & 0xFF;
    const __m128i low_positions =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.positions[low]));
    const __m128i high_positions = _mm_add_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.positions[high])), bytes(8));
    const __m128i packed =
        _mm_shuffle_epi8(block, _mm_unpacklo_epi64(low_positions, high_positions));
    const unsigned low_count = kPack.count[low];
    const unsigned count = low_count + kPack.count[high];
    if (room) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + low_count), _mm_srli_si128(packed, 8));
    } else {
        alignas(16) char spill[16] = {};
        _mm_storel_epi64(reinterpret_cast<__m128i*>(spill), packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(spill + low_count), _mm_srli_si128(packed, 8));
        for (unsigned i = 0; i < count; ++i) o[i] = spill[i];
    }
    return count;
}

// One block's escapes, found and decoded in the vector.
struct Block {
    __m128i decoded;    // each '%' replaced by its byte; other bytes as they were
    unsigned percents;  // where the '%' are
    unsigned scalar;    // escapes the vector does not decode: malformed, or a "%20" whose
                        // space text is not one byte
};

// Decodes block, given first and second, whose lane i holds the first and the second byte
// after the block's byte i.
QUELDORA_SSSE3 inline Block decode_block(__m128i block, __m128i first, __m128i second,
                                         bool one_byte_space, __m128i space) {
    const __m128i is_percent = _mm_cmpeq_epi8(block, bytes('%'));
    Block b;
    b.percents = static_cast<unsigned>(_mm_movemask_epi8(is_percent));
    __m128i high_valid, low_valid;
    const __m128i high = hex_digits(first, &high_valid);
    const __m128i low = hex_digits(second, &low_valid);
    const __m128i is_20 =
        _mm_and_si128(_mm_cmpeq_epi8(first, bytes('2')), _mm_cmpeq_epi8(second, bytes('0')));
    b.scalar = b.percents &
               ~static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(high_valid, low_valid)));
    // Both digits' bits fit in one byte, as each is at most 15.
    __m128i values = _mm_or_si128(_mm_slli_epi16(high, 4), low);
    if (one_byte_space) {
        values = _mm_or_si128(_mm_and_si128(is_20, space), _mm_andnot_si128(is_20, values));
    } else {
        b.scalar |= b.percents & static_cast<unsigned>(_mm_movemask_epi8(is_20));
    }
    b.decoded =
        _mm_or_si128(_mm_and_si128(is_percent, values), _mm_andnot_si128(is_percent, block));
    return b;
}

}  // namespace

QUELDORA_SSSE3 DecodeResult decode_ssse3(Cursor from, const Job& job) {
    // An input shorter than a block is done a byte at a time: the vector needs sixteen
    // bytes it may read. (Any input could be; that the vector takes the rest is for speed.)
    if (job.end - from.p < 16) return decode_portable(from, job);
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    const bool one_byte_space = job.space.size() == 1;
    const __m128i space = bytes(one_byte_space ? job.space[0] : '\0');
    DecodeResult failed{};

    // Whole blocks, sixteen input bytes each, and the two bytes after them read too: an
    // escape near the end of one has its digits in the next, whose first one or two bytes
    // `carry` then marks to drop. p moves by sixteen whatever the block holds, so no block
    // waits on the one before.
    unsigned carry = 0;
    while (end - p >= 18) {
        const __m128i block = load(p);
        if (carry == 0 && _mm_movemask_epi8(_mm_cmpeq_epi8(block, bytes('%'))) == 0) {
            store(o, block);
            p += 16;
            o += 16;
            // A plain run: stored as it is, four blocks at a time while they hold no '%' (a
            // tuning value: any number of blocks gives the same output).
            while (end - p >= 66) {
                const __m128i w = load(p), x = load(p + 16), y = load(p + 32), z = load(p + 48);
                const __m128i percent = bytes('%');
                const __m128i any = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(w, percent), _mm_cmpeq_epi8(x, percent)),
                    _mm_or_si128(_mm_cmpeq_epi8(y, percent), _mm_cmpeq_epi8(z, percent)));
                if (_mm_movemask_epi8(any) != 0) break;
                store(o, w);
                store(o + 16, x);
                store(o + 32, y);
                store(o + 48, z);
                p += 64;
                o += 64;
            }
            continue;
        }
        const Block b = decode_block(block, load(p + 1), load(p + 2), one_byte_space, space);
        const unsigned starts = b.percents & ~carry;
        const unsigned scalar = b.scalar & ~carry;
        const unsigned drop = (starts << 1) | (starts << 2) | carry;
        if (scalar != 0) {
            // Up to the escape the vector leaves alone, then that escape by itself.
            const unsigned stop = static_cast<unsigned>(__builtin_ctz(scalar));
            o += pack(b.decoded, ~drop & ((1u << stop) - 1), o, true);
            p += stop;
            if (!decode_escape(p, o, job, &failed)) return failed;
            carry = 0;
            continue;
        }
        o += pack(b.decoded, ~drop & 0xFFFF, o, true);
        carry = (drop >> 16) & 3;
        p += 16;
    }
    p += carry == 3 ? 2 : carry;  // the digits of the last whole block's last escape

    // The last sixteen bytes or fewer, as one block that ends where the input does: the
    // sixteen bytes before the end, lanes before p left out. Lanes past the end read as
    // NUL, which is no hex digit, so an escape cut short there goes to decode_escape.
    while (p != end) {
        const std::size_t left = static_cast<std::size_t>(end - p);
        if (left > 16) {
            // One byte more than a block: that byte (or the escape there) by itself.
            if (*p != '%') {
                *o++ = *p++;
                continue;
            }
            if (!decode_escape(p, o, job, &failed)) return failed;
            continue;
        }
        const char* const base = end - 16;
        const __m128i block = load(base);
        const unsigned skip = static_cast<unsigned>(p - base);  // lanes already decoded
        const unsigned lanes = 0xFFFFu & (~0u << skip);
        const Block b = decode_block(block, _mm_srli_si128(block, 1), _mm_srli_si128(block, 2),
                                     one_byte_space, space);
        const unsigned starts = b.percents & lanes;
        const unsigned scalar = b.scalar & lanes;
        const unsigned stop = scalar != 0 ? static_cast<unsigned>(__builtin_ctz(scalar)) : 16;
        const unsigned keep = ~((starts << 1) | (starts << 2)) & lanes & ((1u << stop) - 1);
        o += pack(b.decoded, keep, o, job.out_end - o >= 16);
        p = base + stop;
        if (scalar != 0) {
            if (!decode_escape(p, o, job, &failed)) return failed;
        }
    }
    return decoded(job, o);
}

}  // namespace detail
}  // namespace queldora
#endif
