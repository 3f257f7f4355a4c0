// decode_percent as whole texts: the decoded bytes in a std::string, or the failure's message.
#pragma once

#include <string>
#include <string_view>

namespace queldora {

// The failure text for an escape whose following bytes were `bad`.
std::string failure_message(std::string_view bad);

// What decode_percent gives: the decoded bytes, or the failure's message.
struct DecodedText {
    bool ok;
    std::string text;
};

// Decodes input as decode_percent_into does. Throws std::bad_alloc, or std::length_error
// when the output could not be held in memory at all.
DecodedText decode_percent(std::string_view input, std::string_view space_text);

}  // namespace queldora
