// The decoding path for any processor: each plain run a machine word at a time, a long one
// left to memchr and memmove; each escape by table look-ups.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decode/decode_kernels.h"
#include "decode/decode_steps.h"
#include "text/words.h"

namespace queldora {
namespace detail {

namespace {

using words::Word;

// Whether any byte of w is '%'.
inline bool holds_percent(Word w) { return words::zero_bytes(w ^ words::repeated('%')) != 0; }

// A run that has gone this far without a '%' is likely long: from there memchr and memmove,
// faster over a long run than words, take the rest of it. Tuning values: any gives the
// same output.
constexpr std::size_t kLongRun = 64;
constexpr std::ptrdiff_t kLongRest = 64;

// An input shorter than this, the usual file name, is decoded a byte at a time: most of its
// words would hold an escape, and the words' tests cost it more than they save. A tuning
// value, as the two above.
constexpr std::ptrdiff_t kWordsFrom = 32;

}  // namespace

DecodeResult decode_portable(Cursor from, const Job& job) {
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    if (end - p < kWordsFrom) return decode_bytes(from, job);
    DecodeResult failed{};
    std::size_t run = 0;  // plain bytes since the last '%'
    while (end - p >= static_cast<std::ptrdiff_t>(sizeof(Word))) {
        // A word is read before it is written, and in place the output lies at least a word
        // before the input.
        Word w;
        std::memcpy(&w, p, sizeof w);
        if (!holds_percent(w)) {
            std::memcpy(o, &w, sizeof w);
            p += sizeof w;
            o += sizeof w;
            run += sizeof w;
            if (run >= kLongRun && end - p >= kLongRest) {
                // memmove, as the output may lie just before the input, when decoding in place.
                const void* const hit = std::memchr(p, '%', static_cast<std::size_t>(end - p));
                const char* const run_end = hit == nullptr ? end : static_cast<const char*>(hit);
                const std::size_t rest = static_cast<std::size_t>(run_end - p);
                if (rest != 0) std::memmove(o, p, rest);
                p = run_end;
                o += rest;
            }
            continue;
        }
        // This word's bytes one by one, and the escapes among them, one of which may run on
        // into the next word: escapes often come in groups (%C3%A9).
        run = 0;
        if (!decode_bytes_until(p, o, p + sizeof w, job, &failed)) return failed;
    }
    // Less than a word left.
    return decode_bytes(Cursor{p, o}, job);
}

}  // namespace detail
}  // namespace queldora
