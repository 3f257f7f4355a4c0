// CallBuffer: inline room first, the heap beyond it, what a reserve keeps, and the heap
// given back wherever the buffer lies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "heap_in_use.h"
#include "queldora/call_buffer.h"

// A request past what the allocator can give gets null, as from the C runtime, rather than
// AddressSanitizer's report.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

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

// More than any process can have, which malloc refuses at once; read through a volatile, so
// that the compiler doesn't see the constant reach malloc and warn of it.
volatile std::size_t no_such_size = static_cast<std::size_t>(-1) - 4096;

// A reserve that can't be had gives null and leaves the buffer as good as new: later ones
// get their room, inline or from the heap, and all of it can be written.
TEST(CallBuffer, AFailedReserveLeavesItServingLaterOnes) {
    for (const std::size_t held : {std::size_t{0}, std::size_t{100}}) {
        Buffer buffer;
        if (held != 0) {
            ASSERT_NE(buffer.reserve(held), nullptr);
        }
        EXPECT_EQ(buffer.reserve(no_such_size), nullptr) << "held " << held;
        for (const std::size_t size : {1, 16, 17, 100, 5000}) {
            char* const room = buffer.reserve(size);
            ASSERT_NE(room, nullptr) << "held " << held << ", then " << size;
            std::memset(room, 'r', size);
            EXPECT_EQ(buffer.data(), room);
        }
    }
}

TEST(CallBuffer, TakesAnotherBuffersHeapMemoryWithWhatItHolds) {
    Buffer buffer;
    std::memset(buffer.reserve(16), 'i', 16);
    queldora::CallBuffer<1> other;
    const char* const inline_room = other.data();
    // Only inline room to take: nothing changes.
    buffer.take(&other);
    EXPECT_TRUE(inside(buffer, buffer.data()));
    EXPECT_EQ(std::string(buffer.data(), 16), std::string(16, 'i'));
    for (const std::size_t size : {100, 1000}) {
        char* const heap = other.reserve(size);
        ASSERT_NE(heap, nullptr);
        std::memset(heap, 'h', size);
        buffer.take(&other);  // the second time, the buffer's own heap block goes back
        EXPECT_EQ(buffer.data(), heap);
        EXPECT_EQ(std::string(buffer.reserve(size), size), std::string(size, 'h'));
        EXPECT_EQ(other.data(), inline_room);
        EXPECT_EQ(other.reserve(1), inline_room);
    }
}

TEST(CallBuffer, TakingGivesNoHeapBlockBackTwiceNorKeepsOne) {
    const std::size_t before = heap_in_use();
    for (int i = 0; i < 64; ++i) {
        Buffer buffer;
        ASSERT_NE(buffer.reserve(std::size_t{64} << 10), nullptr);
        queldora::CallBuffer<1> other;
        ASSERT_NE(other.reserve(std::size_t{64} << 10), nullptr);
        buffer.take(&other);
    }
    if (heap_is_measurable()) {
        EXPECT_LE(heap_in_use(), before + (std::size_t{64} << 10));
    }
}

// Room for one buffer, to make and destroy buffers in.
struct alignas(Buffer) Room {
    unsigned char bytes[sizeof(Buffer)];
};

Room static_room;  // below the heap, as static data lies

// A buffer gives its heap block back whichever side of the buffer the block lies: on the
// stack the heap is usually below it, in static storage above it, and in a heap block of
// its own either way. Each placement makes and destroys buffers holding a block of each
// size (taken from the heap proper, and mapped on its own) many times over.
TEST(CallBuffer, HeapBlockIsGivenBackWhereverTheBufferLies) {
    Room stack_room;
    const std::unique_ptr<Room> heap_room = std::make_unique<Room>();
    const struct {
        const char* name;
        Room* room;
    } placements[] = {{"on the stack", &stack_room},
                      {"in static storage", &static_room},
                      {"in a heap block", heap_room.get()}};
    constexpr int kCycles = 64;
    for (const auto& placement : placements) {
        for (const std::size_t size : {std::size_t{64} << 10, std::size_t{1} << 20}) {
            const std::size_t before = heap_in_use();
            for (int i = 0; i < kCycles; ++i) {
                Buffer* const buffer = new (placement.room->bytes) Buffer;
                const bool reserved = buffer->reserve(size) != nullptr;
                buffer->~Buffer();
                ASSERT_TRUE(reserved) << size;
            }
            if (heap_is_measurable()) {
                EXPECT_LE(heap_in_use(), before + size)
                    << placement.name << ", blocks of " << size << " bytes";
            }
        }
    }
}
}  // namespace
