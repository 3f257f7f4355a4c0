// The decoding path for any processor: plain runs copied bytewise, then a machine word at a
// time, then by memchr and memmove; each escape by table look-ups.
#include <cstdint>
#include <cstring>

#include "decode/decode_steps.h"

namespace queldora {
namespace detail {
namespace {

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the word scan below assumes a little-endian machine"
#endif

typedef std::uintptr_t Word;
constexpr Word kEveryByte = ~Word{0} / 0xFF;

// Tuning values: how many plain bytes go one by one before words, and how many words
// before memchr takes over. Any values give the same output.
constexpr int kBytesBeforeWords = 8;
constexpr int kWordsBeforeMemchr = 4;

inline Word load_word(const char* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The top bit of each byte of word that is '%' is set, and possibly of later bytes too;
// the lowest set bit is always exact.
inline Word percent_bytes(Word word) {
    const Word x = word ^ (kEveryByte * '%');
    return (x - kEveryByte) & ~x & (kEveryByte * 0x80);
}

inline int first_marked_byte(Word marks) {
    if (sizeof(Word) == sizeof(unsigned long long)) {
        return __builtin_ctzll(marks) / 8;
    }
    return __builtin_ctz(static_cast<unsigned>(marks)) / 8;
}

}  // namespace

DecodeResult decode_portable(Cursor from, const Job& job) {
    const char* p = from.p;
    char* o = from.o;
    const char* const end = job.end;
    for (;;) {
        // Plain bytes. The first few go one by one, which suits the short runs between
        // escapes in names. A longer run goes a word at a time: each word is stored whole,
        // then the output advances only past the bytes before its first '%' (the store
        // stays inside, as a word of input is left). A run longer still is left to memchr
        // and memmove (the output may lie just before the input, when decoding in place).
        int copied = 0;
        while (p < end && *p != '%' && copied < kBytesBeforeWords) {
            *o++ = *p++;
            ++copied;
        }
        if (copied == kBytesBeforeWords) {
            int words = 0;
            while (static_cast<std::size_t>(end - p) >= sizeof(Word) &&
                   words < kWordsBeforeMemchr) {
                const Word word = load_word(p);
                std::memcpy(o, &word, sizeof word);
                const Word percents = percent_bytes(word);
                if (percents != 0) {
                    const int before = first_marked_byte(percents);
                    p += before;
                    o += before;
                    goto escape;
                }
                p += sizeof word;
                o += sizeof word;
                ++words;
            }
            if (words == kWordsBeforeMemchr) {
                const void* hit = std::memchr(p, '%', static_cast<std::size_t>(end - p));
                const char* const run_end = hit == nullptr ? end : static_cast<const char*>(hit);
                const std::size_t run = static_cast<std::size_t>(run_end - p);
                if (run != 0) std::memmove(o, p, run);
                o += run;
                p = run_end;
            }
            continue;  // the byte loop above finishes a run the words left short
        }
        if (p == end) break;
    escape:
        // *p is '%'. Escapes often come in groups (%C3%A9): the next is taken at once.
        {
            Cursor at{p, o};
            DecodeResult failed{};
            do {
                if (!decode_escape(&at, job, &failed)) return failed;
            } while (at.p < end && *at.p == '%');
            p = at.p;
            o = at.o;
        }
    }
    return decoded(job, o);
}

}  // namespace detail
}  // namespace queldora
