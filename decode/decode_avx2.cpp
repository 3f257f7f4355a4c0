// The AVX2 decoding path: 32 bytes at a time, escapes and all. Each block's escapes are
// decoded in the vector and the bytes left are packed with vpshufb and a table, eight input
// bytes at a time; an input of 16 to 31 bytes, the usual file name, is one block.
#include <cstdint>

#include "decode/decode_steps.h"
#include "decode/pack_table.h"

#if defined(QUELDORA_X86)
#include <immintrin.h>

namespace queldora {
namespace detail {
namespace {

#define QUELDORA_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

QUELDORA_AVX2 inline __m256i bytes(char c) { return _mm256_set1_epi8(c); }

QUELDORA_AVX2 inline __m256i load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

QUELDORA_AVX2 inline __m128i load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

QUELDORA_AVX2 inline void store(char* o, __m256i block) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), block);
}

// The block moved down by n bytes (1 or 2) across its two halves: lane i holds lane i + n,
// and NUL comes in at the top.
template <int N>
QUELDORA_AVX2 inline __m256i moved_down(__m256i block) {
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(block, block, 0x81), block, N);
}

// Each byte's value as a hex digit (0 to 15), or 0 where it is none; *valid marks digits.
QUELDORA_AVX2 inline __m256i hex_digits(__m256i text, __m256i* valid) {
    const __m256i digit = _mm256_sub_epi8(text, bytes('0'));
    const __m256i is_digit = _mm256_cmpeq_epi8(_mm256_min_epu8(digit, bytes(9)), digit);
    const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(text, bytes(0x20)), bytes('a'));
    const __m256i is_letter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, bytes(5)), letter);
    *valid = _mm256_or_si256(is_digit, is_letter);
    return _mm256_or_si256(_mm256_and_si256(is_digit, digit),
                           _mm256_and_si256(is_letter, _mm256_add_epi8(letter, bytes(10))));
}

// One block's escapes, found and decoded in the vector.
struct Block {
    __m256i decoded;         // each '%' replaced by its byte; other bytes as they were
    std::uint32_t percents;  // where the '%' are
    std::uint32_t scalar;    // escapes the vector does not decode: malformed, or a "%20"
                             // whose space text is not one byte
};

// Decodes block, given first and second, whose lane i holds the first and the second byte
// after the block's byte i.
QUELDORA_AVX2 inline Block decode_block(__m256i block, __m256i first, __m256i second,
                                        bool one_byte_space, __m256i space) {
    const __m256i is_percent = _mm256_cmpeq_epi8(block, bytes('%'));
    Block b;
    b.percents = static_cast<std::uint32_t>(_mm256_movemask_epi8(is_percent));
    __m256i high_valid, low_valid;
    const __m256i high = hex_digits(first, &high_valid);
    const __m256i low = hex_digits(second, &low_valid);
    b.scalar = b.percents & ~static_cast<std::uint32_t>(
                                _mm256_movemask_epi8(_mm256_and_si256(high_valid, low_valid)));
    // Both digits' bits fit in one byte, as each is at most 15.
    __m256i values = _mm256_or_si256(_mm256_slli_epi16(high, 4), low);
    const __m256i is_20 = _mm256_and_si256(_mm256_cmpeq_epi8(first, bytes('2')),
                                           _mm256_cmpeq_epi8(second, bytes('0')));
    if (one_byte_space) {
        values = _mm256_blendv_epi8(values, space, is_20);
    } else {
        b.scalar |= b.percents & static_cast<std::uint32_t>(_mm256_movemask_epi8(is_20));
    }
    b.decoded = _mm256_blendv_epi8(block, values, is_percent);
    return b;
}

// Stores the four eight-byte pieces of low and high at o, each where the one before ends
// (n0, n1 and n2 bytes on): 32 bytes at most, the bytes past each piece's end overwritten
// by the next piece or left as they come.
QUELDORA_AVX2 inline void store_pieces(char* o, __m128i low, __m128i high, unsigned n0, unsigned n1,
                                       unsigned n2) {
    // movq stores, which take any address (movhpd's intrinsic is for an aligned double).
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + n0), _mm_unpackhi_epi64(low, low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + n0 + n1), high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + n0 + n1 + n2), _mm_unpackhi_epi64(high, high));
}

// Writes the bytes of block that keep marks, in order, at o, and returns how many. Stores
// 32 bytes at o when room says there is space for them, else goes through a spill.
QUELDORA_AVX2 inline unsigned pack(__m256i block, std::uint32_t keep, char* o, bool room) {
    const unsigned m0 = keep & 0xFF, m1 = (keep >> 8) & 0xFF;
    const unsigned m2 = (keep >> 16) & 0xFF, m3 = keep >> 24;
    const __m128i eight = _mm_set1_epi8(8);
    const __m128i low_half = _mm_unpacklo_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.positions[m0])),
        _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.positions[m1])),
                     eight));
    const __m128i high_half = _mm_unpacklo_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.positions[m2])),
        _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.positions[m3])),
                     eight));
    // Each half: its first eight bytes' kept ones from byte 0 on, its last eight's from 8.
    const __m256i packed = _mm256_shuffle_epi8(block, _mm256_set_m128i(high_half, low_half));
    const __m128i low = _mm256_castsi256_si128(packed);
    const __m128i high = _mm256_extracti128_si256(packed, 1);
    const unsigned n0 = kPack.count[m0], n1 = kPack.count[m1], n2 = kPack.count[m2];
    const unsigned count = n0 + n1 + n2 + kPack.count[m3];
    if (room) {
        store_pieces(o, low, high, n0, n1, n2);
    } else {
        alignas(32) char spill[32] = {};
        store_pieces(spill, low, high, n0, n1, n2);
        for (unsigned i = 0; i < count; ++i) o[i] = spill[i];
    }
    return count;
}

// Decodes an input of 16 to 31 bytes as one block, built from its first sixteen bytes and
// its last sixteen: every load comes before any store, so it may be in place.
QUELDORA_AVX2 inline DecodeResult decode_short(Cursor from, const Job& job) {
    const char* p = from.p;
    char* o = from.o;
    const unsigned length = static_cast<unsigned>(job.end - p);
    // Lane j of the upper half is byte 16 + j, which the last sixteen bytes hold at
    // 32 - length + j; the shuffle's 0x80 lanes, past the end, read as NUL.
    alignas(32) static constexpr unsigned char kSlide[32] = {
        0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,
        11,   12,   13,   14,   15,   0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
        0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    const __m128i head = load16(p);
    const __m128i last = load16(job.end - 16);
    const __m128i upper =
        _mm_shuffle_epi8(last, load16(reinterpret_cast<const char*>(kSlide) + (32 - length)));
    const __m256i block = _mm256_set_m128i(upper, head);
    const std::uint32_t lanes = (1u << length) - 1;
    const bool room = job.out_end - o >= 32;
    const bool one_byte_space = job.space.size() == 1;
    const Block b = decode_block(block, moved_down<1>(block), moved_down<2>(block), one_byte_space,
                                 bytes(one_byte_space ? job.space[0] : '\0'));
    if (b.percents == 0) {
        // Plain text: the two halves it was read as, written back over each other.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + length - 16), last);
        return decoded(job, o + length);
    }
    // Lanes past the end read as NUL, which is no hex digit: an escape cut short there is
    // among the scalar ones.
    const std::uint32_t starts = b.percents;
    const std::uint32_t drop = (starts << 1) | (starts << 2);
    if (b.scalar == 0) {
        return decoded(job, o + pack(b.decoded, ~drop & lanes, o, room));
    }
    const unsigned stop = static_cast<unsigned>(__builtin_ctz(b.scalar));
    o += pack(b.decoded, ~drop & lanes & ((1u << stop) - 1), o, room);
    p += stop;
    DecodeResult failed{};
    if (!decode_escape(p, o, job, &failed)) return failed;
    return decode_portable(Cursor{p, o}, job);
}

// Decodes an input of 32 bytes or more block by block.
QUELDORA_AVX2 __attribute__((noinline)) DecodeResult decode_blocks(Cursor from, const Job& job) {
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    const bool one_byte_space = job.space.size() == 1;
    const __m256i space = bytes(one_byte_space ? job.space[0] : '\0');
    DecodeResult failed{};

    // Whole blocks, 32 input bytes each, and the two bytes after them read too: an escape
    // near the end of one has its digits in the next, whose first one or two bytes `carry`
    // then marks to drop. p moves by 32 whatever the block holds, so no block waits on the
    // one before.
    std::uint32_t carry = 0;
    while (end - p >= 34) {
        const __m256i block = load(p);
        if (carry == 0 && _mm256_movemask_epi8(_mm256_cmpeq_epi8(block, bytes('%'))) == 0) {
            store(o, block);
            p += 32;
            o += 32;
            // A plain run: stored as it is, four blocks at a time while they hold no '%' (a
            // tuning value: any number of blocks gives the same output).
            while (end - p >= 130) {
                const __m256i w = load(p), x = load(p + 32), y = load(p + 64), z = load(p + 96);
                const __m256i percent = bytes('%');
                const __m256i any = _mm256_or_si256(
                    _mm256_or_si256(_mm256_cmpeq_epi8(w, percent), _mm256_cmpeq_epi8(x, percent)),
                    _mm256_or_si256(_mm256_cmpeq_epi8(y, percent), _mm256_cmpeq_epi8(z, percent)));
                if (_mm256_movemask_epi8(any) != 0) break;
                store(o, w);
                store(o + 32, x);
                store(o + 64, y);
                store(o + 96, z);
                p += 128;
                o += 128;
            }
            continue;
        }
        const Block b = decode_block(block, load(p + 1), load(p + 2), one_byte_space, space);
        const std::uint32_t starts = b.percents & ~carry;
        const std::uint32_t scalar = b.scalar & ~carry;
        // Lanes 32 and 33 of the drop are the next block's first two.
        const std::uint64_t drop =
            (std::uint64_t{starts} << 1) | (std::uint64_t{starts} << 2) | carry;
        if (scalar != 0) {
            // Up to the escape the vector leaves alone, then that escape by itself.
            const unsigned stop = static_cast<unsigned>(__builtin_ctz(scalar));
            o += pack(b.decoded, ~static_cast<std::uint32_t>(drop) & ((1u << stop) - 1), o, true);
            p += stop;
            if (!decode_escape(p, o, job, &failed)) return failed;
            carry = 0;
            continue;
        }
        o += pack(b.decoded, ~static_cast<std::uint32_t>(drop), o, true);
        carry = static_cast<std::uint32_t>(drop >> 32) & 3;
        p += 32;
    }
    p += carry == 3 ? 2 : carry;  // the digits of the last whole block's last escape

    // The last 32 bytes or fewer, as one block that ends where the input does: the 32 bytes
    // before the end, lanes before p left out. The lanes after the end read as NUL, which
    // is no hex digit, so an escape cut short there goes to decode_escape.
    while (p != end) {
        const std::size_t left = static_cast<std::size_t>(end - p);
        if (left > 32) {
            // One byte more than a block: that byte (or the escape there) by itself.
            if (*p != '%') {
                *o++ = *p++;
                continue;
            }
            if (!decode_escape(p, o, job, &failed)) return failed;
            continue;
        }
        const char* const base = end - 32;
        const __m256i block = load(base);
        const unsigned skip = static_cast<unsigned>(p - base);  // lanes already decoded
        const std::uint32_t lanes = ~std::uint32_t{0} << skip;
        const Block b =
            decode_block(block, moved_down<1>(block), moved_down<2>(block), one_byte_space, space);
        const std::uint32_t starts = b.percents & lanes;
        const std::uint32_t scalar = b.scalar & lanes;
        const unsigned stop = scalar != 0 ? static_cast<unsigned>(__builtin_ctz(scalar)) : 32;
        const std::uint32_t before_stop = stop == 32 ? ~std::uint32_t{0} : (1u << stop) - 1;
        const std::uint32_t keep = ~((starts << 1) | (starts << 2)) & lanes & before_stop;
        o += pack(b.decoded, keep, o, job.out_end - o >= 32);
        p = base + stop;
        if (scalar != 0) {
            if (!decode_escape(p, o, job, &failed)) return failed;
        }
    }
    return decoded(job, o);
}

}  // namespace

// A short input, the usual file name, is decoded here, without the block loop's set-up.
QUELDORA_AVX2 DecodeResult decode_avx2(Cursor from, const Job& job) {
    const std::size_t length = static_cast<std::size_t>(job.end - from.p);
    // Below sixteen bytes a byte at a time: the vector would need bytes it may not read.
    if (length < 16) return decode_portable(from, job);
    if (length < 32) return decode_short(from, job);
    return decode_blocks(from, job);
}

}  // namespace detail
}  // namespace queldora
#endif
