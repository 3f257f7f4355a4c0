// The block loop of the vector kernels, which decode sixteen or 32 bytes at a time, escapes and
// all: written once over a vector type of each target, and built by each of those kernels' files
// for its own target, which it names in QUELDORA_BLOCK_TARGET before it includes this.
//
// The vector type V gives: Bytes, the vector; Lanes, a test's answer for each lane (a vector of
// all-ones lanes, or a mask register); BlockLanes' Mask, Wide, kWidth and kAll for its width;
// and these operations:
// - on Bytes, QUELDORA_BYTE_OPERATIONS' splat, load, store, sub, add, or_ and shift_left_4 (of
//   each 16-bit lane);
// - eq and at_most (unsigned), which give Lanes; either and both, of two Lanes; mask, the Mask
//   of Lanes; blend(a, b, m), the lanes of b where m is set, else of a; pick(a, x, b, y), x
//   where a is set, y where b is (never both), else 0;
// - pack(block, keep, o, room), which writes the lanes `keep` marks, in order, at o (a whole
//   vector's store when `room` says it fits, else no byte past them) and returns how many;
// - kMaskedLoads: true for a vector type with first_lanes(n), the Mask of the first n lanes
//   (every lane for n of kWidth or more, up to 255), load_masked(p, lanes), the lanes of p that
//   `lanes` marks and NUL in the rest, reading nothing else, and store_masked(o, v, lanes),
//   which writes only those lanes; false for one with moved_down<N> (lane i holds lane i + N,
//   NUL coming in at the top).
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/decode_steps.h"

#if !defined(QUELDORA_BLOCK_TARGET)
#error "a kernel's file names its target in QUELDORA_BLOCK_TARGET before it includes this"
#endif

// The operations on Bytes that are the same intrinsic at each width: their names begin with
// PREFIX (_mm_, _mm256_), and those of the whole vector end in WHOLE (si128, si256).
#define QUELDORA_BYTE_OPERATIONS(PREFIX, WHOLE)                                                   \
    QUELDORA_BLOCK_TARGET static Bytes splat(char c) { return PREFIX##set1_epi8(c); }             \
    QUELDORA_BLOCK_TARGET static Bytes load(const char* p) {                                      \
        return PREFIX##loadu_##WHOLE(reinterpret_cast<const Bytes*>(p));                          \
    }                                                                                             \
    QUELDORA_BLOCK_TARGET static void store(char* o, Bytes v) {                                   \
        PREFIX##storeu_##WHOLE(reinterpret_cast<Bytes*>(o), v);                                   \
    }                                                                                             \
    QUELDORA_BLOCK_TARGET static Bytes sub(Bytes a, Bytes b) { return PREFIX##sub_epi8(a, b); }   \
    QUELDORA_BLOCK_TARGET static Bytes add(Bytes a, Bytes b) { return PREFIX##add_epi8(a, b); }   \
    QUELDORA_BLOCK_TARGET static Bytes or_(Bytes a, Bytes b) { return PREFIX##or_##WHOLE(a, b); } \
    QUELDORA_BLOCK_TARGET static Bytes shift_left_4(Bytes v) { return PREFIX##slli_epi16(v, 4); }

// The tests of a vector type whose Lanes are vectors too, each lane all ones or all zeros.
#define QUELDORA_VECTOR_LANES(PREFIX, WHOLE)                                                     \
    QUELDORA_BLOCK_TARGET static Lanes eq(Bytes a, Bytes b) { return PREFIX##cmpeq_epi8(a, b); } \
    QUELDORA_BLOCK_TARGET static Lanes at_most(Bytes a, Bytes b) {                               \
        return PREFIX##cmpeq_epi8(PREFIX##min_epu8(a, b), a);                                    \
    }                                                                                            \
    QUELDORA_BLOCK_TARGET static Lanes either(Lanes a, Lanes b) {                                \
        return PREFIX##or_##WHOLE(a, b);                                                         \
    }                                                                                            \
    QUELDORA_BLOCK_TARGET static Lanes both(Lanes a, Lanes b) {                                  \
        return PREFIX##and_##WHOLE(a, b);                                                        \
    }                                                                                            \
    QUELDORA_BLOCK_TARGET static Mask mask(Lanes l) {                                            \
        return static_cast<Mask>(PREFIX##movemask_epi8(l));                                      \
    }                                                                                            \
    QUELDORA_BLOCK_TARGET static Bytes pick(Lanes a, Bytes x, Lanes b, Bytes y) {                \
        return PREFIX##or_##WHOLE(PREFIX##and_##WHOLE(a, x), PREFIX##and_##WHOLE(b, y));         \
    }

namespace queldora {
namespace detail {

// A block's lanes, for a vector type of kWidth lanes to take on: Mask, a lane mask of kWidth
// bits; Wide, one of kWidth + 2, for an escape's digits that run into the next block; kAll,
// every lane.
template <unsigned W>
struct BlockLanes;

template <>
struct BlockLanes<16> {
    typedef unsigned Mask;
    typedef unsigned Wide;
    static constexpr unsigned kWidth = 16;
    static constexpr Mask kAll = 0xFFFF;
};

template <>
struct BlockLanes<32> {
    typedef std::uint32_t Mask;
    typedef std::uint64_t Wide;
    static constexpr unsigned kWidth = 32;
    static constexpr Mask kAll = ~Mask{0};
};

// What "%20" becomes in the vector: a blank needs nothing, as "%20" spells it already; another
// one-byte space text is put in its place; a longer or empty one is left to decode_escape.
template <class V>
struct VectorSpace {
    enum class Way { blank, one_byte, by_escape };
    Way way;
    typename V::Bytes byte;  // the one-byte space text in every lane

    QUELDORA_BLOCK_TARGET explicit VectorSpace(std::string_view space)
        : way(space.size() != 1 ? Way::by_escape
              : space[0] == ' ' ? Way::blank
                                : Way::one_byte),
          byte(V::splat(space.size() == 1 ? space[0] : '\0')) {}
};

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
                                                          typename V::Lanes* valid) {
    const typename V::Bytes digit = V::sub(text, V::splat('0'));
    const typename V::Lanes is_digit = V::at_most(digit, V::splat(9));
    const typename V::Bytes letter = V::sub(V::or_(text, V::splat(0x20)), V::splat('a'));
    const typename V::Lanes is_letter = V::at_most(letter, V::splat(5));
    *valid = V::either(is_digit, is_letter);
    return V::pick(is_digit, digit, is_letter, V::add(letter, V::splat(10)));
}

// Decodes block, given first and second, whose lane i holds the first and the second byte
// after the block's byte i.
template <class V>
QUELDORA_BLOCK_TARGET inline Block<V> decode_block(typename V::Bytes block, typename V::Bytes first,
                                                   typename V::Bytes second,
                                                   const VectorSpace<V>& space) {
    typedef typename V::Bytes Bytes;
    typedef typename V::Lanes Lanes;
    typedef typename V::Mask Mask;
    const Lanes is_percent = V::eq(block, V::splat('%'));
    Block<V> b;
    b.percents = V::mask(is_percent);
    Lanes high_valid, low_valid;
    const Bytes high = hex_digits<V>(first, &high_valid);
    const Bytes low = hex_digits<V>(second, &low_valid);
    b.scalar = b.percents & static_cast<Mask>(~V::mask(V::both(high_valid, low_valid)));
    // Both digits' bits fit in one byte, as each is at most 15.
    Bytes values = V::or_(V::shift_left_4(high), low);
    if (space.way != VectorSpace<V>::Way::blank) {
        const Lanes is_20 = V::both(V::eq(first, V::splat('2')), V::eq(second, V::splat('0')));
        if (space.way == VectorSpace<V>::Way::one_byte) {
            values = V::blend(values, space.byte, is_20);
        } else {
            b.scalar |= b.percents & V::mask(is_20);
        }
    }
    b.decoded = V::blend(block, values, is_percent);
    return b;
}

// The lanes of a block's decoding to keep: those of `lanes` that are no escape's digits, up
// to the first escape the vector left alone. *stop is that escape's lane, or kWidth if none.
template <class V>
QUELDORA_BLOCK_TARGET inline typename V::Mask kept_lanes(const Block<V>& b, typename V::Mask lanes,
                                                         unsigned* stop) {
    typedef typename V::Mask Mask;
    const Mask starts = b.percents & lanes;
    const Mask scalar = b.scalar & lanes;
    *stop = scalar != 0 ? static_cast<unsigned>(__builtin_ctz(scalar)) : V::kWidth;
    const Mask before_stop = *stop == V::kWidth ? V::kAll : (Mask{1} << *stop) - 1;
    return static_cast<Mask>(~((starts << 1) | (starts << 2))) & lanes & before_stop;
}

// Decodes the bytes from p to end, at most kWidth of them, as one block read by masked loads,
// up to the first escape the vector leaves alone, and moves p and o past them. Returns whether
// it reached the end; if not, p is at that escape. Lanes past the end read as NUL, which is no
// hex digit: an escape cut short by the end is one the vector leaves alone.
template <class V>
QUELDORA_BLOCK_TARGET __attribute__((always_inline)) inline bool decode_masked_block(
    const char*& p, char*& o, const char* end, const VectorSpace<V>& space) {
    typedef typename V::Bytes Bytes;
    typedef typename V::Mask Mask;
    const Mask lanes = V::first_lanes(static_cast<unsigned>(end - p));
    const Bytes block = V::load_masked(p, lanes);
    if (V::mask(V::eq(block, V::splat('%'))) == 0) {
        V::store_masked(o, block, lanes);
        o += end - p;
        p = end;
        return true;
    }
    const Block<V> b = decode_block<V>(block, V::load_masked(p + 1, lanes >> 1),
                                       V::load_masked(p + 2, lanes >> 2), space);
    unsigned stop = 0;
    o += V::pack(b.decoded, kept_lanes<V>(b, lanes, &stop), o, false);
    if (stop == V::kWidth) {
        p = end;
        return true;
    }
    p += stop;
    return false;
}

// Decodes the job's last bytes from `from`, at most kWidth + 1 of them, in blocks read by
// masked loads.
template <class V>
QUELDORA_BLOCK_TARGET inline DecodeResult decode_last_masked(Cursor from, const Job& job,
                                                             const VectorSpace<V>& space) {
    const char* p = from.p;
    char* o = from.o;
    DecodeResult failed{};
    // A byte more than a block by itself, so that no escape's digits run past the block.
    if (job.end - p > static_cast<std::ptrdiff_t>(V::kWidth) &&
        !decode_bytes_until(p, o, job.end - V::kWidth, job, &failed)) {
        return failed;
    }
    while (p != job.end && !decode_masked_block<V>(p, o, job.end, space)) {
        if (!decode_escape(p, o, job, &failed)) return failed;
    }
    return decoded(job, o);
}

// Decodes the job's last bytes from `from`, at most kWidth + 1 of them, of an input of kWidth
// bytes or more: the bytes before the last kWidth one by one, then those as one block that ends
// where the input does, lanes before p left out.
template <class V>
QUELDORA_BLOCK_TARGET inline DecodeResult decode_last_block(Cursor from, const Job& job,
                                                            const VectorSpace<V>& space) {
    typedef typename V::Bytes Bytes;
    typedef typename V::Mask Mask;
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    const char* const base = end - V::kWidth;
    DecodeResult failed{};
    if (!decode_bytes_until(p, o, base, job, &failed)) return failed;
    // Lanes past the end read as NUL, which is no hex digit: an escape cut short there goes
    // to decode_escape.
    while (p != end) {
        const Bytes block = V::load(base);
        const unsigned skip = static_cast<unsigned>(p - base);  // lanes already decoded
        const Block<V> b = decode_block<V>(block, V::template moved_down<1>(block),
                                           V::template moved_down<2>(block), space);
        unsigned stop = 0;
        const Mask keep = kept_lanes<V>(b, V::kAll & static_cast<Mask>(~Mask{0} << skip), &stop);
        o += V::pack(b.decoded, keep, o, job.out_end - o >= static_cast<std::ptrdiff_t>(V::kWidth));
        p = base + stop;
        if (stop != V::kWidth && !decode_escape(p, o, job, &failed)) return failed;
    }
    return decoded(job, o);
}

// Decodes the job's input from `from` on, which holds at least kWidth bytes unless V has
// masked loads, block by block.
template <class V>
QUELDORA_BLOCK_TARGET inline DecodeResult decode_blocks(Cursor from, const Job& job) {
    typedef typename V::Bytes Bytes;
    typedef typename V::Mask Mask;
    typedef typename V::Wide Wide;
    constexpr std::ptrdiff_t kWidth = V::kWidth;
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    const VectorSpace<V> space(job.space);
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
                const typename V::Lanes any =
                    V::either(V::either(V::eq(w, percent), V::eq(x, percent)),
                              V::either(V::eq(y, percent), V::eq(z, percent)));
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
        const Block<V> b = decode_block<V>(block, V::load(p + 1), V::load(p + 2), space);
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
        carry = static_cast<Mask>(drop >> kWidth) & 3;
        p += kWidth;
    }
    p += carry == 3 ? 2 : carry;  // the digits of the last whole block's last escape

    if constexpr (V::kMaskedLoads) {
        return decode_last_masked<V>(Cursor{p, o}, job, space);
    } else {
        return decode_last_block<V>(Cursor{p, o}, job, space);
    }
}

}  // namespace detail
}  // namespace queldora
