// Percent-escape decoding: the output bound when a space text can grow the text, and the
// decoded text's exact length.
#include "decode/decode_percent.h"

#include <cstring>

#include "decode/hex_table.h"

namespace queldora {
namespace detail {

bool decode_bound_growing(std::string_view input, std::string_view space_text, std::size_t* bound) {
    // Each "%20" in the input is at most one escape that grows the text.
    std::size_t spaces = 0;
    const char* p = input.data();
    const char* const end = p + input.size();
    while (p < end) {
        const void* hit = std::memchr(p, '%', static_cast<std::size_t>(end - p));
        if (hit == nullptr) break;
        p = static_cast<const char*>(hit);
        if (static_cast<std::size_t>(end - p) >= kEscapeSize && p[1] == '2' && p[2] == '0') {
            ++spaces;
            p += kEscapeSize;
        } else {
            ++p;
        }
    }
    const std::size_t growth = space_text.size() - kEscapeSize;
    const std::size_t limit = static_cast<std::size_t>(-1);
    if (spaces != 0 && growth > (limit - input.size()) / spaces) return false;
    *bound = input.size() + spaces * growth;
    return true;
}

}  // namespace detail

namespace {

bool is_hex(char c) { return detail::hex_value(c) != detail::kNotHex; }

}  // namespace

bool decoded_size(std::string_view input, std::string_view space_text, std::size_t* size) {
    const std::size_t limit = static_cast<std::size_t>(-1);
    std::size_t decoded = 0;
    // Adds `bytes` to the length; false when the sum would not fit.
    auto add = [&decoded](std::size_t bytes) {
        if (bytes > limit - decoded) return false;
        decoded += bytes;
        return true;
    };
    const char* p = input.data();
    const char* const end = p + input.size();
    while (p < end) {
        const void* hit = std::memchr(p, '%', static_cast<std::size_t>(end - p));
        const char* const escape = hit != nullptr ? static_cast<const char*>(hit) : end;
        if (!add(static_cast<std::size_t>(escape - p))) return false;
        if (escape == end) break;
        // An escape's digits: two, or one at the very end; with fewer the decoding stops.
        const std::size_t after = static_cast<std::size_t>(end - escape) - 1;
        if (after == 0 || !is_hex(escape[1])) break;
        if (after == 1) {
            if (!add(1)) return false;
            break;
        }
        if (!is_hex(escape[2])) break;
        const bool space = escape[1] == '2' && escape[2] == '0';
        if (!add(space ? space_text.size() : 1)) return false;
        p = escape + kEscapeSize;
    }
    *size = decoded;
    return true;
}

}  // namespace queldora
