// decode_percent on its own: decoded bytes, failure messages, the output bound, and the
// decoded text's exact length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decode/decode_percent.h"
#include "decode/decode_percent_text.h"
#include "tests/support/case_name.h"
#include "tests/support/decode_paths_support.h"
#include "tests/support/guarded_pages.h"
#include "tests/support/reference_decode.h"

namespace {

using queldora::decode_bound;
using queldora::decode_percent;
using queldora::decode_percent_into;
using queldora::decoded_size;

std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }

// decode_percent_into decoding on path for a scope, then on the portable path again, where
// the program started.
class ChosenPath {
public:
    explicit ChosenPath(queldora::DecodePath path) { queldora::decode_path_use(path); }
    ~ChosenPath() { queldora::decode_path_use(queldora::DecodePath::portable); }
    ChosenPath(const ChosenPath&) = delete;
    ChosenPath& operator=(const ChosenPath&) = delete;
};

struct DecodeCase {
    const char* name;
    std::string input;
    std::string space_text;
    std::string expected;
};

class DecodeOk : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeOk, GivesExpectedBytes) {
    const DecodeCase& c = GetParam();
    const queldora::DecodedText outcome = decode_percent(c.input, c.space_text);
    ASSERT_TRUE(outcome.ok) << outcome.text;
    EXPECT_EQ(outcome.text, c.expected);
}

TEST_P(DecodeOk, EveryPathGivesTheSameWithinTheBound) {
    const DecodeCase& c = GetParam();
    std::size_t bound = 0;
    ASSERT_TRUE(decode_bound(c.input, c.space_text, &bound));
    for (const queldora::DecodePath path : available_paths()) {
        EXPECT_EQ(decode_on(path, c.input, c.space_text, bound),
                  (Decoding{queldora::DecodeStatus::ok, c.expected}))
            << decode_path_name(path);
    }
}

std::string high_bytes() {
    std::string all;
    for (int c = 0x80; c <= 0xFF; ++c) all += static_cast<char>(c);
    return all;
}

const DecodeCase kOkCases[] = {
    {"space_blank", "My%20Song.mp3", " ", "My Song.mp3"},
    {"space_underscore", "My%20Song.mp3", "_", "My_Song.mp3"},
    {"space_longer", "My%20Song.mp3", " - ", "My - Song.mp3"},
    {"space_much_longer", "%20a%20", "<blank>", "<blank>a<blank>"},
    {"space_empty_drops_escape", "a%20b", "", "ab"},
    {"two_escapes_then_plain", "%41%62c", " ", "Abc"},
    {"lower_hex", "%4a", " ", "J"},
    {"upper_hex", "%4A", " ", "J"},
    {"mixed_case_hex", "%aB", " ", "\xAB"},
    {"tilde_upper", "%7E", " ", "~"},
    {"tilde_lower", "%7e", " ", "~"},
    {"star", "%2a", " ", "*"},
    {"byte_ff", "%FF", " ", "\xFF"},
    {"escaped_percent_not_decoded_again", "%2541", " ", "%41"},
    {"spaces_side_by_side", "%20%20", "+", "++"},
    {"space_text_not_decoded", "%20", "%41", "%41"},
    {"space_text_star_unchanged", "a%20b", "*XVR FILE NAME", "a*XVR FILE NAMEb"},
    {"one_digit_at_end", "abc%4", " ", "abc\x04"},
    {"one_letter_digit_at_end", "x%A", " ", "x\n"},
    {"two_at_end_is_byte_2", "%2", " ", "\x02"},
    {"escape_then_digit", "%200", "_", "_0"},
    {"utf8_pair_is_two_bytes", "Caf%C3%A9", " ", "Caf\xC3\xA9"},
    {"nul_in_middle", "a%00b", " ", bytes("a\0b", 3)},
    {"nul_alone", "%00", " ", bytes("\0", 1)},
    {"nul_one_digit_at_end", "%0", " ", bytes("\0", 1)},
    {"plus_stays", "a+b", " ", "a+b"},
    {"plain_text", "plain name.txt", " ", "plain name.txt"},
    {"empty", "", " ", ""},
    {"high_bytes_pass", high_bytes(), " ", high_bytes()},
    {"input_nul_passes", bytes("a\0%41", 5), " ", bytes("a\0A", 3)},
    {"realistic", "My%20Song%20-%20Caf%C3%A9.mp3", " ", "My Song - Caf\xC3\xA9.mp3"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeOk, testing::ValuesIn(kOkCases), CaseName());

TEST_P(DecodeOk, DecodedSizeIsTheDecodedTextsLength) {
    const DecodeCase& c = GetParam();
    std::size_t size = 0;
    ASSERT_TRUE(decoded_size(c.input, c.space_text, &size));
    EXPECT_EQ(size, c.expected.size());
}

// A malformed escape: every path stops there and gives the bytes after its '%', and
// decode_percent the message of them.
struct FailCase {
    const char* name;
    std::string input;
    std::string bad;
};

class DecodeFails : public testing::TestWithParam<FailCase> {};

TEST_P(DecodeFails, ReportsTheBytesAfterThePercent) {
    const FailCase& c = GetParam();
    const queldora::DecodedText outcome = decode_percent(c.input, " ");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.text, reference::failure_message(c.bad));
    for (const queldora::DecodePath path : available_paths()) {
        EXPECT_EQ(decode_on(path, c.input, " ", c.input.size()),
                  (Decoding{queldora::DecodeStatus::bad_escape, c.bad}))
            << decode_path_name(path);
    }
}

const FailCase kFailCases[] = {
    {"percent_last", "abc%", ""},
    {"percent_alone", "%", ""},
    {"literal_percent", "100%.txt", ".t"},
    {"double_percent", "%%41", "%4"},
    {"percent_in_pair", "%4%41", "4%"},
    {"letters", "%zz", "zz"},
    {"blank", "% 1", " 1"},
    {"plus_sign", "%+1", "+1"},
    {"minus_sign", "%-1", "-1"},
    {"hex_prefix_letter", "%x1", "x1"},
    {"second_not_hex", "%4G", "4G"},
    {"one_non_hex_at_end", "ab%G", "G"},
    {"first_failure_wins", "%zz%yy", "zz"},
    {"after_good_escapes", "ok%20%41%g1", "g1"},
    {"nul_after_percent",
     bytes("%\0"
           "1",
           3),
     bytes("\0"
           "1",
           2)},
    {"high_byte_after_percent", "%\xC3\xA9", "\xC3\xA9"},
    // Every lane of a 32-byte block a '%' whose digits are no hex.
    {"percents_filling_a_block", std::string(32, '%'), "%%"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeFails, testing::ValuesIn(kFailCases), CaseName());

TEST_P(DecodeFails, DecodedSizeCountsWhatPrecedesTheEscape) {
    // What the decoder had written when it stopped: the reference decoder's text of the
    // input cut just before the malformed escape.
    const FailCase& c = GetParam();
    const std::size_t cut = c.input.find("%" + c.bad);
    ASSERT_NE(cut, std::string::npos);
    const Decoding before = reference::decode(c.input.substr(0, cut), "<blank>");
    ASSERT_TRUE(before.ok());
    std::size_t size = 0;
    ASSERT_TRUE(decoded_size(c.input, "<blank>", &size));
    EXPECT_EQ(size, before.text.size());
}

// Output space short of what the texts need: the decoder stops with no_room and writes
// nothing past the space it was given.
struct RoomCase {
    const char* name;
    std::string input;
    std::string space_text;
    std::size_t out_size;
};

class DecodeNoRoom : public testing::TestWithParam<RoomCase> {};

TEST_P(DecodeNoRoom, StopsInsideTheSpaceGiven) {
    const RoomCase& c = GetParam();
    for (const queldora::DecodePath path : available_paths()) {
        // decode_on's guard turns a write past the room into "wrote past the output".
        EXPECT_EQ(decode_on(path, c.input, c.space_text, c.out_size),
                  (Decoding{queldora::DecodeStatus::no_room, ""}))
            << decode_path_name(path);
    }
}

// Over four blocks of the widest vector, escapes and plain runs of varied bytes.
constexpr char kLongName[] =
    "01%20My%20Song%20-%20Caf%C3%A9.mp3/02%20Another%20One.flac/03%20%5BLive%5D%20at%20the%"
    "20Hall.ogg/04%20Track%20Four%20(remastered).mp3/05%20zz.wav/06%20Last.opus";

const RoomCase kRoomCases[] = {
    // As when the text held "%21" while the bound was counted, and "%20" when decoded.
    {"one_more_space_than_counted", "%20%20", "<blank>", 6 + 4},
    {"last_space_one_byte_short", "a%20b%20c", "0123456789", 9 + 2 * 7 - 1},
    {"space_then_long_run", "%20" + std::string(100, 'x'), "0123", 103},
    {"less_than_the_input", "plain", " ", 4},
    {"less_than_the_input_of_escapes", "%41%41", " ", 2},
    {"nothing_for_something", "x", " ", 0},
    {"long_input_one_byte_short", kLongName, "_", sizeof kLongName - 2},
};

// decode_percent_into itself, on each path in turn, into exactly out_size bytes that end
// where writable memory does: whatever path it takes, a write past them faults.
TEST_P(DecodeNoRoom, DecodePercentIntoStopsInsideExactlyTheSpaceGiven) {
    const RoomCase& c = GetParam();
    GuardedPages pages;
    ASSERT_NE(pages.begin(), nullptr);
    ASSERT_LE(c.out_size, pages.size());
    char* const out = pages.end() - c.out_size;
    for (const queldora::DecodePath path : available_paths()) {
        const ChosenPath chosen(path);
        EXPECT_EQ(decode_percent_into(c.input, c.space_text, out, c.out_size).status,
                  queldora::DecodeStatus::no_room)
            << decode_path_name(path);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeNoRoom, testing::ValuesIn(kRoomCases), CaseName());

TEST(DecodeRoom, ShortSpaceTextNeedsNoMoreThanTheInput) {
    // Up to three bytes, space_text never outgrows the escape it replaces.
    const std::string input = "%20%20%20%20";
    std::vector<char> out(input.size());
    const queldora::DecodeResult result = decode_percent_into(input, "abc", out.data(), out.size());
    ASSERT_EQ(result.status, queldora::DecodeStatus::ok);
    EXPECT_EQ(std::string(out.data(), result.size), "abcabcabcabc");
}

// Two texts and a length one of the counts must give them: the bound, or the decoded size.
struct LengthCase {
    const char* name;
    std::string input;
    std::string space_text;
    std::size_t length;
};

// The bound: the input's size, and for a space text longer than three bytes what each "%20"
// grows by, nothing that only looks like one counting. decode_bound_growing, its way for such
// a space text, gives the same.
class DecodeBoundCounts : public testing::TestWithParam<LengthCase> {};

TEST_P(DecodeBoundCounts, GrowsByEachSpaceEscapeOnly) {
    const LengthCase& c = GetParam();
    std::size_t bound = 0;
    ASSERT_TRUE(decode_bound(c.input, c.space_text, &bound));
    EXPECT_EQ(bound, c.length);
    if (queldora::space_text_grows(c.space_text)) {
        bound = 0;
        ASSERT_TRUE(queldora::detail::decode_bound_growing(c.input, c.space_text, &bound));
        EXPECT_EQ(bound, c.length);
    }
}

const LengthCase kBoundCases[] = {
    {"none", "plain", "0123456789", 5},
    {"one", "%20", "0123456789", 10},
    {"three", "a%20%20b%20", "0123456789", 32},
    {"no_percent", "x20", "0123456789", 3},
    {"other_first_digit", "%10", "0123456789", 3},
    {"higher_first_digit", "%30", "0123456789", 3},
    {"letters_first", "%A0%f0", "0123456789", 6},
    {"every_other_x0", "%00%30%40%50%60%70%80%90%B0%C0%D0%E0%F0%x0", "0123456789", 42},
    {"other_second_digit", "%21", "0123456789", 3},
    {"slash_after_2", "%2/", "0123456789", 3},
    {"letter_after_2", "%2x", "0123456789", 3},
    {"trailing_2", "a%2", "0123456789", 3},
    {"trailing_percent", "a%", "0123456789", 2},
    {"percent_before", "%%20", "0123456789", 11},
    {"overlapping", "%20%20%2", "0123456789", 22},
    {"at_the_end", "abc%20", "0123456789", 13},
    {"digits_before_an_escape", "x20%41", "0123456789", 6},
    {"digits_after_an_escape", "%4120", "0123456789", 5},
    {"two_and_a_cut_one", "a%20%20b%2", "0123456789", 24},
    {"three_bytes_never_grow", "%20%20%20", "abc", 9},
    {"short_space_empty", "%20%20x", "", 7},
    {"short_space_blank", "%20%20x", " ", 7},
    {"short_space_two", "%20%20x", "ab", 7},
    {"short_space_three", "%20%20x", "abc", 7},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeBoundCounts, testing::ValuesIn(kBoundCases), CaseName());

TEST(DecodeBound, LooksNoFurtherThanTheInput) {
    // The byte after each view would complete a "%20".
    const std::string text = "a%20%20";
    std::size_t bound = 0;
    ASSERT_TRUE(decode_bound(std::string_view(text.data(), 3), "0123456789", &bound));
    EXPECT_EQ(bound, 3u);
    ASSERT_TRUE(decode_bound(std::string_view(text.data(), 6), "0123456789", &bound));
    EXPECT_EQ(bound, 6u + 7);
}

TEST(DecodeBound, LargestBoundIsGivenOneMoreIsRefused) {
    // Only the space text's length matters to the bound, so a view that claims a huge
    // length over a short buffer is enough; nothing reads through it. With two "%20" in a
    // 6-byte input the bound is 6 + 2 * (size - 3).
    const char text[] = "x";
    const std::size_t largest = static_cast<std::size_t>(-1);
    const std::size_t fits = (largest - 6) / 2 + 3;
    std::size_t bound = 0;
    ASSERT_TRUE(decode_bound("%20%20", std::string_view(text, fits), &bound));
    EXPECT_EQ(bound, 6 + 2 * (fits - 3));
    EXPECT_GE(bound, largest - 1);
    bound = 7;
    EXPECT_FALSE(decode_bound("%20%20", std::string_view(text, fits + 1), &bound));
    EXPECT_EQ(bound, 7u) << "left alone when refused";
}

TEST(DecodeBound, RefusesSizesPastAddressSpace) {
    // Only the space text's length matters to the bound, so a view that claims a huge
    // length over a short buffer is enough; nothing reads through it.
    const char text[] = "x";
    const std::string_view huge(text, static_cast<std::size_t>(-1) / 2);
    std::size_t bound = 7;
    EXPECT_FALSE(decode_bound("%20%20%20", huge, &bound));
    EXPECT_EQ(bound, 7u);
    EXPECT_THROW(decode_percent("%20%20%20", huge), std::length_error);
}

// The decoded text's exact length: each escape's three bytes give one, "%20" the space
// text's size, and a malformed escape ends the count where it ends the decoding.
class DecodedSize : public testing::TestWithParam<LengthCase> {};

TEST_P(DecodedSize, CountsWhatTheDecodingWrites) {
    const LengthCase& c = GetParam();
    std::size_t size = 7;
    ASSERT_TRUE(decoded_size(c.input, c.space_text, &size));
    EXPECT_EQ(size, c.length);
}

const LengthCase kSizeCases[] = {
    {"empty", "", "0123456789", 0},
    {"plain", "plain name.txt", "0123456789", 14},
    {"escape_is_one", "%41", "0123456789", 1},
    {"space_is_its_text", "%20", "0123456789", 10},
    {"space_empty", "a%20b", "", 2},
    {"space_blank", "a%20b", " ", 3},
    {"escapes_and_spaces", "My%20Song%20-%20Caf%C3%A9.mp3", "<blank>", 37},
    {"other_escapes_of_2", "%21%2f%2F", "0123456789", 3},
    {"space_then_another_2x", "%20%2a", "0123456789", 11},
    {"escaped_percent_then_20", "%2520", "0123456789", 3},
    {"one_digit_at_end", "ab%4", "0123456789", 3},
    {"two_at_end_is_a_byte", "ab%2", "0123456789", 3},
    {"space_then_one_digit", "%20%2", "0123456789", 11},
    {"bad_percent_last", "ab%", "0123456789", 2},
    {"bad_first_digit", "ab%g1cd", "0123456789", 2},
    {"bad_second_digit", "ab%4gcd", "0123456789", 2},
    {"bad_one_digit_at_end", "ab%g", "0123456789", 2},
    {"bad_after_spaces", "%20x%20%zz%20", "0123456789", 21},
    {"first_bad_ends_it", "a%%41%20", "0123456789", 1},
    {"nul_escape_counts", "a%00b", " ", 3},
    {"input_nul_counts", bytes("a\0%41", 5), " ", 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodedSize, testing::ValuesIn(kSizeCases), CaseName());

TEST(DecodedSize, LargestSizeIsGivenOneMoreIsRefused) {
    // Only the space text's length matters, so a view that claims a huge length over a short
    // buffer is enough; nothing reads through it. Two of them and a byte are the largest
    // size; a byte or an escape more is refused, whichever the last is.
    const char text[] = "x";
    const std::string_view half(text, static_cast<std::size_t>(-1) / 2);
    std::size_t size = 0;
    ASSERT_TRUE(decoded_size("%20%20a", half, &size));
    EXPECT_EQ(size, static_cast<std::size_t>(-1));
    for (const char* const input : {"%20%20ab", "%20%20a%41", "%20%20%20"}) {
        size = 7;
        EXPECT_FALSE(decoded_size(input, half, &size)) << input;
        EXPECT_EQ(size, 7u) << "left alone when refused";
    }
}

#if defined(QUELDORA_EMULATED_AVX512_SUITE)
// This suite's AVX-512 kernel runs over an emulation of its instructions, which its build
// reports every processor with the paths below it to have: the kernel is tested on any
// x86-64 machine with SSSE3, not only where the processor has AVX-512.
TEST(EmulatedAvx512, RunsOnEveryProcessorWithTheSsse3Path) {
    if (!queldora::decode_path_available(queldora::DecodePath::ssse3)) {
        GTEST_SKIP() << "this processor lacks the ssse3 path";
    }
    EXPECT_TRUE(queldora::decode_path_available(queldora::DecodePath::avx512));
}
#endif

}  // namespace
