// The length of a NUL-terminated text, found without the C runtime's strlen (which some
// runtimes scan a byte at a time).
#pragma once

#include <cstddef>

namespace queldora {

// The number of bytes before the first NUL at text, as strlen gives.
std::size_t text_length(const char* text);

}  // namespace queldora
