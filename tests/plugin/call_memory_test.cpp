// CallMemory: each text's room on the stack up to its size, blocks of the heap beyond it,
// what a room asked for again keeps, a request that can't be had, and the heap given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "queldora/call_memory.h"
#include "tests/support/heap_in_use.h"

// A request past what the allocator can give gets null, as from the C runtime, rather than
// a sanitizer's report. Each hook is visible from the sanitizer's runtime, which looks it up,
// whatever the build's default visibility.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace {

using Memory = queldora::CallMemory<16, 32, 64>;

// Whether bytes lie inside the memory object itself (on the stack, here).
bool inside(const Memory& memory, const char* bytes) {
    const char* const object = reinterpret_cast<const char*>(&memory);
    return bytes >= object && bytes < object + sizeof memory;
}

// More than any process can have, which malloc refuses at once; read through a volatile, so
// that the compiler doesn't see the constant reach malloc and warn of it. A 64-bit size stays
// below 2^63, which valgrind would report as a negative one.
volatile std::size_t no_such_size = sizeof(std::size_t) > 4 ? static_cast<std::size_t>(-1) >> 2
                                                            : static_cast<std::size_t>(-1) - 4096;

TEST(CallMemory, EachRoomServesEverySizeUpToItsOwnThenTheHeap) {
    Memory memory;
    for (const std::size_t size : {0, 1, 16}) EXPECT_TRUE(inside(memory, memory.space(size)));
    for (const std::size_t size : {0, 1, 64}) EXPECT_TRUE(inside(memory, memory.line(size)));
    EXPECT_TRUE(inside(memory, memory.input()));
    char* const space = memory.space(17);
    char* const line = memory.line(65);
    ASSERT_NE(space, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(inside(memory, space));
    EXPECT_FALSE(inside(memory, line));
    // Every byte asked for is the room's own: none overlaps another's.
    std::memset(memory.space(16), 's', 16);
    std::memset(memory.input(), 'i', 32);
    std::memset(memory.line(64), 'l', 64);
    std::memset(space, 'S', 17);
    std::memset(line, 'L', 65);
    EXPECT_EQ(std::string(memory.space(16), 16), std::string(16, 's'));
    EXPECT_EQ(std::string(memory.input(), 32), std::string(32, 'i'));
    EXPECT_EQ(std::string(memory.line(64), 64), std::string(64, 'l'));
    EXPECT_EQ(std::string(space, 17), std::string(17, 'S'));
}

TEST(CallMemory, ARoomAskedForAgainKeepsWhatItHolds) {
    Memory memory;
    std::memset(memory.line(64), 'l', 64);
    EXPECT_EQ(std::string(memory.line(10), 64), std::string(64, 'l'));
    const char* const first = memory.line(1);
    EXPECT_EQ(memory.line(64), first);
}

// A request that can't be had gives null and leaves the memory as good as new: later ones
// get their room, on the stack or from the heap, and all of it can be written.
TEST(CallMemory, ARequestThatFailsLeavesItServingLaterOnes) {
    Memory memory;
    EXPECT_EQ(memory.line(no_such_size), nullptr);
    EXPECT_EQ(memory.heap(no_such_size), nullptr);
    for (const std::size_t size : {1, 64, 65, 5000}) {
        char* const room = memory.line(size);
        ASSERT_NE(room, nullptr) << size;
        std::memset(room, 'r', size);
    }
}

// No call takes more blocks than one for each text and one more line: a fifth is refused,
// and nothing is lost when it is.
TEST(CallMemory, TakesAtMostFourBlocks) {
    Memory memory;
    for (int i = 0; i < 4; ++i) ASSERT_NE(memory.heap(100), nullptr) << i;
    EXPECT_EQ(memory.heap(100), nullptr);
    EXPECT_EQ(memory.line(1000), nullptr);
    EXPECT_TRUE(inside(memory, memory.line(64))) << "the stack's room still serves";
}

TEST(CallMemory, GivesEveryBlockBackAsItGoes) {
    const std::size_t before = heap_in_use();
    for (int i = 0; i < 64; ++i) {
        Memory memory;
        ASSERT_NE(memory.space(std::size_t{64} << 10), nullptr);
        ASSERT_NE(memory.line(std::size_t{1} << 20), nullptr);
        ASSERT_NE(memory.heap(std::size_t{64} << 10), nullptr);
    }
    if (heap_is_measurable()) {
        EXPECT_LE(heap_in_use(), before + (std::size_t{64} << 10));
    }
}

}  // namespace
