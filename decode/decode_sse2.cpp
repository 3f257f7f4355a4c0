// The SSE2 decoding path: plain runs sixteen bytes at a time, each escape by table look-ups.
#include <emmintrin.h>

#include "decode/decode_kernels.h"
#include "decode/decode_steps.h"

namespace queldora {
namespace detail {
namespace {

// An input shorter than this, the usual file name, costs less a byte at a time than in
// blocks, most of which would hold an escape. A tuning value: any gives the same output.
constexpr std::ptrdiff_t kBlocksFrom = 32;

}  // namespace

__attribute__((target("sse2"))) DecodeResult decode_sse2(Cursor from, const Job& job) {
    const __m128i percent = _mm_set1_epi8('%');
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    if (end - p < kBlocksFrom) return decode_bytes(from, job);
    DecodeResult failed{};
    // Each block is stored whole, then the output advances only past the bytes before its
    // first '%'; the store stays inside, as sixteen input bytes are left.
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
        const unsigned percents =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, percent)));
        if (percents == 0) {
            p += 16;
            o += 16;
            continue;
        }
        // The block's bytes from its first '%' on one by one, and the escapes among them, one
        // of which may run on into the next block: in text with an escape every few bytes
        // that costs less than a block for each run.
        const char* const stop = p + 16;
        const unsigned before = static_cast<unsigned>(__builtin_ctz(percents));
        p += before;
        o += before;
        if (!decode_bytes_until(p, o, stop, job, &failed)) return failed;
    }
    return decode_portable(Cursor{p, o}, job);
}

}  // namespace detail
}  // namespace queldora
