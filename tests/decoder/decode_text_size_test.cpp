// decode_percent at the most a std::string holds: a bound of exactly max_size() is asked of
// the allocator and, given the memory, decoded; one past it is refused with the decoder's own
// length_error before any memory is asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "decode/decode_percent_text.h"
#include "tests/support/under_valgrind.h"

namespace {

// While a RefusedRequests is in scope, this program's operator new refuses every request
// over kLargeRequest bytes, as an allocator with no such memory would, and notes the largest
// in largest_refused (0 for none).
constexpr std::size_t kLargeRequest = std::size_t{64} << 20;
bool refusing = false;
std::size_t largest_refused = 0;

class RefusedRequests {
public:
    RefusedRequests() {
        refusing = true;
        largest_refused = 0;
    }
    ~RefusedRequests() { refusing = false; }
    RefusedRequests(const RefusedRequests&) = delete;
    RefusedRequests& operator=(const RefusedRequests&) = delete;
};

}  // namespace

// Every new and delete comes here (the runtime's others call these). Neither is inlined
// nor cloned, so that valgrind, which puts its own in place of a program's, replaces each
// call: a delete folded into free() would meet a block from valgrind's new.
#if defined(__clang__)
#define QUELDORA_CALLED_AS_IS __attribute__((noinline))
#else
#define QUELDORA_CALLED_AS_IS __attribute__((noipa))
#endif

QUELDORA_CALLED_AS_IS void* operator new(std::size_t size) {
    if (refusing && size > kLargeRequest) {
        if (size > largest_refused) largest_refused = size;
        throw std::bad_alloc();
    }
    void* const block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
QUELDORA_CALLED_AS_IS void operator delete(void* block) noexcept { std::free(block); }
QUELDORA_CALLED_AS_IS void operator delete(void* block, std::size_t /*size*/) noexcept {
    std::free(block);
}

namespace {

const std::size_t kMaxSize = std::string().max_size();

// One "%20" and a space text of `size` bytes give a bound of `size`. Only the space text's
// length counts towards it, so a view that claims that length over one byte is enough:
// nothing reads through it, as the output can't be had.
std::string_view space_of_size(std::size_t size) {
    static const char one[] = "x";
    return std::string_view(one, size);
}

TEST(DecodeTextSize, OnePastMaxSizeFailsWithTheDecodersOwnError) {
    const RefusedRequests refusing_large;
    try {
        queldora::decode_percent("%20", space_of_size(kMaxSize + 1));
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "decoded text too large");
    }
    EXPECT_EQ(largest_refused, 0u) << "memory was asked for";
}

TEST(DecodeTextSize, MaxSizeIsAskedOfTheAllocator) {
    if (under_valgrind()) {
        GTEST_SKIP() << "valgrind's operator new takes this program's place, and ends the "
                        "program where it can't give the memory";
    }
    const RefusedRequests refusing_large;
    EXPECT_THROW(queldora::decode_percent("%20", space_of_size(kMaxSize)), std::bad_alloc);
    EXPECT_GE(largest_refused, kMaxSize) << "room for max_size() bytes";
}

// Real texts whose bound is exactly max_size(): "%20" n times, each giving a space text of
// kSpace bytes, then a plain tail of the rest. A 32-bit build's max_size() is 1 GiB less a
// byte, which a process may have; a 64-bit one's is past any memory.
TEST(DecodeTextSize, DecodesAtExactlyMaxSizeGivenTheMemory) {
    constexpr std::size_t kSpace = 40000;
    if (kMaxSize > (std::size_t{3} << 29)) GTEST_SKIP() << "max_size() is past any memory";
    std::string space(kSpace, '\0');
    for (std::size_t i = 0; i < kSpace; ++i) space[i] = static_cast<char>('a' + i % 23);
    std::string tail(kMaxSize % kSpace, '\0');
    for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<char>('A' + i % 19);
    const std::size_t spaces = kMaxSize / kSpace;
    std::string input;
    input.reserve(3 * spaces + tail.size());
    for (std::size_t i = 0; i < spaces; ++i) input += "%20";
    input += tail;

    queldora::DecodedText outcome{false, {}};
    try {
        outcome = queldora::decode_percent(input, space);
    } catch (const std::bad_alloc&) {
        GTEST_SKIP() << "this process can't have max_size() bytes now";
    }
    ASSERT_TRUE(outcome.ok);
    ASSERT_EQ(outcome.text.size(), kMaxSize);
    for (std::size_t i = 0; i < spaces; ++i) {
        ASSERT_EQ(std::memcmp(outcome.text.data() + i * kSpace, space.data(), kSpace), 0)
            << "space text " << i;
    }
    EXPECT_EQ(outcome.text.substr(spaces * kSpace), tail);
}

}  // namespace
