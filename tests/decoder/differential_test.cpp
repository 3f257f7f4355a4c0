// decode_percent against the plain reference decoder on many generated texts (fixed seeds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode_percent_text.h"
#include "tests/support/decode_paths_support.h"
#include "tests/support/guarded_pages.h"
#include "tests/support/reference_decode.h"

namespace {

// A small, fully specified generator, so every platform sees the same texts.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    std::size_t below(std::size_t n) { return next() % n; }

    // Texts rich in what the decoder looks at: '%', hex digits of both cases, "20",
    // near-misses, NUL and high bytes, long plain runs, and every possible ending.
    std::string text(std::size_t max_size) {
        static const char* const kPieces[] = {"%",  "%2", "%20", "%41", "%4a", "%C3%A9", "%zz",
                                              "%%", "2",  "0",   "a",   "F",   "g",      "+",
                                              " ",  "%0", "%FF", "x",   "%2%", "%20%20", "*"};
        std::string s;
        const std::size_t size = below(max_size + 1);
        while (s.size() < size) {
            switch (below(6)) {
                case 0:
                    s += static_cast<char>(below(256));
                    break;
                case 1:
                    s.append(below(40), static_cast<char>('a' + below(26)));
                    break;
                default:
                    s += kPieces[below(sizeof kPieces / sizeof kPieces[0])];
                    break;
            }
        }
        return s;
    }

private:
    std::uint64_t state_;
};

// A plain run of size bytes: every byte but '%' in turn, NUL and high bytes among them, no
// two neighbours alike, so that a byte a path never writes, or writes a lane off, shows.
std::string varied_plain(std::size_t size) {
    std::string run(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t byte = i * 11 % 255;  // 0 to 254, in steps of 11
        run[i] = static_cast<char>(byte < '%' ? byte : byte + 1);
    }
    return run;
}

// Every path, and decode_percent, agree with the reference decoder on input; each path's
// input ends where its allocation does, and its output has exactly the room it needs.
void expect_same(std::string_view input, std::string_view space_text) {
    const Decoding want = reference::decode(input, space_text);
    const queldora::DecodedText got = queldora::decode_percent(input, space_text);
    ASSERT_EQ(got.ok, want.ok()) << testing::PrintToString(input);
    ASSERT_EQ(got.text, reference::whole_text(want)) << testing::PrintToString(input);
    std::size_t bound = 0;
    ASSERT_TRUE(queldora::decode_bound(input, space_text, &bound));
    for (const queldora::DecodePath path : available_paths()) {
        ASSERT_EQ(decode_on(path, input, space_text, bound), want)
            << decode_path_name(path) << " on " << testing::PrintToString(input) << " with "
            << testing::PrintToString(space_text);
        if (!queldora::space_text_grows(space_text)) {
            ASSERT_EQ(decode_in_place_on(path, input, space_text), want)
                << decode_path_name(path) << " in place on " << testing::PrintToString(input)
                << " with " << testing::PrintToString(space_text);
        }
    }
}

TEST(Differential, ShortTexts) {
    Generator g(20300);
    for (int i = 0; i < 200000; ++i) {
        const std::string space_text = g.below(4) == 0 ? g.text(12) : " ";
        expect_same(g.text(48), space_text);
    }
}

TEST(Differential, LongTexts) {
    Generator g(42);
    for (int i = 0; i < 300; ++i) expect_same(g.text(20000), g.below(3) == 0 ? g.text(200) : "_");
}

// Each piece at every offset within two vectors' width, in texts that end at every length
// around it: every way a block, a run or an escape can meet a vector's edge or the end.
TEST(Differential, EveryPieceAtEveryOffsetAndEnd) {
    const char* const kPieces[] = {"%41",   "%20",  "%2",     "%",         "%zz",
                                   "%4%41", "%%41", "%C3%A9", "%20%20%41", "x"};
    for (const char* piece : kPieces) {
        for (std::size_t offset = 0; offset < 40; ++offset) {
            const std::string text = std::string(offset, 'a') + piece + std::string(40, 'b');
            for (std::size_t size = offset; size <= offset + 24; ++size) {
                for (const char* space_text : {" ", "", "<long>"}) {
                    expect_same(text.substr(0, size), space_text);
                }
            }
        }
    }
}

// Plain runs of varied bytes, of every length across the vector and word widths and past
// two rounds of the widest path's four-block copy, alone and around escapes, each decoded
// into exactly the room it needs and in place: a store past the bound shows in the guard,
// and a byte stored out of place, or never, in the text.
TEST(Differential, PlainRunsOfEveryLengthFillTheBoundExactly) {
    for (std::size_t run = 0; run <= 320; ++run) {
        const std::string plain = varied_plain(run);
        const std::string around_space =
            plain + "%20" + plain;  // NOLINT(performance-inefficient-string-concatenation)
        for (const std::string& text :
             {plain, plain + "%41", "%41" + plain, around_space, "x%2" + plain, plain + "%"}) {
            expect_same(text, " ");
            expect_same(text, "<long>");
        }
    }
}

// Texts that end where readable memory ends, and texts that begin where it begins: a path
// that reads one byte past its input, or before it, faults.
TEST(Differential, NoPathReadsOutsideItsInput) {
    GuardedPages pages;
    ASSERT_NE(pages.begin(), nullptr);
    const char* const kPieces[] = {"%41", "%20",    "%2", "%",        "%4",
                                   "%zz", "%C3%A9", "x",  "%20%20%41"};
    std::vector<char> out(4096);
    for (const char* piece : kPieces) {
        for (std::size_t before = 0; before < 70; ++before) {
            const std::string text = std::string(before, 'a') + piece;
            const Decoding expected =
                decode_on(queldora::DecodePath::portable, text, " ", text.size());
            // Counted texts, with no NUL after them: none could be, at the end of memory.
            char* const at_end = pages.end() - text.size();
            std::copy(text.begin(), text.end(), at_end);
            std::copy(text.begin(), text.end(), pages.begin());
            for (const queldora::DecodePath path : available_paths()) {
                for (const char* start :
                     {static_cast<const char*>(at_end), static_cast<const char*>(pages.begin())}) {
                    const queldora::DecodeResult result = queldora::decode_percent_into_on(
                        path, std::string_view(start, text.size()), " ", out.data(), out.size());
                    ASSERT_EQ(result.status, expected.status)
                        << decode_path_name(path) << " " << text;
                    if (result.status == queldora::DecodeStatus::ok) {
                        ASSERT_EQ(std::string(out.data(), result.size), expected.text)
                            << decode_path_name(path) << " " << text;
                    }
                }
            }
        }
    }
}

TEST(Differential, DenseEscapesOfEveryLength) {
    for (const char* unit : {"%41", "%20", "%2541", "a%42"}) {
        std::string text;
        for (int i = 0; i < 30; ++i) {
            text += unit;
            for (std::size_t cut = text.size() - 3; cut <= text.size(); ++cut) {
                expect_same(text.substr(0, cut), " ");
                expect_same(text.substr(0, cut), "__");
            }
        }
    }
}

// Texts longer than the widest vector with "%20" all along them, at a block's start, inside
// it, across its edges and after a long plain run.
std::vector<std::string> spaces_all_along() {
    std::string dense;
    for (std::size_t run = 0; dense.size() < 300; ++run) dense += "%20" + std::string(run % 7, 'y');
    return {
        "a%20b%20cdefghijklmnopqrstuvwxyz0123456789",
        dense,
        std::string(29, 'e') + "%20" + std::string(27, 'e') + "%20%20" + std::string(60, 'e'),
        std::string(150, 'p') + "%20" + std::string(40, 'q') + "%20",
    };
}

// Every one-byte space text over those texts: a path that puts in any other byte for one of
// them (a blank, say) shows here. Each space text lies between two blanks, which are not its
// own: a path that looks at them shows too.
TEST(Differential, EveryOneByteSpaceOverLongTexts) {
    const std::vector<std::string> texts = spaces_all_along();
    for (int byte = 0; byte < 256; ++byte) {
        const std::string between_blanks = {' ', static_cast<char>(byte), ' '};
        const std::string_view space_text(between_blanks.data() + 1, 1);
        for (const std::string& text : texts) expect_same(text, space_text);
    }
}

// An empty space text handed to each path as it is (decode_on would copy it): each "%20"
// goes. Its view ends at a blank, which is not the space text's and stays out; or where
// readable memory ends, or it is null, so that a path that reads the byte its view ends at
// faults.
TEST(Differential, EmptySpaceTextsOfAnyView) {
    GuardedPages pages;
    ASSERT_NE(pages.begin(), nullptr);
    const std::string_view blank = " ";
    const struct {
        const char* where;
        std::string_view empty;
    } kViews[] = {
        {"before a blank", blank.substr(0, 0)},
        // NOLINTNEXTLINE(bugprone-string-constructor): an empty view is what it is for
        {"where readable memory ends", std::string_view(pages.end(), 0)},
        {"null", std::string_view()},
    };
    const std::vector<std::string> texts = spaces_all_along();
    for (const auto& view : kViews) {
        for (const std::string& text : texts) {
            const Decoding want = reference::decode(text, view.empty);
            ASSERT_TRUE(want.ok());
            std::vector<char> out(text.size());
            for (const queldora::DecodePath path : available_paths()) {
                const queldora::DecodeResult got = queldora::decode_percent_into_on(
                    path, text, view.empty, out.data(), out.size());
                ASSERT_EQ(got.status, queldora::DecodeStatus::ok)
                    << decode_path_name(path) << ", the view " << view.where;
                EXPECT_EQ(std::string(out.data(), got.size), want.text)
                    << decode_path_name(path) << ", the view " << view.where << ", on "
                    << testing::PrintToString(text);
            }
        }
    }
}

// A plain run of any length up to past four blocks of the widest vector, then escapes that
// put a '%' in every lane of the blocks after it: a path that takes any of those blocks for
// plain text, copying it as it is, shows here.
TEST(Differential, DenseEscapesAfterAPlainRun) {
    for (const char* unit : {"%41", "%20", "%2541", "a%42"}) {
        std::string escapes;
        while (escapes.size() < 300) escapes += unit;
        for (std::size_t run = 0; run <= 160; ++run) {
            const std::string text = varied_plain(run) + escapes;
            expect_same(text, " ");
            expect_same(text, "_");
        }
    }
}

TEST(Differential, EveryTwoByteEscape) {
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string tail{static_cast<char>(a), static_cast<char>(b)};
            expect_same("x%" + tail + "y", "<>");
            expect_same("%" + tail, " ");
        }
        expect_same(std::string("ab%") + static_cast<char>(a), " ");
    }
}

}  // namespace
