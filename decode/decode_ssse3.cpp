// The SSSE3 decoding path: sixteen bytes at a time, escapes and all. Each block's escapes
// are decoded in the vector and the bytes left are packed together with pshufb.
#include "decode/decode_steps.h"

#if defined(QUELDORA_X86)
#include <tmmintrin.h>

namespace queldora {
namespace detail {
namespace {

// For each 8-bit mask: the positions of its set bits in order, and how many there are.
struct PackTable {
    unsigned char positions[256][8] = {};
    unsigned char count[256] = {};
    constexpr PackTable() {
        for (int mask = 0; mask < 256; ++mask) {
            int n = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if ((mask >> bit) & 1) positions[mask][n++] = static_cast<unsigned char>(bit);
            }
            count[mask] = static_cast<unsigned char>(n);
        }
    }
};

constexpr PackTable kPack;

#define QUELDORA_SSSE3 __attribute__((target("ssse3")))

QUELDORA_SSSE3 inline __m128i bytes(char c) { return _mm_set1_epi8(c); }

QUELDORA_SSSE3 inline __m128i load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

QUELDORA_SSSE3 inline void store(char* o, __m128i block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
}

// Copies the last `left` (under 18) input bytes to the 32-byte tail, zeros after them.
QUELDORA_SSSE3 inline void copy_tail(char* tail, const char* p, std::size_t left) {
    store(tail, _mm_setzero_si128());
    store(tail + 16, _mm_setzero_si128());
    std::size_t at = 0;
    if (left & 16) {
        store(tail, load(p));
        at = 16;
    }
    if (left & 8) {
        std::memcpy(tail + at, p + at, 8);
        at += 8;
    }
    if (left & 4) {
        std::memcpy(tail + at, p + at, 4);
        at += 4;
    }
    if (left & 2) {
        std::memcpy(tail + at, p + at, 2);
        at += 2;
    }
    if (left & 1) tail[at] = p[at];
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
    const __m128i low_positions = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.positions[low]));
    const __m128i high_positions = _mm_add_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.positions[high])), bytes(8));
    const __m128i packed =
        _mm_shuffle_epi8(block, _mm_unpacklo_epi64(low_positions, high_positions));
    const unsigned low_count = kPack.count[low];
    const unsigned count = low_count + kPack.count[high];
    alignas(16) char spill[16];
    char* const to = room ? o : spill;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + low_count), _mm_srli_si128(packed, 8));
    if (!room) {
        for (unsigned i = 0; i < count; ++i) o[i] = spill[i];
    }
    return count;
}

}  // namespace

QUELDORA_SSSE3 DecodeResult decode_ssse3(Cursor from, const Job& job) {
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    const bool one_byte_space = job.space.size() == 1;
    const __m128i space = bytes(one_byte_space ? job.space[0] : '\0');
    const __m128i percent = bytes('%');
    // The last bytes of the input are copied here, so that the block and the two after it
    // can be read whole.
    alignas(16) char tail[32];

    while (p != end) {
        const std::size_t left = static_cast<std::size_t>(end - p);
        const char* text = p;
        if (left < 18) {
            copy_tail(tail, p, left);
            text = tail;
        }
        const unsigned length = left < 16 ? static_cast<unsigned>(left) : 16;
        const bool room = job.out_end - o >= 16;

        const __m128i block = load(text);
        const __m128i is_percent = _mm_cmpeq_epi8(block, percent);
        const unsigned percents = static_cast<unsigned>(_mm_movemask_epi8(is_percent));
        if (percents == 0) {
            if (left < 16) {
                o += pack(block, (1u << length) - 1, o, room);
                p += length;
                continue;
            }
            // A plain run: stored as it is, four blocks at a time while they hold no '%'.
            store(o, block);
            p += 16;
            o += 16;
            while (end - p >= 64) {
                const __m128i a = load(p), b = load(p + 16), c = load(p + 32), d = load(p + 48);
                const __m128i any = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(a, percent), _mm_cmpeq_epi8(b, percent)),
                    _mm_or_si128(_mm_cmpeq_epi8(c, percent), _mm_cmpeq_epi8(d, percent)));
                if (_mm_movemask_epi8(any) != 0) break;
                store(o, a);
                store(o + 16, b);
                store(o + 32, c);
                store(o + 48, d);
                p += 64;
                o += 64;
            }
            continue;
        }

        // An escape is decoded here when both its digits lie in the block and the input.
        const unsigned whole_before = left >= 16 ? 14 : (left >= 2 ? static_cast<unsigned>(left) - 2 : 0);
        const unsigned partial = percents & ~((1u << whole_before) - 1);
        unsigned stop = partial != 0 ? static_cast<unsigned>(__builtin_ctz(partial)) : length;

        // Lane i of these holds the first and the second byte after position i.
        const __m128i first = load(text + 1);
        const __m128i second = load(text + 2);
        __m128i high_valid, low_valid;
        const __m128i high = hex_digits(first, &high_valid);
        const __m128i low = hex_digits(second, &low_valid);
        const __m128i is_20 = _mm_and_si128(_mm_cmpeq_epi8(first, bytes('2')),
                                            _mm_cmpeq_epi8(second, bytes('0')));
        // Escapes left to decode_escape: malformed ones, and "%20" unless its space text is
        // one byte.
        unsigned scalar =
            percents & ~static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(high_valid, low_valid)));
        if (!one_byte_space) scalar |= percents & static_cast<unsigned>(_mm_movemask_epi8(is_20));
        scalar &= (1u << stop) - 1;
        if (scalar != 0) stop = static_cast<unsigned>(__builtin_ctz(scalar));

        // Each '%' becomes its byte (the two digits' bits fit, as each is at most 15); its
        // digits are dropped.
        __m128i values = _mm_or_si128(_mm_slli_epi16(high, 4), low);
        if (one_byte_space) {
            values = _mm_or_si128(_mm_and_si128(is_20, space), _mm_andnot_si128(is_20, values));
        }
        const __m128i decoded =
            _mm_or_si128(_mm_and_si128(is_percent, values), _mm_andnot_si128(is_percent, block));
        const unsigned in_stop = (1u << stop) - 1;
        const unsigned starts = percents & in_stop;
        const unsigned keep = ~((starts << 1) | (starts << 2)) & in_stop;
        o += pack(decoded, keep, o, room);
        p += stop;

        if (scalar != 0 || stop == 0) {
            // At p: an escape the vector leaves alone, or the input's last, short one.
            Cursor at{p, o};
            DecodeResult failed{};
            if (!decode_escape(&at, job, &failed)) return failed;
            p = at.p;
            o = at.o;
        }
    }
    return decoded(job, o);
}

}  // namespace detail
}  // namespace queldora
#endif
