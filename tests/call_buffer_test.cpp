// CallBuffer: inline room first, the heap beyond it, and what a reserve keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "queldora/call_buffer.h"

namespace {

using Buffer = queldora::CallBuffer<16>;

// Whether bytes lie inside the buffer object itself (on the stack, here).
bool inside(const Buffer& buffer, const char* bytes) {
    const char* const object = reinterpret_cast<const char*>(&buffer);
    return bytes >= object && bytes < object + sizeof buffer;
}

TEST(CallBuffer, InlineRoomServesEverySizeUpToIt) {
    Buffer buffer;
    EXPECT_TRUE(inside(buffer, buffer.data()));
    for (const std::size_t size : {0, 1, 15, 16}) {
        EXPECT_TRUE(inside(buffer, buffer.reserve(size))) << size;
    }
    EXPECT_FALSE(inside(buffer, buffer.reserve(17)));
}

TEST(CallBuffer, WhatItHeldIsKeptWhileItHasTheRoom) {
    Buffer buffer;
    std::memset(buffer.reserve(16), 'i', 16);
    EXPECT_EQ(std::string(buffer.reserve(10), 16), std::string(16, 'i'));
    char* const heap = buffer.reserve(100);
    ASSERT_NE(heap, nullptr);
    std::memset(heap, 'h', 100);
    const std::uintptr_t heap_address = reinterpret_cast<std::uintptr_t>(heap);
    for (const std::size_t size : {100, 99, 17, 16, 1}) {
        const char* const kept = buffer.reserve(size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(kept), heap_address) << size;
        EXPECT_EQ(std::string(kept, 100), std::string(100, 'h')) << size;
    }
    char* const larger = buffer.reserve(1000);
    ASSERT_NE(larger, nullptr);
    std::memset(larger, 'l', 1000);  // all of it is the buffer's
    EXPECT_EQ(buffer.data(), larger);
}

}  // namespace
