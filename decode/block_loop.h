// The block loop of the kernels that decode sixteen or 32 bytes at a time, escapes and all:
// written once over a vector type of each width, and built by each of those kernels' files for
// its own target, which it names in QUELDORA_BLOCK_TARGET before it includes this.
//
// The vector type V gives: Bytes, the vector; Mask, a lane mask of kWidth bits, and Wide, one
// of kWidth + 2 bits; kAll, every lane; QUELDORA_LANE_OPERATIONS' splat, load, store, eq,
// min (unsigned), sub, add, or_, and_, shift_left_4 (of each 16-bit lane) and mask (each
// lane's top bit); and its own blend (lanes of b where m is set, else of a), moved_down<N>
// (lane i holds lane i + N, NUL coming in at the top) and pack (writes the lanes `keep`
// marks, in order, at o: a whole vector's store when `room` says it fits, else through a
// spill; returns how many).
#pragma once

#include <cstddef>

#include "decode/decode_steps.h"

#if !defined(QUELDORA_BLOCK_TARGET)
#error "a kernel's file names its target in QUELDORA_BLOCK_TARGET before it includes this"
#endif

// The operations of V that are the same intrinsic at each width: their names begin with
// PREFIX (_mm_, _mm256_), and those of the whole vector end in WHOLE (si128, si256).
#define QUELDORA_LANE_OPERATIONS(PREFIX, WHOLE)                                                   \
    QUELDORA_BLOCK_TARGET static Bytes splat(char c) { return PREFIX##set1_epi8(c); }             \
    QUELDORA_BLOCK_TARGET static Bytes load(const char* p) {                                      \
        return PREFIX##loadu_##WHOLE(reinterpret_cast<const Bytes*>(p));                          \
    }                                                                                             \
    QUELDORA_BLOCK_TARGET static void store(char* o, Bytes v) {                                   \
        PREFIX##storeu_##WHOLE(reinterpret_cast<Bytes*>(o), v);                                   \
    }                                                                                             \
    QUELDORA_BLOCK_TARGET static Bytes eq(Bytes a, Bytes b) { return PREFIX##cmpeq_epi8(a, b); }  \
    QUELDORA_BLOCK_TARGET static Bytes min(Bytes a, Bytes b) { return PREFIX##min_epu8(a, b); }   \
    QUELDORA_BLOCK_TARGET static Bytes sub(Bytes a, Bytes b) { return PREFIX##sub_epi8(a, b); }   \
    QUELDORA_BLOCK_TARGET static Bytes add(Bytes a, Bytes b) { return PREFIX##add_epi8(a, b); }   \
    QUELDORA_BLOCK_TARGET static Bytes or_(Bytes a, Bytes b) { return PREFIX##or_##WHOLE(a, b); } \
    QUELDORA_BLOCK_TARGET static Bytes and_(Bytes a, Bytes b) {                                   \
        return PREFIX##and_##WHOLE(a, b);                                                         \
    }                                                                                             \
    QUELDORA_BLOCK_TARGET static Bytes shift_left_4(Bytes v) { return PREFIX##slli_epi16(v, 4); } \
    QUELDORA_BLOCK_TARGET static Mask mask(Bytes v) {                                             \
        return static_cast<Mask>(PREFIX##movemask_epi8(v));                                       \
    }

namespace queldora {
namespace detail {

// One block's escapes, found and decoded in the vector.
template <class V>
struct Block {
    typename V::Bytes decoded;  // each '%' replaced by its byte; other bytes as they were
    typename V::Mask percents;  // where the '%' are
    typename V::Mask scalar;    // escapes the vector does not decode: malformed, or a "%20"
                                // whose space text is not one byte
};

// Each byte's value as a hex digit (0 to 15), or 0 where it is none; *valid marks digits.
template <class V>
QUELDORA_BLOCK_TARGET inline typename V::Bytes hex_digits(typename V::Bytes text,
                                                          typename V::Bytes* valid) {
    const typename V::Bytes digit = V::sub(text, V::splat('0'));
    const typename V::Bytes is_digit = V::eq(V::min(digit, V::splat(9)), digit);
    const typename V::Bytes letter = V::sub(V::or_(text, V::splat(0x20)), V::splat('a'));
    const typename V::Bytes is_letter = V::eq(V::min(letter, V::splat(5)), letter);
    *valid = V::or_(is_digit, is_letter);
    return V::or_(V::and_(is_digit, digit), V::and_(is_letter, V::add(letter, V::splat(10))));
}

// Decodes block, given first and second, whose lane i holds the first and the second byte
// after the block's byte i.
template <class V>
QUELDORA_BLOCK_TARGET inline Block<V> decode_block(typename V::Bytes block, typename V::Bytes first,
                                                   typename V::Bytes second, bool one_byte_space,
                                                   typename V::Bytes space) {
    typedef typename V::Bytes Bytes;
    typedef typename V::Mask Mask;
    const Bytes is_percent = V::eq(block, V::splat('%'));
    Block<V> b;
    b.percents = V::mask(is_percent);
    Bytes high_valid, low_valid;
    const Bytes high = hex_digits<V>(first, &high_valid);
    const Bytes low = hex_digits<V>(second, &low_valid);
    b.scalar = b.percents & static_cast<Mask>(~V::mask(V::and_(high_valid, low_valid)));
    // Both digits' bits fit in one byte, as each is at most 15.
    Bytes values = V::or_(V::shift_left_4(high), low);
    const Bytes is_20 = V::and_(V::eq(first, V::splat('2')), V::eq(second, V::splat('0')));
    if (one_byte_space) {
        values = V::blend(values, space, is_20);
    } else {
        b.scalar |= b.percents & V::mask(is_20);
    }
    b.decoded = V::blend(block, values, is_percent);
    return b;
}

// Decodes the job's input from `from` on, which holds at least kWidth bytes, block by block.
template <class V>
QUELDORA_BLOCK_TARGET inline DecodeResult decode_blocks(Cursor from, const Job& job) {
    typedef typename V::Bytes Bytes;
    typedef typename V::Mask Mask;
    typedef typename V::Wide Wide;
    constexpr std::ptrdiff_t kWidth = V::kWidth;
    constexpr unsigned kLanes = V::kWidth;
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    const bool one_byte_space = job.space.size() == 1;
    const Bytes space = V::splat(one_byte_space ? job.space[0] : '\0');
    DecodeResult failed{};

    // Whole blocks, kWidth input bytes each, and the two bytes after them read too: an escape
    // near the end of one has its digits in the next, whose first one or two bytes `carry`
    // then marks to drop. p moves by a block whatever the block holds, so no block waits on
    // the one before.
    Mask carry = 0;
    while (end - p >= kWidth + 2) {
        const Bytes block = V::load(p);
        if (carry == 0 && V::mask(V::eq(block, V::splat('%'))) == 0) {
            V::store(o, block);
            p += kWidth;
            o += kWidth;
            // A plain run: stored as it is, four blocks at a time while they hold no '%' (a
            // tuning value: any number of blocks gives the same output).
            while (end - p >= 4 * kWidth + 2) {
                const Bytes w = V::load(p), x = V::load(p + kWidth);
                const Bytes y = V::load(p + 2 * kWidth), z = V::load(p + 3 * kWidth);
                const Bytes percent = V::splat('%');
                const Bytes any = V::or_(V::or_(V::eq(w, percent), V::eq(x, percent)),
                                         V::or_(V::eq(y, percent), V::eq(z, percent)));
                if (V::mask(any) != 0) break;
                V::store(o, w);
                V::store(o + kWidth, x);
                V::store(o + 2 * kWidth, y);
                V::store(o + 3 * kWidth, z);
                p += 4 * kWidth;
                o += 4 * kWidth;
            }
            continue;
        }
        const Block<V> b =
            decode_block<V>(block, V::load(p + 1), V::load(p + 2), one_byte_space, space);
        const Mask starts = b.percents & ~carry;
        const Mask scalar = b.scalar & ~carry;
        // Lanes kWidth and kWidth + 1 of the drop are the next block's first two.
        const Wide drop = (Wide{starts} << 1) | (Wide{starts} << 2) | carry;
        if (scalar != 0) {
            // Up to the escape the vector leaves alone, then that escape by itself.
            const unsigned stop = static_cast<unsigned>(__builtin_ctz(scalar));
            o += V::pack(b.decoded, static_cast<Mask>(~drop) & ((Mask{1} << stop) - 1), o, true);
            p += stop;
            if (!decode_escape(p, o, job, &failed)) return failed;
            carry = 0;
            continue;
        }
        o += V::pack(b.decoded, static_cast<Mask>(~drop) & V::kAll, o, true);
        carry = static_cast<Mask>(drop >> kLanes) & 3;
        p += kWidth;
    }
    p += carry == 3 ? 2 : carry;  // the digits of the last whole block's last escape

    // The last kWidth bytes or fewer, as one block that ends where the input does: the
    // kWidth bytes before the end, lanes before p left out. Lanes past the end read as NUL,
    // which is no hex digit, so an escape cut short there goes to decode_escape.
    while (p != end) {
        if (end - p > kWidth) {
            // One byte more than a block: that byte (or the escape there) by itself.
            if (*p != '%') {
                *o++ = *p++;
                continue;
            }
            if (!decode_escape(p, o, job, &failed)) return failed;
            continue;
        }
        const char* const base = end - kWidth;
        const Bytes block = V::load(base);
        const unsigned skip = static_cast<unsigned>(p - base);  // lanes already decoded
        const Mask lanes = V::kAll & static_cast<Mask>(~Mask{0} << skip);
        const Block<V> b = decode_block<V>(block, V::template moved_down<1>(block),
                                           V::template moved_down<2>(block), one_byte_space, space);
        const Mask starts = b.percents & lanes;
        const Mask scalar = b.scalar & lanes;
        const unsigned stop = scalar != 0 ? static_cast<unsigned>(__builtin_ctz(scalar)) : kLanes;
        const Mask before_stop = stop == kLanes ? V::kAll : (Mask{1} << stop) - 1;
        const Mask keep = static_cast<Mask>(~((starts << 1) | (starts << 2))) & lanes & before_stop;
        o += V::pack(b.decoded, keep, o, job.out_end - o >= kWidth);
        p = base + stop;
        if (scalar != 0) {
            if (!decode_escape(p, o, job, &failed)) return failed;
        }
    }
    return decoded(job, o);
}

}  // namespace detail
}  // namespace queldora
