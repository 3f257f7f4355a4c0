// How much of a call's texts un20 holds on the stack, so that a typical call allocates
// nothing: the "space" and "input" parameters' copies, and the decoded text of the result line.
// A longer one goes on the heap.
#pragma once

#include <cstddef>

namespace queldora {

constexpr std::size_t kInlineSpace = 256;
constexpr std::size_t kInlineInput = 256;
constexpr std::size_t kInlineLineText = 1024;

}  // namespace queldora
