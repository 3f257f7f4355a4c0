// The AVX2 decoding path: 32 bytes at a time, escapes and all. Each block's escapes are
// decoded in the vector and the bytes left are packed with vpshufb and a table, eight input
// bytes at a time; an input of 16 to 31 bytes, the usual file name, is one block.
#include <immintrin.h>

#include <cstdint>

#include "decode/decode_kernels.h"
#include "decode/pack_table.h"

#define QUELDORA_BLOCK_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#include "decode/block_loop.h"

namespace queldora {
namespace detail {
namespace {

// Stores the four eight-byte pieces of low and high at o, each where the one before ends
// (n0, n1 and n2 bytes on): 32 bytes at most, the bytes past each piece's end overwritten
// by the next piece or left as they come.
QUELDORA_BLOCK_TARGET inline void store_pieces(char* o, __m128i low, __m128i high, unsigned n0,
                                               unsigned n1, unsigned n2) {
    // movq stores, which take any address (movhpd's intrinsic is for an aligned double).
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + n0), _mm_unpackhi_epi64(low, low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + n0 + n1), high);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + n0 + n1 + n2), _mm_unpackhi_epi64(high, high));
}

QUELDORA_BLOCK_TARGET inline __m128i load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// 32 bytes, for the block loop.
struct Vec32 : BlockLanes<32> {
    typedef __m256i Bytes;
    typedef __m256i Lanes;
    static constexpr bool kMaskedLoads = false;

    QUELDORA_BYTE_OPERATIONS(_mm256_, si256)
    QUELDORA_VECTOR_LANES(_mm256_, si256)
    QUELDORA_BLOCK_TARGET static Bytes blend(Bytes a, Bytes b, Lanes m) {
        return _mm256_blendv_epi8(a, b, m);
    }
    // Across the two halves: the upper one's low bytes come down into the lower one's top.
    template <int N>
    QUELDORA_BLOCK_TARGET static Bytes moved_down(Bytes v) {
        return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, N);
    }

    // Each half of the shuffle packs its two eight-byte pieces by the table; the four pieces
    // are then stored one after the other.
    QUELDORA_BLOCK_TARGET static unsigned pack(Bytes block, Mask keep, char* o, bool room) {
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
};

// Decodes an input of 16 to 31 bytes, the whole of it, as one block built from its first
// sixteen bytes and its last sixteen: every load comes before any store, so it may be in place.
QUELDORA_BLOCK_TARGET inline DecodeResult decode_16_to_31(Cursor from, const Job& job) {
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
    const Block<Vec32> b =
        decode_block<Vec32>(block, Vec32::moved_down<1>(block), Vec32::moved_down<2>(block),
                            VectorSpace<Vec32>(job.space));
    if (b.percents == 0) {
        // Plain text: the two halves it was read as, written back over each other.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + length - 16), last);
        return decoded(job, o + length);
    }
    // Lanes past the end read as NUL, which is no hex digit: an escape cut short there is
    // among the scalar ones.
    unsigned stop = 0;
    o += Vec32::pack(b.decoded, kept_lanes<Vec32>(b, lanes, &stop), o, room);
    if (stop == Vec32::kWidth) return decoded(job, o);
    p += stop;
    DecodeResult failed{};
    if (!decode_escape(p, o, job, &failed)) return failed;
    return decode_portable(Cursor{p, o}, job);
}

// An input of 32 bytes or more, out of line so that a short one does without its set-up.
QUELDORA_BLOCK_TARGET __attribute__((noinline)) DecodeResult decode_32_on(Cursor from,
                                                                          const Job& job) {
    return decode_blocks<Vec32>(from, job);
}

// Below sixteen bytes, a byte at a time: the vectors would need bytes they may not read. From
// there to a block, one block of two halves; from a block on, the block loop.
constexpr std::ptrdiff_t kHalvesFrom = 16;
constexpr std::ptrdiff_t kBlocksFrom = Vec32::kWidth;

}  // namespace

QUELDORA_BLOCK_TARGET DecodeResult decode_avx2(Cursor from, const Job& job) {
    const std::ptrdiff_t length = job.end - from.p;
    if (length < kHalvesFrom) return decode_portable(from, job);
    if (length < kBlocksFrom) return decode_16_to_31(from, job);
    return decode_32_on(from, job);
}

}  // namespace detail
}  // namespace queldora
