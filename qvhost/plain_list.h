// Texts and lists for the stand-in host's callback module, which is built without the C++
// runtime, as the plugin is: their memory comes from malloc, and where there is none the
// process ends, as a host that can't keep what it is given can't go on.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace qvhost {

// size bytes from realloc of `old` (null for new memory); ends the process when there are none.
inline void* must_allocate(void* old, std::size_t size) {
    void* const memory = std::realloc(old, size != 0 ? size : 1);
    if (memory == nullptr) std::abort();
    return memory;
}

// A text of any bytes with a NUL after them, in memory of its own (none while bytes is null).
struct Text {
    char* bytes;
    std::size_t size;
};

// Makes *text hold the size bytes at from, in the memory it has when they fit there.
inline void set_text(Text* text, const char* from, std::size_t size) {
    if (text->bytes == nullptr || text->size < size) {
        std::free(text->bytes);
        text->bytes = static_cast<char*>(must_allocate(nullptr, size + 1));
    }
    std::memcpy(text->bytes, from, size);
    text->bytes[size] = '\0';
    text->size = size;
}

// A text holding the NUL-terminated one at from, or a and then b.
inline Text new_text(const char* a, const char* b = "") {
    const std::size_t a_size = std::strlen(a), b_size = std::strlen(b);
    Text text{static_cast<char*>(must_allocate(nullptr, a_size + b_size + 1)), a_size + b_size};
    std::memcpy(text.bytes, a, a_size);
    std::memcpy(text.bytes + a_size, b, b_size + 1);
    return text;
}

inline void free_text(Text* text) {
    std::free(text->bytes);
    *text = Text{nullptr, 0};
}

// Items of a type that copies as bytes, in order. Its memory is let go by release(): the
// list has no destructor, so that one at namespace scope needs no code to run at exit.
template <typename T>
class List {
public:
    constexpr List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }

    T& push(const T& item) {
        if (size_ == capacity_) {
            capacity_ = capacity_ != 0 ? 2 * capacity_ : 8;
            items_ = static_cast<T*>(must_allocate(items_, capacity_ * sizeof(T)));
        }
        items_[size_] = item;
        return items_[size_++];
    }

    // Forgets the items, keeping the memory for more.
    void clear() { size_ = 0; }

    void release() {
        std::free(items_);
        items_ = nullptr;
        size_ = capacity_ = 0;
    }

private:
    T* items_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Frees every text of texts, and forgets them.
inline void clear_texts(List<Text>* texts) {
    for (std::size_t i = 0; i < texts->size(); ++i) free_text(&(*texts)[i]);
    texts->clear();
}

}  // namespace qvhost
