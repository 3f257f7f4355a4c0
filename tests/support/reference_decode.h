// A plain, obviously correct percent decoder, one byte at a time, to check the fast one against.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/decoding.h"

namespace reference {

inline int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The message of a failure whose bytes after the '%' were bad.
inline std::string failure_message(const std::string& bad) {
    return "'$" + bad + "' is not a valid integer value";
}

// What decode_percent gives for a decoding: its bytes, or its failure's message.
inline std::string whole_text(const Decoding& decoding) {
    return decoding.ok() ? decoding.text : failure_message(decoding.text);
}

inline Decoding decode(std::string_view input, std::string_view space_text) {
    std::string out;
    std::size_t p = 0;
    while (p < input.size()) {
        if (input[p] != '%') {
            out += input[p];
            p += 1;
            continue;
        }
        const std::string_view t = input.substr(p + 1, 2);
        if (t == "20") {
            out += space_text;
        } else {
            int value = 0;
            bool valid = !t.empty();
            for (const char c : t) {
                valid = valid && hex_digit(c) >= 0;
                value = value * 16 + hex_digit(c);
            }
            if (!valid) {
                return Decoding{queldora::DecodeStatus::bad_escape, std::string(t)};
            }
            out += static_cast<char>(value);
        }
        p += 3;
    }
    return Decoding{queldora::DecodeStatus::ok, out};
}

}  // namespace reference
