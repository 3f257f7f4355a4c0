// The AVX-512 decoding path (VL, BW and VBMI2, on 32-byte vectors): masked loads read the
// input's last bytes without reading past it, escapes are decoded in the vector, and
// vpcompressb packs the bytes left, which a masked store writes exactly.
#include "decode/decode_steps.h"

#if defined(QUELDORA_X86)
#if defined(QUELDORA_AVX512_EMULATION)
// A build for tests, over an emulation of the instructions that runs on any x86-64, which
// the test's build has put in place before this file.
#define QUELDORA_AVX512
#else
#include <immintrin.h>
#define QUELDORA_AVX512 \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2,popcnt")))
#endif

namespace queldora {
namespace detail {
namespace {

QUELDORA_AVX512 inline __m256i bytes(char c) { return _mm256_set1_epi8(c); }

// The first n lanes, all 32 for n of 32 or more.
QUELDORA_AVX512 inline __mmask32 first_lanes(std::size_t n) {
    return n >= 32 ? ~__mmask32{0}
                   : static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<unsigned>(n)));
}

// Each byte's value as a hex digit (0 to 15), or 0 where it is none; *valid marks digits.
QUELDORA_AVX512 inline __m256i hex_digits(__m256i text, __mmask32* valid) {
    const __m256i digit = _mm256_sub_epi8(text, bytes('0'));
    const __mmask32 is_digit = _mm256_cmple_epu8_mask(digit, bytes(9));
    const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(text, bytes(0x20)), bytes('a'));
    const __mmask32 is_letter = _mm256_cmple_epu8_mask(letter, bytes(5));
    *valid = is_digit | is_letter;
    return _mm256_mask_add_epi8(_mm256_maskz_mov_epi8(is_digit, digit), is_letter, letter,
                                bytes(10));
}

// Decodes the whole of a short input, length bytes at p (at most 32: the usual file name),
// in one block: every load comes before the store, so it may be in place. Returns the
// bytes written at o, or -1, having written nothing, when an escape needs decode_escape
// (one malformed or cut short by the end, or a "%20" that a space text of other than one
// byte replaces).
QUELDORA_AVX512 inline int try_one_block(const char* p, std::size_t length, char* o,
                                         std::string_view space_text) {
    const __mmask32 lanes = first_lanes(length);
    const __m256i block = _mm256_maskz_loadu_epi8(lanes, p);
    const __m256i first = _mm256_maskz_loadu_epi8(lanes >> 1, p + 1);
    const __m256i second = _mm256_maskz_loadu_epi8(lanes >> 2, p + 2);
    const __mmask32 starts = _mm256_cmpeq_epi8_mask(block, bytes('%'));
    __mmask32 high_valid, low_valid;
    const __m256i high = hex_digits(first, &high_valid);
    const __m256i low = hex_digits(second, &low_valid);
    // Valid digits are never '%', so no escape starts inside another.
    if ((starts & ~(high_valid & low_valid)) != 0) return -1;
    __m256i values = _mm256_or_si256(_mm256_slli_epi16(high, 4), low);
    const __mmask32 is_20 = starts & _mm256_cmpeq_epi8_mask(first, bytes('2')) &
                            _mm256_cmpeq_epi8_mask(second, bytes('0'));
    if (is_20 != 0) {
        if (space_text.size() != 1) return -1;
        values = _mm256_mask_mov_epi8(values, is_20, bytes(space_text[0]));
    }
    const __m256i decoded = _mm256_mask_mov_epi8(block, starts, values);
    const __mmask32 keep = lanes & ~((starts << 1) | (starts << 2));
    const unsigned count = static_cast<unsigned>(_mm_popcnt_u32(keep));
    _mm256_mask_storeu_epi8(o, first_lanes(count), _mm256_maskz_compress_epi8(keep, decoded));
    return static_cast<int>(count);
}

// Decodes the input block by block: any input, from any cursor.
QUELDORA_AVX512 __attribute__((noinline)) DecodeResult decode_masked_blocks(Cursor from,
                                                                            const Job& job) {
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    // A blank needs nothing: "%20" spells it already. Another one-byte space text is put in
    // by the vector; a longer or empty one by decode_escape.
    const bool blank = job.space.size() == 1 && job.space[0] == ' ';
    const bool one_byte_space = job.space.size() == 1;
    const __m256i space = bytes(one_byte_space ? job.space[0] : '\0');
    DecodeResult failed{};

    // Blocks of 32 lanes. An escape whose digits run into the next block is decoded here,
    // and `carry` marks its digits there to drop, so p moves by whole blocks. Lanes past the
    // end of the input read as NUL, which is no hex digit: an escape cut short by the end
    // goes to decode_escape.
    __mmask32 carry = 0;
    while (p != end) {
        const std::size_t left = static_cast<std::size_t>(end - p);
        const std::size_t length = left < 32 ? left : 32;
        const __mmask32 lanes = first_lanes(length);
        const __m256i block = _mm256_maskz_loadu_epi8(lanes, p);
        const __mmask32 percents = _mm256_cmpeq_epi8_mask(block, bytes('%'));
        if ((percents | carry) == 0) {
            _mm256_mask_storeu_epi8(o, lanes, block);
            p += length;
            o += length;
            // A plain run: copied as it is, four blocks at a time while they hold no '%'
            // (a tuning value: any number of blocks gives the same output).
            while (end - p >= 128) {
                const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
                const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
                const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64));
                const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 96));
                const __m256i percent = bytes('%');
                if ((_mm256_cmpeq_epi8_mask(w, percent) | _mm256_cmpeq_epi8_mask(x, percent) |
                     _mm256_cmpeq_epi8_mask(y, percent) | _mm256_cmpeq_epi8_mask(z, percent)) !=
                    0) {
                    break;
                }
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), w);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32), x);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 64), y);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 96), z);
                p += 128;
                o += 128;
            }
            continue;
        }
        const __m256i first = _mm256_maskz_loadu_epi8(first_lanes(left - 1), p + 1);
        const __m256i second =
            _mm256_maskz_loadu_epi8(left >= 2 ? first_lanes(left - 2) : 0, p + 2);
        __mmask32 high_valid, low_valid;
        const __m256i high = hex_digits(first, &high_valid);
        const __m256i low = hex_digits(second, &low_valid);
        // Both digits' bits fit in one byte, as each is at most 15.
        __m256i values = _mm256_or_si256(_mm256_slli_epi16(high, 4), low);
        const __mmask32 starts = percents & ~carry;
        __mmask32 scalar = starts & ~(high_valid & low_valid);
        if (!blank) {
            const __mmask32 is_20 = _mm256_cmpeq_epi8_mask(first, bytes('2')) &
                                    _mm256_cmpeq_epi8_mask(second, bytes('0'));
            if (one_byte_space) {
                values = _mm256_mask_mov_epi8(values, is_20, space);
            } else {
                scalar |= starts & is_20;
            }
        }
        const __m256i decoded = _mm256_mask_mov_epi8(block, starts, values);
        __mmask32 keep = lanes & ~((starts << 1) | (starts << 2) | carry);
        std::size_t consumed = length;
        if (scalar != 0) {
            // Up to the escape the vector leaves alone, which decode_escape then takes.
            consumed = _tzcnt_u32(scalar);
            keep &= first_lanes(consumed);
            carry = 0;
        } else {
            // The digits in the next block of an escape in this block's last two lanes.
            carry = static_cast<__mmask32>((starts >> 31) * 3 | ((starts >> 30) & 1));
        }
        const unsigned count = static_cast<unsigned>(_mm_popcnt_u32(keep));
        _mm256_mask_storeu_epi8(o, first_lanes(count), _mm256_maskz_compress_epi8(keep, decoded));
        p += consumed;
        o += count;
        if (scalar != 0) {
            if (!decode_escape(p, o, job, &failed)) return failed;
        }
    }
    return decoded(job, o);
}

}  // namespace

// A short input, the usual file name, has a way of its own, kept apart so that it does
// without the set-up of the block loop.
QUELDORA_AVX512 DecodeResult decode_avx512(Cursor from, const Job& job) {
    const std::size_t length = static_cast<std::size_t>(job.end - from.p);
    if (length != 0 && length <= 32) {
        const int count = try_one_block(from.p, length, from.o, job.space);
        if (count >= 0) return decoded(job, from.o + count);
    }
    return decode_masked_blocks(from, job);
}

}  // namespace detail
}  // namespace queldora
#endif
