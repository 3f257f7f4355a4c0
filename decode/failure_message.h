// The message of a malformed escape, written into a buffer of fixed size, with no heap.
#pragma once

#include <cstddef>
#include <string_view>

namespace queldora {

namespace detail {
constexpr char kFailureBefore[] = "'$";
constexpr char kFailureAfter[] = "' is not a valid integer value";
}  // namespace detail

// The most bytes a message takes, no NUL: its fixed text around the two bytes after the '%'.
constexpr std::size_t kFailureMessageMax =
    sizeof detail::kFailureBefore - 1 + 2 + sizeof detail::kFailureAfter - 1;

// Writes, at out (which holds kFailureMessageMax bytes), the message for an escape whose
// following bytes were `bad`: "'$", those bytes (the first two, which is all a failure
// has), "' is not a valid integer value". Returns its length; writes no NUL.
inline std::size_t write_failure_message(std::string_view bad, char* out) {
    std::size_t n = 0;
    for (const char c : std::string_view(detail::kFailureBefore)) out[n++] = c;
    for (std::size_t i = 0; i < bad.size() && i < 2; ++i) out[n++] = bad[i];
    for (const char c : std::string_view(detail::kFailureAfter)) out[n++] = c;
    return n;
}

}  // namespace queldora
