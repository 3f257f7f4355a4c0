// text_length against strlen, find_byte against memchr and copy_text against strlen and
// memcpy: every start alignment and length, and texts that end right before memory that
// can't be read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_text.h"

#include "guarded_pages.h"

namespace {

using queldora::text_length;

TEST(TextLength, AgreesWithStrlenAtEveryAlignmentAndLength) {
    // NULs just before the text, in the same aligned block, are not the text's end; only
    // the first NUL after its start is.
    std::vector<char> buffer(512, 'x');
    // Sixty-four starts in a row give each residue mod 64, and even the last start with the
    // longest text, 79 + 299, stays inside the 512 bytes.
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
    // The counter is an int because a char could not reach 256 to end the loop. Bytes from 128 up
    // are negative where char is signed, so a signed comparison in the scan would show here.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(text_length(all.c_str()), 255u);
}

TEST(TextLength, NeverReadsIntoTheNextPage) {
    GuardedPages pages;
    ASSERT_NE(pages.begin(), nullptr);
    char* const page_end = pages.end();
    // Fresh pages hold zeros, which would end each text at its first byte.
    std::memset(pages.begin(), 'y', pages.size());
    page_end[-1] = '\0';
    for (std::size_t length = 0; length < 300; ++length) {
        // At length 0 the text is the NUL alone, in the last readable byte, so reading even one
        // byte more faults.
        ASSERT_EQ(text_length(page_end - 1 - length), length);
    }
}

TEST(FindByte, AgreesWithMemchrAtEveryAlignmentSizeAndPlace) {
    // A byte just before the range or just past it doesn't count.
    std::vector<char> buffer(512, 'x');
    for (std::size_t start = 16; start < 80; ++start) {
        for (std::size_t size = 0; size < 300; ++size) {
            // An offset at or past the size plants nothing in the range and checks the not-found
            // result. At size 0, size - 1 wraps to the largest std::size_t, which the test below
            // also turns away.
            for (const std::size_t at : {std::size_t{0}, std::size_t{1}, size / 2, size - 1, size,
                                         std::size_t{15}, std::size_t{64}}) {
                std::fill(buffer.begin(), buffer.end(), 'x');
                buffer[start - 1] = '%';
                buffer[start + size] = '%';
                if (at < size) buffer[start + at] = '%';
                const char* const bytes = buffer.data() + start;
                const void* const hit = std::memchr(bytes, '%', size);
                const std::size_t expected =
                    hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes)
                                   : size;
                ASSERT_EQ(queldora::find_byte(bytes, size, '%'), expected)
                    << start << " " << size << " " << at;
            }
        }
    }
}

TEST(FindByte, FindsAnyByteNulIncluded) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    // Each value sits once in the string, at the index equal to itself, so the value is also the
    // expected position.
    for (int c = 0; c < 256; ++c) {
        ASSERT_EQ(queldora::find_byte(all.data(), all.size(), static_cast<char>(c)),
                  static_cast<std::size_t>(c));
    }
}

TEST(FindByte, ReadsNoPageBeyondTheBytes) {
    GuardedPages pages;
    ASSERT_NE(pages.begin(), nullptr);
    std::memset(pages.begin(), 'y', pages.size());
    for (std::size_t size = 0; size < 300; ++size) {
        // At size 0 the pointer is already on the unreadable page, so nothing may be read at all.
        ASSERT_EQ(queldora::find_byte(pages.end() - size, size, '%'), size);
        // Here the unreadable page lies just before the bytes: a wide read that ends at the last
        // byte of a short range would start on it and fault.
        ASSERT_EQ(queldora::find_byte(pages.begin(), size, '%'), size);
    }
}

// What copy_text must give: the length when the text and 16 more bytes fit past its NUL,
// else room.
std::size_t expected_copy(std::size_t length, std::size_t room) {
    // The 17 is the NUL and the 16 bytes after it: length 5 fits in room 22 and gives 5, while
    // room 21 gives 21. A result equal to room can't be mistaken for a length, since a length that
    // fits is at least 17 less.
    return length + 17 <= room ? length : room;
}

TEST(CopyText, CopiesTextAndNulOrSaysItDoesNotFitAtEveryAlignmentLengthAndRoom) {
    // A NUL just before the text is not its end; a guard past the room is never written.
    constexpr char kGuard = '\x5A';
    std::vector<char> text(400, 'x');
    std::vector<char> out(400);
    for (std::size_t start = 16; start < 48; ++start) {
        // Lengths go one by one up to 40, then by sevens (47, 54 and on to 299), which keeps the
        // number of combinations down.
        for (std::size_t length = 0; length < 300; length += length < 40 ? 1 : 7) {
            std::fill(text.begin(), text.end(), 'x');
            // The letters repeat after 26 bytes, so a block copied 16, 32 or 64 bytes out of place
            // doesn't match.
            for (std::size_t i = 0; i < length; ++i)
                text[start + i] = static_cast<char>('a' + i % 26);
            text[start - 1] = '\0';
            text[start + length] = '\0';
            // Rooms below 17 refuse even an empty text. Those around length + 17 straddle the
            // point where the copy starts to fit.
            for (const std::size_t room :
                 {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, length + 15,
                  length + 16, length + 17, length + 18, length + 40, std::size_t{272}}) {
                std::fill(out.begin(), out.end(), kGuard);
                const std::size_t got = queldora::copy_text(text.data() + start, out.data(), room);
                ASSERT_EQ(got, expected_copy(length, room))
                    << start << " " << length << " " << room;
                // Checked after refusals too. Bytes inside the room are left unchecked then, as a
                // refused copy may have written some.
                for (std::size_t i = room; i < out.size(); ++i) {
                    ASSERT_EQ(out[i], kGuard)
                        << "wrote past the room: " << start << " " << length << " " << room;
                }
                // A refusal returns room, and room + 17 is never within room, so this holds just
                // for copies that fit.
                if (got + 17 <= room) {  // copied
                    ASSERT_EQ(std::string(out.data(), length + 1),
                              std::string(text.data() + start, length + 1))
                        << start << " " << length << " " << room;
                }
            }
        }
    }
}

TEST(CopyText, NeverReadsIntoTheNextPage) {
    GuardedPages pages;
    ASSERT_NE(pages.begin(), nullptr);
    char* const page_end = pages.end();
    std::memset(pages.begin(), 'y', pages.size());
    page_end[-1] = '\0';
    std::vector<char> out(400);
    for (std::size_t length = 0; length < 300; ++length) {
        // The longest text needs 299 + 17 = 316 bytes of room, so all of them fit in the 400 and
        // none is refused.
        ASSERT_EQ(queldora::copy_text(page_end - 1 - length, out.data(), out.size()), length);
        ASSERT_EQ(std::string(out.data(), length), std::string(length, 'y'));
    }
}

}  // namespace
