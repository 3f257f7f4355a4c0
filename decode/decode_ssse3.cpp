// The SSSE3 decoding path: sixteen bytes at a time, escapes and all. Each block's escapes
// are decoded in the vector and the bytes left are packed together with pshufb.
#include <tmmintrin.h>

#include "decode/decode_kernels.h"
#include "decode/pack_table.h"

#define QUELDORA_BLOCK_TARGET __attribute__((target("ssse3")))
#include "decode/block_loop.h"

namespace queldora {
namespace detail {
namespace {

// Sixteen bytes, for the block loop.
struct Vec16 : BlockLanes<16> {
    typedef __m128i Bytes;
    typedef __m128i Lanes;
    static constexpr bool kMaskedLoads = false;

    QUELDORA_BYTE_OPERATIONS(_mm_, si128)
    QUELDORA_VECTOR_LANES(_mm_, si128)
    QUELDORA_BLOCK_TARGET static Bytes blend(Bytes a, Bytes b, Lanes m) {
        return _mm_or_si128(_mm_and_si128(m, b), _mm_andnot_si128(m, a));
    }
    template <int N>
    QUELDORA_BLOCK_TARGET static Bytes moved_down(Bytes v) {
        return _mm_srli_si128(v, N);
    }

    // Two eight-byte halves, each packed by the table and stored where the one before ends.
    QUELDORA_BLOCK_TARGET static unsigned pack(Bytes block, Mask keep, char* o, bool room) {
        const unsigned low = keep & 0xFF;
        const unsigned high = (keep >> 8) & 0xFF;
        const __m128i low_positions =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.positions[low]));
        const __m128i high_positions = _mm_add_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.positions[high])), splat(8));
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
            _mm_storel_epi64(reinterpret_cast<__m128i*>(spill + low_count),
                             _mm_srli_si128(packed, 8));
            for (unsigned i = 0; i < count; ++i) o[i] = spill[i];
        }
        return count;
    }
};

// An input shorter than a block is decoded a byte at a time: the vector needs a block's bytes
// it may read.
constexpr std::ptrdiff_t kBlocksFrom = Vec16::kWidth;

}  // namespace

QUELDORA_BLOCK_TARGET DecodeResult decode_ssse3(Cursor from, const Job& job) {
    if (job.end - from.p < kBlocksFrom) return decode_portable(from, job);
    return decode_blocks<Vec16>(from, job);
}

}  // namespace detail
}  // namespace queldora
