// What the peer plugins share of a call: a buffer for each text they hold, taking the host's
// texts into one, the space text, and the line's key.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace peer {

// A buffer for one text: up to N bytes inside itself, on the stack of the call that holds it,
// the heap beyond, as un20 holds its texts. reserve(size) gives room for size bytes, or null
// when that much can't be had; what it held is kept when it had the room already, and lost
// otherwise. Whatever it took is freed when it goes, at the end of the call.
template <std::size_t N>
class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() {
        if (data_ != inline_) std::free(data_);
    }

    char* reserve(std::size_t size) {
        if (size <= capacity_) return data_;
        if (data_ != inline_) std::free(data_);
        data_ = static_cast<char*>(std::malloc(size));
        capacity_ = data_ != nullptr ? size : 0;
        return data_;
    }

    char* data() const { return data_; }

private:
    char inline_[N];
    char* data_ = inline_;
    std::size_t capacity_ = N;
};

// Copies the host's text (null: none) into *buffer at once, `before` bytes in, ends the copy
// with a NUL and views it in *copy. False when the memory can't be had.
template <std::size_t N>
bool copy_host_text(const char* text, std::size_t before, TextBuffer<N>* buffer,
                    std::string_view* copy) {
    const std::size_t size = text != nullptr ? std::strlen(text) : 0;
    char* const bytes = buffer->reserve(before + size + 1);
    if (bytes == nullptr) return false;
    if (size != 0) std::memcpy(bytes + before, text, size);
    bytes[before + size] = '\0';
    *copy = std::string_view(bytes + before, size);
    return true;
}

// What a "%20" becomes: the "space" parameter, or a blank when it is empty.
inline std::string_view space_or_blank(std::string_view space) {
    return space.empty() ? std::string_view(" ") : space;
}

constexpr char kResultKey[] = "result=";
constexpr std::size_t kResultKeySize = sizeof kResultKey - 1;

}  // namespace peer
