// How the tools' stand-in for kernel32's GetTickCount64 (xp_clock_win.cpp) counts on past the
// wrap of GetTickCount, whose 32-bit count of milliseconds starts again at 0 every 49.7 days.
#pragma once

#include <cstdint>

namespace qvhost {

// The 64-bit count that `now`, a reading of the 32-bit count, stands for, given `last`, the
// 64-bit count of a reading taken before it and less than 2^32 milliseconds before it: `now`
// with last's high half, or the next one up when the low half has wrapped since.
constexpr std::uint64_t widen_tick_count(std::uint64_t last, std::uint32_t now) {
    const std::uint64_t wide = (last & ~std::uint64_t{0xFFFFFFFF}) | now;
    return wide < last ? wide + (std::uint64_t{1} << 32) : wide;
}

}  // namespace qvhost
