// text_length against strlen: every start alignment and length, and texts that end right
// before memory that can't be read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decode/text_length.h"

#include "guarded_pages.h"

namespace {

using queldora::text_length;

TEST(TextLength, AgreesWithStrlenAtEveryAlignmentAndLength) {
    // NULs just before the text, in the same aligned block, are not the text's end; only
    // the first NUL after its start is.
    std::vector<char> buffer(512, 'x');
    for (std::size_t start = 16; start < 80; ++start) {
        for (std::size_t length = 0; length < 300; ++length) {
            std::fill(buffer.begin(), buffer.end(), 'x');
            std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start), '\0');
            buffer[start + length] = '\0';
            ASSERT_EQ(text_length(buffer.data() + start), length) << start;
        }
    }
}

TEST(TextLength, EveryByteButNulCounts) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(text_length(all.c_str()), 255u);
}

TEST(TextLength, NeverReadsIntoTheNextPage) {
    GuardedPages pages;
    ASSERT_NE(pages.begin(), nullptr);
    char* const page_end = pages.end();
    std::memset(pages.begin(), 'y', pages.size());
    page_end[-1] = '\0';
    for (std::size_t length = 0; length < 300; ++length) {
        ASSERT_EQ(text_length(page_end - 1 - length), length);
    }
}

}  // namespace
