// start_library, run here as a process's loading of the library runs it: it sets the
// first-call flag, and puts the decoder on the path QUELDORA_DECODE_PATH names, read then
// and not again.
#include <gtest/gtest.h>

#include <string>

#include "decode/decode_paths.h"
#include "host/host_table.h"
#include "queldora/startup.h"

#include "environment.h"

namespace {

using queldora::DecodePath;

// Drives start_library directly and looks at the process-wide state it leaves: the first-call flag
// and the decode path in use. The parameterized cases set the environment variable, start the
// library, then compare the path in use with the one the table row calls for. Order matters
// throughout, since a setting counts only if it is in place before start_library runs.
constexpr char kSetting[] = "QUELDORA_DECODE_PATH";

class StartLibrary : public testing::Test {
protected:
    // Unsets the variable after each test, so no setting leaks into the next one. The path in use
    // stays as the last start_library left it.
    void TearDown() override { set_environment(kSetting, nullptr); }
};

TEST_F(StartLibrary, SetsTheFirstCallFlag) {
    // Cleared first, as an earlier start may have left the flag true and the check would then
    // prove nothing.
    queldora::first_call.store(false);
    queldora::start_library();
    EXPECT_TRUE(queldora::first_call.load());
}

struct PathCase {
    const char* name;
    const char* value;  // null: unset
    bool names_a_path;
    DecodePath path;  // when it names one
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class StartLibraryPath : public StartLibrary, public testing::WithParamInterface<PathCase> {};

TEST_P(StartLibraryPath, DecodesOnTheNamedPathWhereThisProcessorHasItElseTheBest) {
    const PathCase& c = GetParam();
    // names_a_path is tested first, so the path in a row that names none is only a filler:
    // "unknown" holds portable but expects decode_path_chosen(). A named path this processor lacks
    // expects the same.
    const DecodePath expected = c.names_a_path && queldora::decode_path_available(c.path)
                                    ? c.path
                                    : queldora::decode_path_chosen();
    set_environment(kSetting, c.value);
    queldora::start_library();
    EXPECT_EQ(decode_path_name(queldora::decode_path_in_use()), decode_path_name(expected));
}

// Names match in any letter case but only whole: "PORTABLE" selects portable, while "portable2"
// counts as no name.
const PathCase kPathCases[] = {
    {"unset", nullptr, false, DecodePath::portable},
    {"empty", "", false, DecodePath::portable},
    {"portable", "portable", true, DecodePath::portable},
    {"sse2", "sse2", true, DecodePath::sse2},
    {"ssse3", "ssse3", true, DecodePath::ssse3},
    {"avx2", "avx2", true, DecodePath::avx2},
    {"avx512", "avx512", true, DecodePath::avx512},
    {"upper_case", "PORTABLE", true, DecodePath::portable},
    {"mixed_case", "Sse2", true, DecodePath::sse2},
    {"unknown", "fastest", false, DecodePath::portable},
    {"name_and_more", "portable2", false, DecodePath::portable},
    {"longer_than_any_name", "portableportableportable", false, DecodePath::portable},
};

INSTANTIATE_TEST_SUITE_P(Settings, StartLibraryPath, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(StartLibrary, ReadsTheSettingOnlyThen) {
    set_environment(kSetting, "portable");
    queldora::start_library();
    set_environment(kSetting, "avx512");
    char out[64];
    // Decoding after the variable has changed shows that a decode doesn't read it again; the
    // decoded text itself is not checked.
    queldora::decode_percent_into("a%20b", " ", out, sizeof out);
    EXPECT_EQ(queldora::decode_path_in_use(), DecodePath::portable);
    set_environment(kSetting, nullptr);
    queldora::start_library();
    EXPECT_EQ(queldora::decode_path_in_use(), queldora::decode_path_chosen());
}

}  // namespace
