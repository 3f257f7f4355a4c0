// copy_bytes against memcpy: every size through each of its ways to copy, with the source
// and the destination at the edges of readable and writable memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/copy_bytes.h"

#include "tests/support/guarded_pages.h"

namespace {

using queldora::copy_bytes;

// Bytes that differ at every offset, so that a byte copied from the wrong place shows.
std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 + 1);
    return text;
}

constexpr std::size_t kLargest = 600;  // past the sizes it copies itself

TEST(CopyBytes, CopiesExactlyTheBytesAskedForAtEveryOffset) {
    const std::string source = pattern(kLargest + 64);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t size = 0; size <= kLargest; ++size) {
            std::string out(size + 64, '#');
            copy_bytes(&out[32], source.data() + offset, size);
            ASSERT_EQ(out.substr(0, 32), std::string(32, '#')) << size;
            ASSERT_EQ(out.substr(32, size), source.substr(offset, size)) << size;
            ASSERT_EQ(out.substr(32 + size), std::string(32, '#')) << size;
        }
    }
}

TEST(CopyBytes, StaysInsideSourceAndDestinationAtThePageEdges) {
    GuardedPages from;
    GuardedPages to;
    ASSERT_NE(from.begin(), nullptr);
    ASSERT_NE(to.begin(), nullptr);
    const std::string source = pattern(kLargest);
    for (std::size_t size = 0; size <= kLargest; ++size) {
        // Both ranges end where the memory does, then both begin where it does.
        std::memcpy(from.end() - size, source.data(), size);
        copy_bytes(to.end() - size, from.end() - size, size);
        ASSERT_EQ(std::string(to.end() - size, size), source.substr(0, size)) << size;
        std::memcpy(from.begin(), source.data(), size);
        copy_bytes(to.begin(), from.begin(), size);
        ASSERT_EQ(std::string(to.begin(), size), source.substr(0, size)) << size;
    }
}

}  // namespace
