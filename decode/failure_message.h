// The message un20 reports for a malformed escape, written into a buffer of fixed size, with
// no heap; the whole-text decoder gives the same one.
#pragma once

#include <cstddef>
#include <string_view>

namespace queldora {

namespace detail {
constexpr char kFailureBefore[] = "'$";
constexpr char kFailureAfter[] = "' is not a valid integer value";
// The most bytes after the '%' that a message shows: all a malformed escape has.
constexpr std::size_t kFailureBadMax = 2;
}  // namespace detail

// The most bytes a message takes, no NUL: its fixed text around the two bytes after the '%'.
constexpr std::size_t kFailureMessageMax =
    sizeof detail::kFailureBefore - 1 + detail::kFailureBadMax + sizeof detail::kFailureAfter - 1;

// Writes, at out (which holds kFailureMessageMax bytes), the message for an escape whose
// following bytes were `bad`: "'$", the first two of them (all there are for a failure;
// any more are left out), "' is not a valid integer value". Returns its length; writes no
// NUL and nothing past those kFailureMessageMax bytes, whatever bad's size.
inline std::size_t write_failure_message(std::string_view bad, char* out) {
    std::size_t n = 0;
    for (const char c : std::string_view(detail::kFailureBefore)) out[n++] = c;
    const std::size_t shown =
        bad.size() < detail::kFailureBadMax ? bad.size() : detail::kFailureBadMax;
    for (std::size_t i = 0; i < shown; ++i) out[n++] = bad[i];
    for (const char c : std::string_view(detail::kFailureAfter)) out[n++] = c;
    return n;
}

}  // namespace queldora
