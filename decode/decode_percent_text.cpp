// decode_percent as whole texts, over decode_percent_into.
#include "decode/decode_percent_text.h"

#include <stdexcept>

#include "decode/decode_percent.h"
#include "decode/failure_message.h"

namespace queldora {

std::string failure_message(std::string_view bad) {
    char message[kFailureMessageMax];
    // The buffer gets no NUL, so the returned length must end the string.
    return std::string(message, write_failure_message(bad, message));
}

DecodedText decode_percent(std::string_view input, std::string_view space_text) {
    std::size_t bound = 0;
    std::string text;
    // Tests the bound, not the exact length: input that would decode shorter can still throw.
    if (!decode_bound(input, space_text, &bound) || bound > text.max_size()) {
        throw std::length_error("decoded text too large");
    }
    // With the whole bound as room, no_room can't come back, so a failure below is a bad escape.
    text.resize(bound);
    const DecodeResult result = decode_percent_into(input, space_text, text.data(), text.size());
    if (result.status != DecodeStatus::ok) return DecodedText{false, failure_message(result.bad)};
    // Trims the bound to the bytes written: "%41%20" with a one-byte space text goes from 6 to 2.
    text.resize(result.size);
    return DecodedText{true, std::move(text)};
}

}  // namespace queldora
