// Machine words as eight (or four) bytes at once: finding a zero byte, or a given one, without
// looking at each byte. Little-endian: a word's first byte in memory is its lowest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace queldora {
namespace words {

// A machine word: eight bytes on a 64-bit processor, four on a 32-bit one.
typedef std::uintptr_t Word;
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's first byte is its lowest");

constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x01 in every byte
constexpr Word kHighs = kOnes * 0x80;

// The top bit of w's first zero byte, and perhaps of bytes after it, but of none before;
// zero when w has no zero byte.
inline Word zero_bytes(Word w) { return (w - kOnes) & ~w & kHighs; }

// The first byte that zero_bytes marks, of marks that are not zero: one instruction, at
// the word's own width (a 64-bit count on a 32-bit processor is a call into libgcc).
inline std::size_t first_marked(Word marks) {
    if (sizeof(Word) == sizeof(unsigned)) {
        return static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(marks))) / 8;
    }
    return static_cast<std::size_t>(__builtin_ctzll(static_cast<unsigned long long>(marks))) / 8;
}

// A word of `byte` in every byte: w ^ repeated(byte) is zero just where w holds byte.
constexpr Word repeated(char byte) { return kOnes * static_cast<unsigned char>(byte); }

}  // namespace words
}  // namespace queldora
