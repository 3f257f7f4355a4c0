// start_library, run here as a process's loading of the library runs it: it sets the
// first-call flag, and puts the decoder on the path QUELDORA_DECODE_PATH names, read then
// and not again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#if !defined(_WIN32)
#include <unistd.h>

#include <cstring>
#include <vector>

#include "tests/support/address_space_cap.h"
#endif
#include "decode/decode_paths.h"
#include "decode/decode_percent.h"
#include "host/host_table.h"
#include "queldora/startup.h"
#include "tests/support/case_name.h"
#include "tests/support/process_environment.h"
#include "tests/support/under_valgrind.h"

namespace {

using queldora::DecodePath;

constexpr char kSetting[] = "QUELDORA_DECODE_PATH";

#if !defined(_WIN32)
// While a test points this at values, the setting's next reads give them, one a read; every
// other read gives the environment's own.
std::vector<std::string>* scripted_values = nullptr;
std::size_t scripted_reads = 0;
#endif

}  // namespace

#if !defined(_WIN32)
// This program's getenv, in place of the C runtime's, which the library reads its setting
// through: a test can change the value between two reads, as another thread could.
extern "C" char* getenv(const char* name) noexcept {
    if (scripted_values != nullptr && scripted_reads < scripted_values->size() &&
        std::strcmp(name, kSetting) == 0) {
        return (*scripted_values)[scripted_reads++].data();
    }
    const std::size_t size = std::strlen(name);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, name, size) == 0 && (*entry)[size] == '=') {
            return *entry + size + 1;
        }
    }
    return nullptr;
}
#endif

namespace {

// Leaves the setting unset and the decoder on the best path, as every other test expects.
class StartLibrary : public testing::Test {
protected:
    void TearDown() override {
        set_environment(kSetting, nullptr);
        queldora::choose_decode_path("");
    }
};

TEST_F(StartLibrary, SetsTheFirstCallFlag) {
    queldora::first_call.store(false);
    queldora::start_library();
    EXPECT_TRUE(queldora::first_call.load());
}

struct PathCase {
    const char* name;
    std::string value;
    bool set;
    bool names_a_path;
    DecodePath path;  // when it names one
};

class StartLibraryPath : public StartLibrary, public testing::WithParamInterface<PathCase> {};

TEST_P(StartLibraryPath, DecodesOnTheNamedPathWhereThisProcessorHasItElseTheBest) {
    const PathCase& c = GetParam();
    const DecodePath expected = c.names_a_path && queldora::decode_path_available(c.path)
                                    ? c.path
                                    : queldora::decode_path_best();
    // Another path before, so that the start is seen to change it.
    queldora::choose_decode_path(expected == DecodePath::portable ? "" : "portable");
    set_environment(kSetting, c.set ? c.value.c_str() : nullptr);
    queldora::start_library();
    EXPECT_EQ(std::string(decode_path_name(queldora::decode_path_in_use())),
              decode_path_name(expected));
}

const PathCase kPathCases[] = {
    {"unset", "", false, false, DecodePath::portable},
    {"empty", "", true, false, DecodePath::portable},
    {"portable", "portable", true, true, DecodePath::portable},
    {"sse2", "sse2", true, true, DecodePath::sse2},
    {"ssse3", "ssse3", true, true, DecodePath::ssse3},
    {"avx2", "avx2", true, true, DecodePath::avx2},
    {"avx512", "avx512", true, true, DecodePath::avx512},
    {"upper_case", "PORTABLE", true, true, DecodePath::portable},
    {"mixed_case", "Sse2", true, true, DecodePath::sse2},
    {"unknown", "fastest", true, false, DecodePath::portable},
    {"name_and_more", "portable2", true, false, DecodePath::portable},
    {"longer_than_any_name", "portableportableportable", true, false, DecodePath::portable},
    // cmd keeps the blank of "set QUELDORA_DECODE_PATH=sse2 && host".
    {"blank_after", "sse2 ", true, true, DecodePath::sse2},
    {"tab_before", "\tSSSE3", true, true, DecodePath::ssse3},
    {"blanks_and_tabs_around", " \t avx2\t \t", true, true, DecodePath::avx2},
    {"blank_before", " portable", true, true, DecodePath::portable},
    // Values about the size of the stack buffer they are first read into, and one as
    // long as Windows lets a value be (32,767 bytes with its NUL).
    {"pad_to_63", "sse2" + std::string(59, ' '), true, true, DecodePath::sse2},
    {"pad_to_64", "sse2" + std::string(60, ' '), true, true, DecodePath::sse2},
    {"pad_to_65", std::string(61, '\t') + "avx2", true, true, DecodePath::avx2},
    {"pad_to_32766", std::string(16000, ' ') + "ssse3" + std::string(16761, '\t'), true, true,
     DecodePath::ssse3},
    {"long_and_no_name", std::string(100, ' ') + "sse2 x", true, false, DecodePath::portable},
    {"only_blanks_and_tabs", " \t ", true, false, DecodePath::portable},
    {"blank_inside", "sse2 x", true, false, DecodePath::portable},
    {"blank_inside_a_name", "avx 512", true, false, DecodePath::portable},
    {"newline_after", "sse2\n", true, false, DecodePath::portable},
    {"no_break_space_before", "\xA0sse2", true, false, DecodePath::portable},
};

INSTANTIATE_TEST_SUITE_P(Settings, StartLibraryPath, testing::ValuesIn(kPathCases), CaseName());

TEST_F(StartLibrary, ReadsTheSettingOnlyThen) {
    set_environment(kSetting, "portable");
    queldora::start_library();
    set_environment(kSetting, "avx512");
    char out[64];
    queldora::decode_percent_into("a%20b", " ", out, sizeof out);
    EXPECT_EQ(queldora::decode_path_in_use(), DecodePath::portable);
    set_environment(kSetting, nullptr);
    queldora::start_library();
    EXPECT_EQ(queldora::decode_path_in_use(), queldora::decode_path_best());
}

#if !defined(_WIN32)
// A value too long for the first read's room, which is `first` as it is read and `second`
// as it is read again, into memory of its own: one that grew in between counts as none, and
// one that shrank is taken as it is then. Each names the portable path.
struct ChangeCase {
    const char* name;
    std::string first;
    std::string second;
    bool taken;  // the second value is the setting; else there is none
};

class StartLibraryChangingValue : public StartLibrary,
                                  public testing::WithParamInterface<ChangeCase> {
protected:
    void TearDown() override {
        scripted_values = nullptr;
        StartLibrary::TearDown();
    }
};

TEST_P(StartLibraryChangingValue, TakesTheValueReadAgainOnlyWhereItFits) {
    const ChangeCase& c = GetParam();
    queldora::choose_decode_path("");
    std::vector<std::string> values = {c.first, c.second};
    scripted_values = &values;
    scripted_reads = 0;
    queldora::start_library();
    EXPECT_EQ(scripted_reads, 2u);
    EXPECT_EQ(queldora::decode_path_in_use(),
              c.taken ? DecodePath::portable : queldora::decode_path_best());
}

std::string portable_then_blanks(std::size_t size) {
    return "portable" + std::string(size - 8, ' ');
}

const ChangeCase kChangeCases[] = {
    {"grew_by_a_byte", portable_then_blanks(100), portable_then_blanks(101), false},
    {"grew_far", portable_then_blanks(100), portable_then_blanks(5000), false},
    {"shrank_by_a_byte", portable_then_blanks(100), portable_then_blanks(99), true},
    {"shrank_to_a_name", portable_then_blanks(100), "portable", true},
};

INSTANTIATE_TEST_SUITE_P(Values, StartLibraryChangingValue, testing::ValuesIn(kChangeCases),
                         CaseName());
#endif

#if !defined(_WIN32) && !defined(QUELDORA_SANITIZED)
// A value too long for the first read's room is read again into memory from malloc; when
// there is none, the value counts as unset, and the library still starts.
TEST_F(StartLibrary, ALongValueWithNoMemoryForItCountsAsNone) {
    if (under_valgrind()) {
        GTEST_SKIP() << "valgrind's allocator takes no notice of the cap";
    }
    constexpr std::size_t kHeadroom = std::size_t{1} << 20;
    if (!AddressSpaceCap(kHeadroom).holds()) {
        GTEST_SKIP() << "setrlimit(RLIMIT_AS) was accepted but not applied (as under qemu-user)";
    }
    set_environment(kSetting, ("portable" + std::string(100, ' ')).c_str());
    queldora::choose_decode_path("portable");
    queldora::first_call.store(false);
    // Every block malloc can still give, of every size class down to the smallest (large
    // ones first), taken under the cap: then start_library's own request fails. Kept in
    // static room, as a vector would need the heap.
    static void* taken[1 << 20];
    std::size_t count = 0;
    const auto take_all = [&count](std::size_t size) {
        while (count < sizeof taken / sizeof taken[0]) {
            void* const block = std::malloc(size);
            if (block == nullptr) return;
            taken[count++] = block;
        }
    };
    {
        AddressSpaceCap cap(kHeadroom);
        for (std::size_t size = std::size_t{1} << 20; size > 2048; size /= 2) take_all(size);
        for (std::size_t size = 2048; size >= 8; size -= 8) take_all(size);
        queldora::start_library();
    }
    const bool exhausted = count < sizeof taken / sizeof taken[0];
    for (std::size_t i = 0; i < count; ++i) std::free(taken[i]);
    ASSERT_TRUE(exhausted) << "the heap gave more blocks than there is room to keep";
    EXPECT_TRUE(queldora::first_call.load());
    EXPECT_EQ(queldora::decode_path_in_use(), queldora::decode_path_best());
}
#endif

}  // namespace
