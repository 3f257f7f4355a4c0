// Memory for one entry-point call: a few bytes inline, the heap beyond that.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace queldora {

// Holds up to InlineSize bytes inside itself, so that the usual call allocates nothing;
// a larger reserve() takes heap memory, released by the next larger one or with the buffer.
template <std::size_t InlineSize>
class CallBuffer {
public:
    CallBuffer() = default;
    CallBuffer(const CallBuffer&) = delete;
    CallBuffer& operator=(const CallBuffer&) = delete;
    ~CallBuffer() {
        if (data_ != inline_) std::free(data_);
    }

    // Room for size bytes, or null when that much memory can't be had. What the buffer held
    // is kept when it had the room already, and lost otherwise.
    char* reserve(std::size_t size) {
        if (size <= capacity_) return data_;
        if (data_ != inline_) std::free(data_);
        data_ = static_cast<char*>(std::malloc(size));
        capacity_ = data_ != nullptr ? size : 0;
        return data_;
    }

    char* data() const { return data_; }

    // Takes the heap memory `other` holds, with what it holds, in place of its own; other
    // is left as if new. Does nothing while other holds only its inline room.
    template <std::size_t M>
    void take(CallBuffer<M>* other) {
        if (other->data_ == other->inline_) return;
        if (data_ != inline_) std::free(data_);
        data_ = other->data_;
        capacity_ = other->capacity_;
        other->data_ = other->inline_;
        other->capacity_ = M;
    }

private:
    template <std::size_t>
    friend class CallBuffer;

    char inline_[InlineSize];
    char* data_ = inline_;
    std::size_t capacity_ = InlineSize;
};

}  // namespace queldora
