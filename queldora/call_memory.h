// The memory of one un20 call: a room on the stack for each text a usual call holds, and
// blocks of the heap for the texts too long for theirs, all given back as the call ends.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace queldora {

// SpaceSize, InputSize and LineSize bytes on the stack, for the "space" parameter's copy,
// the "input" parameter's copy and the result line; a request for more than a room holds
// takes a block of the heap instead, which lasts as long as the memory does.
template <std::size_t SpaceSize, std::size_t InputSize, std::size_t LineSize>
class CallMemory {
public:
    CallMemory() = default;
    CallMemory(const CallMemory&) = delete;
    CallMemory& operator=(const CallMemory&) = delete;
    ~CallMemory() {
        for (unsigned i = 0; i < blocks_; ++i) std::free(block_[i]);
    }

    // size bytes for each text: its room on the stack when they fit there, else a block of
    // the heap; null when that much memory can't be had. A room asked for again is the same
    // bytes, with what they hold, as long as they are enough.
    char* space(std::size_t size) { return size <= SpaceSize ? space_ : heap(size); }
    char* input() { return input_; }
    char* line(std::size_t size) { return size <= LineSize ? line_ : heap(size); }

    // size bytes of the heap, a block of their own; null when they can't be had, or when the
    // call has taken as many blocks as any needs (one for each text, and one more line).
    char* heap(std::size_t size) {
        if (blocks_ == kMostBlocks) return nullptr;
        char* const block = static_cast<char*>(std::malloc(size));
        if (block != nullptr) block_[blocks_++] = block;
        // The destructor frees it, with every block taken.
        return block;  // NOLINT(clang-analyzer-unix.Malloc)
    }

private:
    static constexpr unsigned kMostBlocks = 4;

    char line_[LineSize];
    char input_[InputSize];
    char space_[SpaceSize];
    char* block_[kMostBlocks];
    unsigned blocks_ = 0;
};

}  // namespace queldora
