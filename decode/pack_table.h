// The table the SSSE3 and AVX2 paths pack a block's kept bytes with: for each 8-bit mask,
// the positions of its set bits in order (a pshufb control for eight bytes) and their count.
#pragma once

namespace queldora {
namespace detail {

struct PackTable {
    unsigned char positions[256][8] = {};
    unsigned char count[256] = {};
    constexpr PackTable() {
        for (int mask = 0; mask < 256; ++mask) {
            int n = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if ((mask >> bit) & 1) positions[mask][n++] = static_cast<unsigned char>(bit);
            }
            count[mask] = static_cast<unsigned char>(n);
        }
    }
};

inline constexpr PackTable kPack;

}  // namespace detail
}  // namespace queldora
