// Percent-escape decoding: the output bound when a space text can grow the text.
#include "decode/decode_percent.h"

#include <cstring>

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
}  // namespace queldora
