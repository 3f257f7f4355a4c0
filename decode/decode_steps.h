// What every decoding path's kernel shares: the outcome of a decoding, the one-escape step
// that the word and vector loops hand each escape they don't decode themselves, and the loop
// of bytes and escapes one at a time. A vector kernel hands decode_escape any escape it does
// not decode itself, so an escape it wrongly takes for malformed still comes out right, only
// slower.
#pragma once

#include <cstddef>
#include <string_view>

#include "decode/decode_percent.h"
#include "decode/hex_table.h"
#include "text/copy_bytes.h"

namespace queldora {
namespace detail {

inline DecodeResult decoded(const Job& job, const char* o) {
    return DecodeResult{DecodeStatus::ok, static_cast<std::size_t>(o - job.out), {}};
}

// Puts a space text of more than one byte at o: out of line, as few inputs need it.
__attribute__((noinline)) inline void put_space_text(char* o, std::string_view space) {
    copy_bytes(o, space.data(), space.size());
}

// Decodes the escape at p, which is '%', and moves p and o past it. Returns false, with
// *failed set, when the escape is malformed or its space text would not fit.
inline bool decode_escape(const char*& p, char*& o, const Job& job, DecodeResult* failed) {
    const std::size_t after = static_cast<std::size_t>(job.end - p) - 1;
    if (after < 2) {
        // The last escape of the input, with one digit or none.
        if (after == 0 || hex_value(p[1]) == kNotHex) {
            *failed = DecodeResult{DecodeStatus::bad_escape, 0, std::string_view(p + 1, after)};
            return false;
        }
        *o++ = static_cast<char>(hex_value(p[1]));
        p += 2;
        return true;
    }
    const unsigned char hi = hex_value(p[1]);
    const unsigned char lo = hex_value(p[2]);
    if ((hi | lo) == kNotHex) {
        *failed = DecodeResult{DecodeStatus::bad_escape, 0, std::string_view(p + 1, 2)};
        return false;
    }
    // Only "%20" spells 0x20 with two digits. The space text's size is the same for every
    // escape of a decoding, so that test is well predicted where "%20" itself is not; a
    // one-byte space text, the usual one and laid out straight on, goes in without a branch.
    const unsigned char value = static_cast<unsigned char>((hi << 4) | lo);
    const std::size_t size = job.space.size();
    if (__builtin_expect(size == 1, 1)) {
        *o++ = value == 0x20 ? job.space[0] : static_cast<char>(value);
    } else if (value != 0x20) {
        *o++ = static_cast<char>(value);
    } else {
        // Room for the space text and the input left (a space text of three bytes or fewer
        // always has it).
        if (static_cast<std::size_t>(job.out_end - o) - (after - 2) < size) {
            *failed = DecodeResult{DecodeStatus::no_room, 0, {}};
            return false;
        }
        put_space_text(o, job.space);
        o += size;
    }
    p += 3;
    return true;
}

// Decodes the bytes from p on one at a time, each escape among them whole, while p is before
// stop, and moves p and o past them: an escape that begins before stop may end past it.
// Returns false, with *failed set, as decode_escape does.
inline bool decode_bytes_until(const char*& p, char*& o, const char* stop, const Job& job,
                               DecodeResult* failed) {
    while (p < stop) {
        if (*p != '%') {
            *o++ = *p++;
        } else if (!decode_escape(p, o, job, failed)) {
            return false;
        }
    }
    return true;
}

// Decodes the job's input from `from` on a byte at a time: the whole of a short one, and
// the last bytes of a longer one. The job is a copy of the caller's, whose fields the
// output's stores could alias: its own stay in registers rather than being read at every byte.
inline DecodeResult decode_bytes(Cursor from, Job job) {
    const char* p = from.p;
    char* o = from.o;
    DecodeResult failed{};
    if (!decode_bytes_until(p, o, job.end, job, &failed)) return failed;
    return decoded(job, o);
}

}  // namespace detail
}  // namespace queldora
