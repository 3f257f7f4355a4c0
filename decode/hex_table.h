// The value of each byte as a hex digit, by table look-up: for the decoding paths' escapes, and
// for the decoded text's length.
#pragma once

namespace queldora {
namespace detail {

// What hex_value gives a byte that is no hex digit.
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

inline constexpr HexTable kHex;

// The value of c as a hex digit (0 to 15), or kNotHex.
inline unsigned char hex_value(char c) { return kHex.value[static_cast<unsigned char>(c)]; }

}  // namespace detail
}  // namespace queldora
