// Naming a decoding path, choosing it and putting the decoder on it: only a path the processor
// has, and any other text leaves the best one.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>

#include "decode/decode_paths.h"
#include "decode/decode_percent.h"
#include "tests/support/case_name.h"

namespace {

using queldora::DecodePath;

// Puts the decoder back on the path every other test expects: the best one.
class DecodePathUse : public testing::Test {
protected:
    // gtest runs this after a failed ASSERT too, so a test that returns halfway through its loop
    // doesn't leave its path in use for later tests in the same process.
    void TearDown() override { queldora::decode_path_use(queldora::decode_path_best()); }
};

// The paths, in the order they are chosen in, are the ones a user is told of by name (the
// README's QUELDORA_DECODE_PATH and its table of paths), each found by that name.
TEST(DecodePathNames, AreTheBuildsListInItsOrder) {
    std::string names;
    for (const DecodePath path : queldora::kDecodePaths) {
        // The blank goes before each name but the first, so the build's string has to hold the
        // names parted by single blanks, with none at either end.
        names += (names.empty() ? "" : " ") + std::string(queldora::decode_path_name(path));
    }
    EXPECT_EQ(names, QUELDORA_BUILD_PATHS) << "decode/CMakeLists.txt lists the paths the rows give";
}

TEST(DecodePathNames, AreTheOnesAUserIsToldOf) {
    const char* const documented[] = {"portable", "sse2", "ssse3", "avx2", "avx512"};
    // The loop below indexes the build's list by this array's size, so unequal sizes have to end
    // the test here, before a read past the shorter one.
    ASSERT_EQ(std::size(queldora::kDecodePaths), std::size(documented));
    for (std::size_t i = 0; i < std::size(documented); ++i) {
        const DecodePath path = queldora::kDecodePaths[i];
        EXPECT_STREQ(queldora::decode_path_name(path), documented[i]);
        // Set afresh each round, so that a path found for one name can't pass for the next name's.
        DecodePath found = DecodePath::portable;
        ASSERT_TRUE(queldora::decode_path_named(documented[i], &found)) << documented[i];
        EXPECT_EQ(found, path) << documented[i];
    }
}

// name labels the row in gtest's output, while text is what gets looked up and may hold blanks,
// NUL or high bytes. path is read only where names is true, which is why the refused rows leave it
// as {}.
struct NameCase {
    const char* name;
    std::string_view text;
    bool names;
    DecodePath path;
};

class DecodePathNamed : public testing::TestWithParam<NameCase> {};

TEST_P(DecodePathNamed, TakesThePathsNamesInAnyCaseAndNothingElse) {
    DecodePath found = DecodePath::avx512;
    EXPECT_EQ(queldora::decode_path_named(GetParam().text, &found), GetParam().names);
    EXPECT_EQ(found, GetParam().names ? GetParam().path : DecodePath::avx512)
        << "a text that names no path leaves *path alone";
}

using namespace std::string_view_literals;

// The refused rows are near misses: a name cut short, one with a byte too many, a blank at either
// end. "sse2\0"sv keeps its NUL and is five bytes long; as a plain literal it would end at the NUL
// and be the valid "sse2". In "sse\x12" the last byte is 0x12, and 0x12 | 0x20 is 0x32, the digit
// '2', so a lookup that folds case by setting that bit in every byte would wrongly take it for
// "sse2".
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodePathNamed,
    testing::Values(
        NameCase{"portable", "portable", true, DecodePath::portable},
        NameCase{"PORTABLE", "PORTABLE", true, DecodePath::portable},
        NameCase{"sse2", "sse2", true, DecodePath::sse2},
        NameCase{"SSE2", "SSE2", true, DecodePath::sse2},
        NameCase{"SsSe3", "SsSe3", true, DecodePath::ssse3},
        NameCase{"avx2", "avx2", true, DecodePath::avx2},
        NameCase{"AVX2", "AVX2", true, DecodePath::avx2}, NameCase{"avx22", "avx22", false, {}},
        NameCase{"avx2_blank", "avx2 ", false, {}},
        NameCase{"avx512", "avx512", true, DecodePath::avx512},
        NameCase{"AVX512", "AVX512", true, DecodePath::avx512}, NameCase{"empty", "", false, {}},
        NameCase{"sse", "sse", false, {}}, NameCase{"sse22", "sse22", false, {}},
        NameCase{"ssse", "ssse", false, {}}, NameCase{"blank_sse2", " sse2", false, {}},
        NameCase{"sse2_blank", "sse2 ", false, {}}, NameCase{"sse2_nul", "sse2\0"sv, false, {}},
        NameCase{"avx", "avx", false, {}}, NameCase{"avx_dash_512", "avx-512", false, {}},
        NameCase{"s_D3_sse3", "s\xD3sse3", false, {}}, NameCase{"sse_12", "sse\x12", false, {}},
        NameCase{"best", "best", false, {}}),
    CaseName());

TEST_F(DecodePathUse, PutsTheDecoderOnEveryPathTheProcessorHas) {
    const queldora::CpuFeatures cpu = queldora::detect_cpu_features();
    for (const DecodePath path : queldora::kDecodePaths) {
        const char* const name = queldora::decode_path_name(path);
        // A path this processor lacks is still asked for by name, and the best one is then
        // expected in its place, so the loop passes on any machine.
        const DecodePath expected =
            queldora::decode_path_available(path) ? path : queldora::decode_path_best();
        const DecodePath chosen = queldora::decode_path_choose(name, cpu);
        EXPECT_EQ(chosen, expected) << name;
        queldora::decode_path_use(chosen);
        EXPECT_EQ(queldora::decode_path_in_use(), expected) << name;
        // The decoder still decodes, whatever the path.
        char out[16];
        // The input is ten bytes and a one-byte space text can't make it grow, so the 16 bytes of
        // out are enough. "%41" gives 'A', "%20" the blank, and "%2", cut off by the end, the byte
        // 0x02: five bytes in all.
        const queldora::DecodeResult result =
            queldora::decode_percent_into("a%41%20b%2", " ", out, sizeof out);
        ASSERT_EQ(result.status, queldora::DecodeStatus::ok) << name;
        EXPECT_EQ(std::string(out, result.size), "aA b\x02") << name;
    }
}

TEST(DecodePathChoose, AnyOtherTextLeavesTheBestPath) {
    const queldora::CpuFeatures cpu = queldora::detect_cpu_features();
    // The sv suffix keeps the NUL that begins the last text; without it that text would be empty,
    // the same as the first.
    for (const std::string_view text : {""sv, "fastest"sv, "sse"sv, "avx512 "sv, "\0avx512"sv}) {
        EXPECT_EQ(queldora::decode_path_choose(text, cpu), queldora::decode_path_best())
            << testing::PrintToString(std::string(text));
    }
}

// A path the processor lacks is not taken, even by name: the best it has is.
TEST(DecodePathChoose, TakesANamedPathOnlyWhereTheProcessorHasIt) {
    // The features are made by hand rather than detected, so these results are the same on every
    // machine. Choosing only returns a path here and nothing is put in use, so there is nothing to
    // restore afterwards.
    const queldora::CpuFeatures sse2_only{queldora::kCpuSse2};
    EXPECT_EQ(queldora::decode_path_choose("avx512", sse2_only), DecodePath::sse2);
    EXPECT_EQ(queldora::decode_path_choose("ssse3", sse2_only), DecodePath::sse2);
    // A named path the processor has is kept even where a better one is there: portable stays
    // portable and is not raised to sse2.
    EXPECT_EQ(queldora::decode_path_choose("portable", sse2_only), DecodePath::portable);
    // With no feature bit set, portable is what remains, whatever path is named.
    const queldora::CpuFeatures none{0};
    EXPECT_EQ(queldora::decode_path_choose("sse2", none), DecodePath::portable);
}

}  // namespace
