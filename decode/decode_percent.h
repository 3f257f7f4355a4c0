// Percent-escape decoding of counted byte strings, with a chosen text in place of each %20.
// Allocates nothing and needs no runtime beyond memchr, memcpy and memmove.
#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

namespace queldora {

enum class DecodeStatus {
    ok,          // the whole input was decoded
    bad_escape,  // a '%' without one or two hex digits after it; `bad` views those bytes
    no_room,     // the output would not fit in the space given
};

// Outcome of decode_percent_into. With ok, `size` bytes were written; otherwise nothing
// written is meaningful. With bad_escape, `bad` views the zero to two input bytes after
// the offending '%'.
struct DecodeResult {
    DecodeStatus status;
    std::size_t size;
    std::string_view bad;
};

// The input bytes of an escape: a '%' and two hex digits (but at the very end, where one
// digit will do).
constexpr std::size_t kEscapeSize = 3;

// Whether space_text can make a decoded text longer than its input. An escape gives one
// byte, or space_text for "%20": only a space_text longer than the "%20" it replaces grows
// the text.
constexpr bool space_text_grows(std::string_view space_text) {
    return space_text.size() > kEscapeSize;
}

namespace detail {
// decode_bound for a space_text that grows the text: counts the "%20" in input.
bool decode_bound_growing(std::string_view input, std::string_view space_text, std::size_t* bound);
}  // namespace detail

// Writes to *bound the most bytes decode_percent_into can write for these texts.
// Returns false, leaving *bound alone, when that number does not fit in a size_t.
inline bool decode_bound(std::string_view input, std::string_view space_text, std::size_t* bound) {
    if (space_text_grows(space_text)) return detail::decode_bound_growing(input, space_text, bound);
    *bound = input.size();
    return true;
}

// Writes to *size the length of the text decode_percent_into makes of these texts, given room
// enough: that of the whole decoded text or, where a malformed escape stops the decoding, of
// what comes before it. Returns false, leaving *size alone, when that length does not fit in
// a size_t. It reads the whole input: for a line whose bound is too long though it may not be.
bool decoded_size(std::string_view input, std::string_view space_text, std::size_t* size);

namespace detail {

// One decoding: where the input ends, where the output may go, and what "%20" becomes.
// Every path keeps this true of its cursor: output so far plus input left fits in the
// output, so a store of up to as many bytes as are left in the input stays inside it.
struct Job {
    const char* end;
    char* out;
    char* out_end;
    std::string_view space;
};

// The next input byte and the next output byte.
struct Cursor {
    const char* p;
    char* o;
};

// A decoding path's kernel: decodes from `from` to the end of the job's input.
typedef DecodeResult (*DecodePathFn)(Cursor from, const Job& job);

// The kernel decode_percent_into runs: the portable one until the library's start chooses
// (decode_path_use).
extern std::atomic<DecodePathFn> chosen_path;

// decode_percent_into on kernel: no_room, without running it, for an output smaller than
// the input.
inline DecodeResult decode_on_kernel(DecodePathFn kernel, std::string_view input,
                                     std::string_view space_text, char* out, std::size_t out_size) {
    if (out_size < input.size()) return DecodeResult{DecodeStatus::no_room, 0, {}};
    return kernel(Cursor{input.data(), out},
                  Job{input.data() + input.size(), out, out + out_size, space_text});
}

}  // namespace detail

// Decodes input into out, which holds out_size bytes: each "%20" becomes space_text (which
// may be empty), each other '%' with two hex digits after it (or one, at the very end)
// becomes the byte they spell, every other byte is copied. Stops at the first malformed
// escape. Never reads outside input or writes outside out, whatever the two texts hold:
// with out_size at least decode_bound's answer it never returns no_room; with less it may,
// and it always does when out_size is smaller than input.
//
// Decoding in place: out may also lie exactly kDecodeRoom bytes before input, in the same
// buffer, when space_text does not grow the text. The output then never overtakes the input
// bytes not yet read.
// Inline, so that a caller pays one load and one call for the path chosen.
inline DecodeResult decode_percent_into(std::string_view input, std::string_view space_text,
                                        char* out, std::size_t out_size) {
    return detail::decode_on_kernel(detail::chosen_path.load(std::memory_order_relaxed), input,
                                    space_text, out, out_size);
}

// The room a caller gives a decoding past its output's bound: the paths store whole vectors
// to the output's end where it has this much room, and an in-place decoding's output starts
// this far before its input. At least the widest store any path makes ahead of its output
// (sixteen bytes); a tuning value beyond that.
constexpr std::size_t kDecodeRoom = 32;

}  // namespace queldora
