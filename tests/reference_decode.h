// A plain, obviously correct percent decoder, one byte at a time, to check the fast one against.
#pragma once

#include <string>
#include <string_view>

namespace reference {

inline int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct Outcome {
    bool ok;
    std::string text;  // the decoded bytes, or the failure's message
    std::string bad;   // on failure, the bytes after the offending '%'
};

inline Outcome decode(std::string_view input, std::string_view space_text) {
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
                return Outcome{false, "'$" + std::string(t) + "' is not a valid integer value",
                               std::string(t)};
            }
            out += static_cast<char>(value);
        }
        p += 3;
    }
    return Outcome{true, out, {}};
}

}  // namespace reference
