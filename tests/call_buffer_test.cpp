// CallBuffer: inline room first, the heap beyond it, and what a reserve keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "queldora/call_buffer.h"

namespace {

using Buffer = queldora::CallBuffer<16>;

TEST(CallBuffer, InlineRoomServesEverySizeUpToIt) {
    Buffer buffer;
    char* const inline_bytes = buffer.reserve(1);
    ASSERT_NE(inline_bytes, nullptr);
    EXPECT_EQ(buffer.reserve(16), inline_bytes);
    EXPECT_EQ(buffer.reserve(0), inline_bytes);
    EXPECT_EQ(buffer.data(), inline_bytes);
}

TEST(CallBuffer, ALargerReserveMovesToTheHeapAndASmallerOneStaysThere) {
    Buffer buffer;
    char* const inline_bytes = buffer.reserve(16);
    char* const heap = buffer.reserve(17);
    ASSERT_NE(heap, nullptr);
    EXPECT_NE(heap, inline_bytes);
    std::memset(heap, 'h', 17);
    EXPECT_EQ(buffer.reserve(17), heap) << "room it has: kept, contents and all";
    EXPECT_EQ(buffer.reserve(5), heap);
    EXPECT_EQ(heap[16], 'h');
    char* const larger = buffer.reserve(1000);
    ASSERT_NE(larger, nullptr);
    std::memset(larger, 'l', 1000);  // the whole of it is the buffer's
    EXPECT_EQ(buffer.data(), larger);
}

}  // namespace
