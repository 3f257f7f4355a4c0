// The AVX-512 decoding path (VL, BW and VBMI2, on 32-byte vectors), over the block loop: its
// tests answer in mask registers, masked loads read the input's last bytes without reading
// past it, and vpcompressb packs the bytes left, which a masked store writes exactly.
#include "decode/decode_kernels.h"

#if defined(QUELDORA_AVX512_EMULATION)
// A build for tests, over an emulation of the instructions that runs on any x86-64, which
// the test's build has put in place before this file.
#define QUELDORA_BLOCK_TARGET
#else
#include <immintrin.h>
#define QUELDORA_BLOCK_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2,popcnt")))
#endif
#include "decode/block_loop.h"

namespace queldora {
namespace detail {
namespace {

// 32 bytes, with tests that answer in a mask register, for the block loop.
struct Vec32Masked : BlockLanes<32> {
    typedef __m256i Bytes;
    typedef __mmask32 Lanes;
    static constexpr bool kMaskedLoads = true;

    QUELDORA_BYTE_OPERATIONS(_mm256_, si256)
    QUELDORA_BLOCK_TARGET static Lanes eq(Bytes a, Bytes b) { return _mm256_cmpeq_epi8_mask(a, b); }
    QUELDORA_BLOCK_TARGET static Lanes at_most(Bytes a, Bytes b) {
        return _mm256_cmple_epu8_mask(a, b);
    }
    QUELDORA_BLOCK_TARGET static Lanes either(Lanes a, Lanes b) { return a | b; }
    QUELDORA_BLOCK_TARGET static Lanes both(Lanes a, Lanes b) { return a & b; }
    QUELDORA_BLOCK_TARGET static Mask mask(Lanes l) { return l; }
    QUELDORA_BLOCK_TARGET static Bytes blend(Bytes a, Bytes b, Lanes m) {
        return _mm256_mask_mov_epi8(a, m, b);
    }
    QUELDORA_BLOCK_TARGET static Bytes pick(Lanes a, Bytes x, Lanes b, Bytes y) {
        return _mm256_mask_mov_epi8(_mm256_maskz_mov_epi8(a, x), b, y);
    }

    QUELDORA_BLOCK_TARGET static Mask first_lanes(unsigned n) { return _bzhi_u32(~0u, n); }
    QUELDORA_BLOCK_TARGET static Bytes load_masked(const char* p, Mask lanes) {
        return _mm256_maskz_loadu_epi8(lanes, p);
    }
    QUELDORA_BLOCK_TARGET static void store_masked(char* o, Bytes v, Mask lanes) {
        _mm256_mask_storeu_epi8(o, lanes, v);
    }

    // The kept lanes side by side (vpcompressb), and exactly those bytes stored.
    QUELDORA_BLOCK_TARGET static unsigned pack(Bytes block, Mask keep, char* o, bool /*room*/) {
        const unsigned count = static_cast<unsigned>(_mm_popcnt_u32(keep));
        store_masked(o, _mm256_maskz_compress_epi8(keep, block), first_lanes(count));
        return count;
    }
};

// An input longer than a block, out of line so that a short one does without its set-up.
QUELDORA_BLOCK_TARGET __attribute__((noinline)) DecodeResult decode_longer(Cursor from,
                                                                           const Job& job) {
    return decode_blocks<Vec32Masked>(from, job);
}

// A short input's escape that the vector left alone, and the rest after it: out of line, as
// few inputs have one.
QUELDORA_BLOCK_TARGET __attribute__((noinline)) DecodeResult decode_rest_of_short(
    Cursor at, const Job& job, const VectorSpace<Vec32Masked>& space) {
    DecodeResult failed{};
    if (!decode_escape(at.p, at.o, job, &failed)) return failed;
    return decode_last_masked<Vec32Masked>(at, job, space);
}

// An input of up to a block, the usual file name, is one block read by masked loads, as the
// last bytes of a longer one are; a longer one goes to the block loop.
constexpr std::ptrdiff_t kBlocksFrom = Vec32Masked::kWidth + 1;

}  // namespace

QUELDORA_BLOCK_TARGET DecodeResult decode_avx512(Cursor from, const Job& job) {
    if (job.end - from.p >= kBlocksFrom) return decode_longer(from, job);
    const VectorSpace<Vec32Masked> space(job.space);
    const char* p = from.p;
    char* o = from.o;
    if (p == job.end || decode_masked_block<Vec32Masked>(p, o, job.end, space)) {
        return decoded(job, o);
    }
    return decode_rest_of_short(Cursor{p, o}, job, space);
}

}  // namespace detail
}  // namespace queldora
