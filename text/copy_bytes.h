// copy_bytes: a copy of a few bytes inline, without calling the C runtime's memcpy (which
// costs some runtimes several times the copy itself for a short text).
#pragma once

#include <cstddef>
#include <cstring>

namespace queldora {

namespace detail {

// Copies N bytes; N is a constant, so the compiler makes it a few moves.
template <std::size_t N>
inline void copy_fixed(char* out, const char* in) {
    char bytes[N];
    __builtin_memcpy(bytes, in, N);
    __builtin_memcpy(out, bytes, N);
}

}  // namespace detail

// Copies size bytes from in to out, which must not overlap. Short copies are a few moves,
// the edges of the range copied as two pieces that may overlap; longer ones go sixteen
// bytes at a time; past kLongCopy bytes, memcpy. Each input byte may be read twice.
inline void copy_bytes(char* out, const char* in, std::size_t size) {
    // Where memcpy's own loop wins over the sixteen-byte steps: a tuning value.
    constexpr std::size_t kLongCopy = 256;
    if (size >= 16) {
        if (size > kLongCopy) {
            std::memcpy(out, in, size);
            return;
        }
        for (std::size_t done = 0; done + 16 < size; done += 16) {
            detail::copy_fixed<16>(out + done, in + done);
        }
        detail::copy_fixed<16>(out + size - 16, in + size - 16);
    } else if (size >= 8) {
        detail::copy_fixed<8>(out, in);
        detail::copy_fixed<8>(out + size - 8, in + size - 8);
    } else if (size >= 4) {
        detail::copy_fixed<4>(out, in);
        detail::copy_fixed<4>(out + size - 4, in + size - 4);
    } else if (size != 0) {
        out[0] = in[0];
        out[size / 2] = in[size / 2];
        out[size - 1] = in[size - 1];
    }
}

}  // namespace queldora
