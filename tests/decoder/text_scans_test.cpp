// text_length, find_in_text and copy_text: each scanner against the C runtime at every start
// alignment and length and for every byte, and on texts that end right before memory that
// can't be read; then what only find_in_text and copy_text have, a byte sought and a room.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "text/text_scans.h"

#include "tests/support/guarded_pages.h"

namespace {

// A scanner put to one use: how long the NUL-terminated text at text is, as it finds it.
// Each must give strlen's answer, and copy_text must copy the text too.
struct Scanner {
    const char* name;
    std::size_t (*length_of)(const char* text);
};

// Room enough for any text these tests scan, and the 16 spare bytes copy_text asks for.
constexpr std::size_t kRoom = 400;

const Scanner kScanners[] = {
    {"text_length", [](const char* text) { return queldora::text_length(text); }},
    // Seeking the NUL itself.
    {"find_in_text_nul", [](const char* text) { return queldora::find_in_text(text, '\0'); }},
    // The length copy_text gives, or -1 when the copy's bytes or its NUL are wrong.
    {"copy_text",
     [](const char* text) {
         std::vector<char> out(kRoom, '\x5A');
         const std::size_t length = queldora::copy_text(text, out.data(), out.size());
         const bool copied = length < out.size() && out[length] == '\0' &&
                             std::memcmp(out.data(), text, length) == 0;
         return copied ? length : static_cast<std::size_t>(-1);
     }},
};

class Scan : public testing::TestWithParam<Scanner> {};

TEST_P(Scan, AgreesWithStrlenAtEveryAlignmentAndLength) {
    // NULs just before the text, in the same aligned block, are not the text's end; only
    // the first NUL after its start is.
    std::vector<char> buffer(512, 'x');
    for (std::size_t start = 16; start < 80; ++start) {
        for (std::size_t length = 0; length < 300; ++length) {
            std::fill(buffer.begin(), buffer.end(), 'x');
            std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start), '\0');
            buffer[start + length] = '\0';
            ASSERT_EQ(GetParam().length_of(buffer.data() + start), length) << start;
        }
    }
}

TEST_P(Scan, EveryByteButNulCounts) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(GetParam().length_of(all.c_str()), 255u);
}

TEST_P(Scan, NeverReadsIntoTheNextPage) {
    GuardedPages pages;
    ASSERT_NE(pages.begin(), nullptr);
    char* const page_end = pages.end();
    std::memset(pages.begin(), 'y', pages.size());
    page_end[-1] = '\0';
    for (std::size_t length = 0; length < 300; ++length) {
        ASSERT_EQ(GetParam().length_of(page_end - 1 - length), length);
    }
}

INSTANTIATE_TEST_SUITE_P(Scanners, Scan, testing::ValuesIn(kScanners), CaseName());

TEST(FindInText, AgreesWithStrcspnAtEveryAlignmentLengthAndPlace) {
    // A '%' just before the text, or just past its NUL, doesn't count.
    std::vector<char> buffer(512, 'x');
    for (std::size_t start = 16; start < 80; ++start) {
        for (std::size_t length = 0; length < 300; ++length) {
            for (const std::size_t at : {std::size_t{0}, std::size_t{1}, length / 2, length - 1,
                                         length, std::size_t{15}, std::size_t{64}}) {
                std::fill(buffer.begin(), buffer.end(), 'x');
                buffer[start - 1] = '%';
                buffer[start + length] = '\0';
                buffer[start + length + 1] = '%';
                if (at < length) buffer[start + at] = '%';
                const char* const text = buffer.data() + start;
                ASSERT_EQ(queldora::find_in_text(text, '%'), std::strcspn(text, "%"))
                    << start << " " << length << " " << at;
            }
        }
    }
}

TEST(FindInText, FindsEveryByte) {
    // Every byte but NUL, in order, and then the NUL.
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    for (int c = 0; c < 256; ++c) {
        ASSERT_EQ(queldora::find_in_text(all.c_str(), static_cast<char>(c)),
                  c == 0 ? std::size_t{255} : static_cast<std::size_t>(c - 1))
            << c;
    }
}

TEST(FindInText, StopsRightBeforeMemoryThatCantBeRead) {
    // The text's last readable byte is the '%' sought, or its NUL.
    GuardedPages pages;
    ASSERT_NE(pages.begin(), nullptr);
    std::memset(pages.begin(), 'y', pages.size());
    for (const char last : {'%', '\0'}) {
        pages.end()[-1] = last;
        for (std::size_t length = 0; length < 300; ++length) {
            ASSERT_EQ(queldora::find_in_text(pages.end() - 1 - length, '%'), length) << +last;
        }
    }
}

// A room for a text of some length, and whether copy_text copies the text into it: only
// with its NUL and 16 bytes to spare.
struct RoomCase {
    const char* name;
    std::size_t (*room)(std::size_t length);
    bool (*copies)(std::size_t length);
};

const RoomCase kRoomCases[] = {
    {"none", [](std::size_t) { return std::size_t{0}; }, [](std::size_t) { return false; }},
    {"one_byte", [](std::size_t) { return std::size_t{1}; }, [](std::size_t) { return false; }},
    {"15_bytes", [](std::size_t) { return std::size_t{15}; }, [](std::size_t) { return false; }},
    {"16_bytes", [](std::size_t) { return std::size_t{16}; }, [](std::size_t) { return false; }},
    {"nul_and_14_spare", [](std::size_t n) { return n + 15; }, [](std::size_t) { return false; }},
    {"nul_and_15_spare", [](std::size_t n) { return n + 16; }, [](std::size_t) { return false; }},
    {"nul_and_16_spare", [](std::size_t n) { return n + 17; }, [](std::size_t) { return true; }},
    {"nul_and_17_spare", [](std::size_t n) { return n + 18; }, [](std::size_t) { return true; }},
    {"nul_and_39_spare", [](std::size_t n) { return n + 40; }, [](std::size_t) { return true; }},
    // Room for texts of up to 255 bytes.
    {"272_bytes", [](std::size_t) { return std::size_t{272}; },
     [](std::size_t n) { return n < 256; }},
};

class CopyTextRoom : public testing::TestWithParam<RoomCase> {};

TEST_P(CopyTextRoom, CopiesTextAndNulOrSaysItDoesNotFitAtEveryAlignmentAndLength) {
    // A NUL just before the text is not its end; a guard past the room is never written.
    constexpr char kGuard = '\x5A';
    std::vector<char> text(400, 'x');
    std::vector<char> out(400);
    for (std::size_t start = 16; start < 48; ++start) {
        for (std::size_t length = 0; length < 300; length += length < 40 ? 1 : 7) {
            std::fill(text.begin(), text.end(), 'x');
            for (std::size_t i = 0; i < length; ++i)
                text[start + i] = static_cast<char>('a' + i % 26);
            text[start - 1] = '\0';
            text[start + length] = '\0';
            const std::size_t room = GetParam().room(length);
            const bool copies = GetParam().copies(length);
            std::fill(out.begin(), out.end(), kGuard);
            const std::size_t got = queldora::copy_text(text.data() + start, out.data(), room);
            ASSERT_EQ(got, copies ? length : room) << start << " " << length << " " << room;
            for (std::size_t i = room; i < out.size(); ++i) {
                ASSERT_EQ(out[i], kGuard)
                    << "wrote past the room: " << start << " " << length << " " << room;
            }
            if (copies) {
                ASSERT_EQ(std::string(out.data(), length + 1),
                          std::string(text.data() + start, length + 1))
                    << start << " " << length << " " << room;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, CopyTextRoom, testing::ValuesIn(kRoomCases), CaseName());

}  // namespace
