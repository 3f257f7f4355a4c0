// The result line un20 sends, "result=", the decoded text and the NUL that ends it: how it
// lies in the memory it is decoded in, and whether a host can take it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "decode/decode_percent.h"
#include "queldora/host_lines.h"

namespace queldora {

// The longest line, NUL included, that a 32-bit host can take: its lengths are signed
// 32-bit. A longer one is refused the same way on every build.
constexpr std::size_t kMaxLineSize = 0x7FFFFFFF;

// Whether a decoded text of `size` bytes gives a line a host can take.
constexpr bool result_line_fits(std::size_t size) {
    return size <= kMaxLineSize - kResultKeySize - 1;
}

// A line's memory, for a text of up to `bound` bytes: "result=", the text, the decoder's
// room past the bound (kDecodeRoom), and a byte for a NUL. The NUL ends the text; and an
// input copied into the line to be decoded there in place lies the decoder's room further on
// than its decoding, so that its own NUL is in that last byte.
struct LineLayout {
    std::size_t bound;

    // The bytes of memory the line takes.
    constexpr std::size_t size() const { return kResultKeySize + bound + kDecodeRoom + 1; }
    // Where the text's byte `at` goes.
    static char* text(char* line, std::size_t at) { return line + kResultKeySize + at; }
    // Where an input copied in goes, to be decoded in place from the text's byte `at` on.
    static char* input_in_place(char* line, std::size_t at) { return text(line, at) + kDecodeRoom; }
    // The bytes a decoding from the text's byte `at` on may write: the rest of the bound and
    // the decoder's room.
    constexpr std::size_t decode_room(std::size_t at) const { return bound - at + kDecodeRoom; }
};

// Finishes a decoded line: its key before the `size` bytes of text, and a NUL after them.
inline char* finish_line(char* line, std::size_t size) {
    std::memcpy(line, kResultKey, kResultKeySize);
    *LineLayout::text(line, size) = '\0';
    return line;
}

namespace detail {

// line_fits when the decoder's bound is too long for a line: the decoded text's own length
// decides, and the memory must still have the bound's room. Out of line: few calls come here.
__attribute__((noinline, cold)) inline bool decoded_line_fits(std::string_view input,
                                                              std::string_view space_text,
                                                              std::size_t before,
                                                              std::size_t bound) {
    std::size_t size = 0;
    return decoded_size(input, space_text, &size) && size <= kMaxLineSize - before &&
           result_line_fits(before + size) &&
           bound <= static_cast<std::size_t>(-1) - LineLayout{before}.size();
}

}  // namespace detail

// Whether a host can take the line of `before` bytes of text and then input's decoding,
// whose bound (decode_bound) is `bound`: by that bound when it fits, else by the decoded
// length. When it can, LineLayout{before + bound} counts its memory without overflow.
inline bool line_fits(std::string_view input, std::string_view space_text, std::size_t before,
                      std::size_t bound) {
    if (before > kMaxLineSize) return false;
    if (bound <= kMaxLineSize - before && result_line_fits(before + bound)) return true;
    return detail::decoded_line_fits(input, space_text, before, bound);
}

// Lays out in *layout the line of `before` bytes of text and then input's decoding. False
// when a host can't take it, or its bound does not fit in a size_t.
inline bool lay_out_line(std::string_view input, std::string_view space_text, std::size_t before,
                         LineLayout* layout) {
    std::size_t bound = 0;
    if (!decode_bound(input, space_text, &bound) || !line_fits(input, space_text, before, bound)) {
        return false;
    }
    *layout = LineLayout{before + bound};
    return true;
}

}  // namespace queldora
