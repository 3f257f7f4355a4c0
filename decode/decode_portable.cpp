// The decoding path for any processor: each run of plain bytes found by memchr and moved
// whole, or near the end a byte at a time; each escape by table look-ups.
#include <cstddef>
#include <cstring>

#include "decode/decode_steps.h"

namespace queldora {
namespace detail {

namespace {
// Below this many input bytes left, a byte loop costs less than calls into the C runtime,
// whose memchr and memmove some runtimes make slow for a few bytes: a tuning value.
constexpr std::ptrdiff_t kShortRest = 32;
}  // namespace

DecodeResult decode_portable(Cursor from, const Job& job) {
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    DecodeResult failed{};
    while (p != end) {
        if (end - p < kShortRest) {
            // Forward, a byte at a time: the output never lies after the input.
            while (p != end && *p != '%') *o++ = *p++;
        } else {
            // memmove, as the output may lie just before the input, when decoding in place.
            const void* const hit = std::memchr(p, '%', static_cast<std::size_t>(end - p));
            const char* const run_end = hit == nullptr ? end : static_cast<const char*>(hit);
            const std::size_t run = static_cast<std::size_t>(run_end - p);
            if (run != 0) std::memmove(o, p, run);
            p = run_end;
            o += run;
        }
        // Escapes often come in groups (%C3%A9): each is taken as it comes.
        while (p != end && *p == '%') {
            if (!decode_escape(p, o, job, &failed)) return failed;
        }
    }
    return decoded(job, o);
}

}  // namespace detail
}  // namespace queldora
