// The plain byte-at-a-time peer decoder.
#include <cstdlib>

#include "bench/decoders/implementations.h"

namespace bench {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

ByteLoop::~ByteLoop() { std::free(out_); }

std::string_view ByteLoop::run(std::string_view text) {
    // The last result goes here, so a returned view holds only until the next run or the
    // destructor.
    std::free(out_);
    out_ = static_cast<char*>(std::malloc(text.size() + 1));
    if (out_ == nullptr) return {};
    const std::size_t size = text.size();
    std::size_t o = 0;
    for (std::size_t i = 0; i < size; ++i) {
        char c = text[i];
        // Two characters must follow the '%': in "a%4", i is 1 and 3 - 1 is 2, so the '%' is
        // copied as it stands.
        if (c == '%' && size - i > 2) {
            const int hi = hex_digit(text[i + 1]);
            const int lo = hex_digit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // For "%4a", 4 * 16 + 10 is 74, 'J'.
                c = static_cast<char>(hi * 16 + lo);
                i += 2;
            }
        }
        out_[o++] = c;
    }
    out_[o] = '\0';
    return {out_, o};
}

}  // namespace bench
