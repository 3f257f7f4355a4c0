// Naming a decoding path and putting the decoder on it: only a path this processor has, and
// any other text leaves the best one; and the path QUELDORA_DECODE_PATH names as the
// library starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "decode/decode_paths.h"
#include "decode/decode_percent.h"
#include "queldora/startup.h"

namespace {

using queldora::DecodePath;

// Puts the decoder back on the path every other test expects: the best one.
class DecodePathSelect : public testing::Test {
protected:
    // Runs even when an ASSERT ends the test early; the selection outlives the test, so later ones
    // would otherwise decode on the last path chosen.
    void TearDown() override { queldora::decode_path_select(""); }
};

TEST(DecodePathNames, EveryPathIsFoundByItsOwnName) {
    for (const DecodePath path : queldora::kDecodePaths) {
        DecodePath found = DecodePath::portable;
        ASSERT_TRUE(queldora::decode_path_named(queldora::decode_path_name(path), &found))
            << queldora::decode_path_name(path);
        EXPECT_EQ(found, path);
    }
}

// The text is a string_view so that a NUL inside it counts: "sse2\0"sv is five characters long and
// must be refused.
struct NameCase {
    std::string_view text;
    bool names;
    DecodePath path;
};

// Prints the text quoted and escaped, so that a NUL or a high byte can be read in a failure.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.text));
}

class DecodePathNamed : public testing::TestWithParam<NameCase> {};

TEST_P(DecodePathNamed, TakesThePathsNamesInAnyCaseAndNothingElse) {
    DecodePath found = DecodePath::avx512;
    EXPECT_EQ(queldora::decode_path_named(GetParam().text, &found), GetParam().names);
    EXPECT_EQ(found, GetParam().names ? GetParam().path : DecodePath::avx512)
        << "a text that names no path leaves *path alone";
}

using namespace std::string_view_literals;

// Blanks count here: "sse2 " names nothing. In "sse\x12" the last byte is '2' (0x32) without bit
// 0x20, so folding case by setting that bit in every byte would wrongly accept it. The cases go by
// number, since these texts can't serve as test names.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodePathNamed,
    testing::Values(
        NameCase{"portable", true, DecodePath::portable},
        NameCase{"PORTABLE", true, DecodePath::portable}, NameCase{"sse2", true, DecodePath::sse2},
        NameCase{"SSE2", true, DecodePath::sse2}, NameCase{"SsSe3", true, DecodePath::ssse3},
        NameCase{"avx2", true, DecodePath::avx2}, NameCase{"AVX2", true, DecodePath::avx2},
        NameCase{"avx22", false, {}}, NameCase{"avx2 ", false, {}},
        NameCase{"avx512", true, DecodePath::avx512}, NameCase{"AVX512", true, DecodePath::avx512},
        NameCase{"", false, {}}, NameCase{"sse", false, {}}, NameCase{"sse22", false, {}},
        NameCase{"ssse", false, {}}, NameCase{" sse2", false, {}}, NameCase{"sse2 ", false, {}},
        NameCase{"sse2\0"sv, false, {}}, NameCase{"avx", false, {}}, NameCase{"avx-512", false, {}},
        NameCase{"s\xD3sse3", false, {}}, NameCase{"sse\x12", false, {}},
        NameCase{"best", false, {}}));

TEST_F(DecodePathSelect, PutsTheDecoderOnEveryPathTheProcessorHas) {
    for (const DecodePath path : queldora::kDecodePaths) {
        const char* const name = queldora::decode_path_name(path);
        const DecodePath expected =
            queldora::decode_path_available(path) ? path : queldora::decode_path_chosen();
        EXPECT_EQ(queldora::decode_path_select(name), expected) << name;
        EXPECT_EQ(queldora::decode_path_in_use(), expected) << name;
        // The decoder still decodes, whatever the path.
        char out[16];
        const queldora::DecodeResult result =
            queldora::decode_percent_into("a%41%20b%2", " ", out, sizeof out);
        ASSERT_EQ(result.status, queldora::DecodeStatus::ok) << name;
        EXPECT_EQ(std::string(out, result.size), "aA b\x02") << name;
    }
}

TEST_F(DecodePathSelect, AnyOtherTextLeavesTheBestPath) {
    for (const std::string_view text : {""sv, "fastest"sv, "sse"sv, "avx512 "sv, "\0avx512"sv}) {
        queldora::decode_path_select("portable");
        EXPECT_EQ(queldora::decode_path_select(text), queldora::decode_path_chosen())
            << testing::PrintToString(std::string(text));
        EXPECT_EQ(queldora::decode_path_in_use(), queldora::decode_path_chosen());
    }
}

// Sets QUELDORA_DECODE_PATH in the environment the library reads (value null: unsets it).
void set_decode_path_setting(const char* value) {
#if defined(_WIN32)
    SetEnvironmentVariableA("QUELDORA_DECODE_PATH", value);
#else
    if (value != nullptr) {
        setenv("QUELDORA_DECODE_PATH", value, 1);
    } else {
        unsetenv("QUELDORA_DECODE_PATH");
    }
#endif
}

struct SettingCase {
    std::string value;
    bool names;
    DecodePath path;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << testing::PrintToString(c.value); }

class StartLibrary : public testing::TestWithParam<SettingCase> {
protected:
    void TearDown() override {
        set_decode_path_setting(nullptr);
        queldora::decode_path_select("");
    }
};

TEST_P(StartLibrary, TakesThePathTheSettingNamesWithBlanksAndTabsAroundItIgnored) {
    const SettingCase& c = GetParam();
    const DecodePath expected = c.names && queldora::decode_path_available(c.path)
                                    ? c.path
                                    : queldora::decode_path_chosen();
    // Another path before, so that the start is seen to change it.
    queldora::decode_path_select(expected == DecodePath::portable ? "" : "portable");
    set_decode_path_setting(c.value.c_str());
    queldora::start_library();
    EXPECT_EQ(std::string(decode_path_name(queldora::decode_path_in_use())),
              decode_path_name(expected));
}

INSTANTIATE_TEST_SUITE_P(Values, StartLibrary,
                         testing::Values(
                             // cmd keeps the blank of "set QUELDORA_DECODE_PATH=sse2 && host".
                             SettingCase{"sse2 ", true, DecodePath::sse2},
                             SettingCase{"\tSSSE3", true, DecodePath::ssse3},
                             SettingCase{" \t avx2\t \t", true, DecodePath::avx2},
                             SettingCase{" portable", true, DecodePath::portable},
                             // The longest value read, 63 characters, and one longer.
                             SettingCase{"sse2" + std::string(59, ' '), true, DecodePath::sse2},
                             SettingCase{"sse2" + std::string(60, ' '), false, {}},
                             SettingCase{" \t ", false, {}}, SettingCase{"sse2 x", false, {}},
                             SettingCase{"avx 512", false, {}}, SettingCase{"sse2\n", false, {}},
                             SettingCase{"\xA0sse2", false, {}}));

}  // namespace
