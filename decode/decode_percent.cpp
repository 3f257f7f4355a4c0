// Percent-escape decoding: plain runs copied bytewise, then by words, then by memchr; a table
// lookup per escape.
#include "decode/decode_percent.h"

#include <cstdint>
#include <cstring>

namespace queldora {
namespace {

constexpr unsigned char kNotHex = 0xFF;

struct HexTable {
    unsigned char value[256] = {};
    constexpr HexTable() {
        for (unsigned char& v : value) v = kNotHex;
        for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<unsigned char>(c - '0');
        for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<unsigned char>(c - 'A' + 10);
        for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<unsigned char>(c - 'a' + 10);
    }
};

constexpr HexTable kHex;

inline unsigned char hex_value(char c) { return kHex.value[static_cast<unsigned char>(c)]; }

// Word-at-a-time scanning for '%'. The byte order decides which marked byte comes first.
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the word scan below assumes a little-endian machine"
#endif

constexpr int kBytesBeforeWords = 8;
constexpr int kWordsBeforeMemchr = 4;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

inline std::uint64_t load_word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The top bit of each byte of word that is '%' is set, and possibly of later bytes too;
// the lowest set bit is always exact.
inline std::uint64_t percent_bytes(std::uint64_t word) {
    const std::uint64_t x = word ^ (kEveryByte * '%');
    return (x - kEveryByte) & ~x & (kEveryByte * 0x80);
}

inline int first_marked_byte(std::uint64_t marks) { return __builtin_ctzll(marks) / 8; }

inline DecodeResult failure(const char* after_percent, std::size_t count) {
    return DecodeResult{DecodeStatus::bad_escape, 0, std::string_view(after_percent, count)};
}

constexpr DecodeResult kNoRoom{DecodeStatus::no_room, 0, std::string_view()};

}  // namespace

bool decode_bound_growing(std::string_view input, std::string_view space_text, std::size_t* bound) {
    if (space_text.size() <= 3) {
        *bound = input.size();
        return true;
    }
    // Each "%20" in the input is at most one escape that grows the text.
    std::size_t spaces = 0;
    const char* p = input.data();
    const char* const end = p + input.size();
    while (p < end) {
        const void* hit = std::memchr(p, '%', static_cast<std::size_t>(end - p));
        if (hit == nullptr) break;
        p = static_cast<const char*>(hit);
        if (end - p >= 3 && p[1] == '2' && p[2] == '0') {
            ++spaces;
            p += 3;
        } else {
            ++p;
        }
    }
    const std::size_t growth = space_text.size() - 3;
    const std::size_t limit = static_cast<std::size_t>(-1);
    if (spaces != 0 && growth > (limit - input.size()) / spaces) return false;
    *bound = input.size() + spaces * growth;
    return true;
}

DecodeResult decode_percent_into(std::string_view input, std::string_view space_text, char* out,
                                 std::size_t out_size) {
    // Every write below keeps this true: the output so far plus the input left fits in
    // out_size. Plain bytes and escapes other than "%20" give at most the bytes they take;
    // a space_text longer than three bytes is checked where it goes in, so a count of
    // "%20" that no longer holds (a text that changed since) can't overrun the output.
    if (out_size < input.size()) return kNoRoom;
    const char* p = input.data();
    const char* const end = p + input.size();
    char* o = out;
    char* const out_end = out + out_size;
    for (;;) {
        // Plain bytes. The first few go one by one, which suits the short runs between
        // escapes in names. A longer run goes eight at a time: each word is stored whole,
        // then the output advances only past the bytes before its first '%'; that store
        // stays within out, since at least eight input bytes are left. A run longer still
        // is left to memchr and memcpy.
        int copied = 0;
        while (p < end && *p != '%' && copied < kBytesBeforeWords) {
            *o++ = *p++;
            ++copied;
        }
        if (copied == kBytesBeforeWords) {
            int words = 0;
            while (end - p >= 8 && words < kWordsBeforeMemchr) {
                const std::uint64_t word = load_word(p);
                std::memcpy(o, &word, 8);
                const std::uint64_t percents = percent_bytes(word);
                if (percents != 0) {
                    const int before = first_marked_byte(percents);
                    p += before;
                    o += before;
                    goto escape;
                }
                p += 8;
                o += 8;
                ++words;
            }
            if (words == kWordsBeforeMemchr) {
                const void* hit = std::memchr(p, '%', static_cast<std::size_t>(end - p));
                const char* const run_end = hit == nullptr ? end : static_cast<const char*>(hit);
                const std::size_t run = static_cast<std::size_t>(run_end - p);
                if (run != 0) std::memcpy(o, p, run);
                o += run;
                p = run_end;
            }
            continue;  // the byte loop above finishes a run the words left short
        }
        if (p == end) break;
    escape:
        // *p is '%'. Escapes often come in groups (%C3%A9): the next is taken at once.
        {
            const std::size_t after = static_cast<std::size_t>(end - p) - 1;
            if (after < 2) {
                if (after == 0 || hex_value(p[1]) == kNotHex) return failure(p + 1, after);
                *o++ = static_cast<char>(hex_value(p[1]));
                break;
            }
            if (p[1] == '2' && p[2] == '0') {
                const std::size_t left_after = static_cast<std::size_t>(end - p) - 3;
                if (space_text.size() > 3 &&
                    static_cast<std::size_t>(out_end - o) - left_after < space_text.size()) {
                    return kNoRoom;
                }
                if (space_text.size() == 1) {
                    *o = space_text[0];
                } else if (!space_text.empty()) {
                    std::memcpy(o, space_text.data(), space_text.size());
                }
                o += space_text.size();
            } else {
                const unsigned char hi = hex_value(p[1]);
                const unsigned char lo = hex_value(p[2]);
                if ((hi | lo) == kNotHex) return failure(p + 1, 2);
                *o++ = static_cast<char>((hi << 4) | lo);
            }
            p += 3;
            if (p < end && *p == '%') goto escape;
        }
    }
    return DecodeResult{DecodeStatus::ok, static_cast<std::size_t>(o - out), std::string_view()};
}

}  // namespace queldora
