// Percent-escape decoding of counted byte strings, with a chosen text in place of each %20.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace queldora {

// Outcome of decode_percent_into. On success `size` bytes were written; on failure nothing
// written is meaningful and `bad` views the zero to two input bytes after the offending '%'.
struct DecodeResult {
    bool ok;
    std::size_t size;
    std::string_view bad;
};

// decode_bound's slow path: counts the "%20" in input, which only a space_text longer than
// three bytes makes grow. Gives decode_bound's answer for any space_text.
bool decode_bound_growing(std::string_view input, std::string_view space_text, std::size_t* bound);

// Writes to *bound the most bytes decode_percent_into can write for these texts.
// Returns false, leaving *bound alone, when that number does not fit in a size_t.
inline bool decode_bound(std::string_view input, std::string_view space_text, std::size_t* bound) {
    // An escape takes three input bytes (two at the very end) and gives one byte, or
    // space_text for "%20"; only a space_text longer than three bytes can grow the text.
    if (space_text.size() <= 3) {
        *bound = input.size();
        return true;
    }
    return decode_bound_growing(input, space_text, bound);
}

// Decodes input into out, which must hold decode_bound bytes: each "%20" becomes space_text,
// each other '%' with one or two hex digits after it (fewer only at the end) becomes the
// byte they spell, every other byte is copied. Stops at the first malformed escape.
// Allocates nothing and never reads past input or writes past the bound.
DecodeResult decode_percent_into(std::string_view input, std::string_view space_text, char* out);

// The failure text for an escape whose following bytes were `bad`.
std::string failure_message(std::string_view bad);

// Result of decode_percent: the decoded bytes, or the failure's message.
struct DecodeOutcome {
    bool ok;
    std::string text;
};

// Allocating form of decode_percent_into. Throws std::bad_alloc, or std::length_error when
// the output could not be held in memory at all.
DecodeOutcome decode_percent(std::string_view input, std::string_view space_text);

}  // namespace queldora
