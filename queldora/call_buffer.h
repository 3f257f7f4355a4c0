// Memory for one entry-point call: a few bytes inline, the heap beyond that.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace queldora {

// Holds up to InlineSize bytes inside itself, so that the usual call allocates nothing;
// a larger reserve() takes heap memory, released with the buffer.
template <std::size_t InlineSize>
class CallBuffer {
public:
    CallBuffer() = default;
    CallBuffer(const CallBuffer&) = delete;
    CallBuffer& operator=(const CallBuffer&) = delete;
    ~CallBuffer() {
        if (data_ != inline_) std::free(data_);
    }

    // Room for size bytes, or null when that much memory can't be had. Call it once.
    char* reserve(std::size_t size) {
        if (size > InlineSize) data_ = static_cast<char*>(std::malloc(size));
        return data_;
    }

private:
    char inline_[InlineSize];
    char* data_ = inline_;
};

}  // namespace queldora
