// The longest result line un20 sends: "result=", the decoded text, and the NUL that ends it.
#pragma once

#include <cstddef>

#include "queldora/host_lines.h"

namespace queldora {

// The longest line, NUL included, that a 32-bit host can take: its lengths are signed
// 32-bit. A longer one is refused the same way on every build.
constexpr std::size_t kMaxLineSize = 0x7FFFFFFF;

// Whether a decoded text of up to `bound` bytes gives a line a host can take.
constexpr bool result_line_fits(std::size_t bound) {
    return bound <= kMaxLineSize - kResultKeySize - 1;
}

}  // namespace queldora
