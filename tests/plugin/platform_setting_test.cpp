// platform_setting: an environment variable's value copied into a buffer that ends where
// readable memory ends, so a write past its size faults; sizes from none to a few bytes,
// and values that fit with one byte to spare, exactly fill it or go past it. The length
// comes back whether the value fits or not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/platform.h"
#include "tests/support/case_name.h"
#include "tests/support/process_environment.h"

#include "tests/support/guarded_pages.h"

namespace {

constexpr char kName[] = "QUELDORA_TEST_SETTING";

void set_setting(const char* value) { set_environment(kName, value); }

struct SettingCase {
    const char* name;
    const char* value;  // null: unset
    std::size_t size;
    std::size_t length;  // what the call returns
    const char* read;    // what the buffer holds after: the value, or "" when it doesn't fit
};

class PlatformSetting : public testing::TestWithParam<SettingCase> {
protected:
    void TearDown() override { set_setting(nullptr); }
};

TEST_P(PlatformSetting, GivesTheLengthAndCopiesAValueThatFitsWithItsNulElseGivesEmpty) {
    const SettingCase& c = GetParam();
    GuardedPages pages;
    ASSERT_NE(pages.begin(), nullptr);
    std::memset(pages.begin(), 'x', pages.size());
    char* const buffer = pages.end() - c.size;
    set_setting(c.value);
    const std::size_t length = queldora::platform_setting(kName, buffer, c.size);
    EXPECT_EQ(length, c.length);
    if (c.size == 0) {
        EXPECT_EQ(buffer[-1], 'x') << "nothing written before the buffer either";
    } else {
        const std::size_t read = std::strlen(c.read);
        EXPECT_EQ(std::string(buffer, read + 1), std::string(c.read, read + 1));
    }
}

const SettingCase kSettingCases[] = {
    {"no_room_unset", nullptr, 0, 0, ""},
    {"no_room_empty", "", 0, 0, ""},
    {"no_room_one_byte", "a", 0, 1, ""},
    {"no_room_long", "portable", 0, 8, ""},
    {"room_for_nul_only_unset", nullptr, 1, 0, ""},
    {"room_for_nul_only_empty", "", 1, 0, ""},
    {"room_for_nul_only_one_byte", "a", 1, 1, ""},
    {"unset", nullptr, 16, 0, ""},
    {"empty", "", 16, 0, ""},
    {"one_byte", "a", 16, 1, "a"},
    {"high_bytes", "\xE9t\xE9", 16, 3, "\xE9t\xE9"},
    {"size_less_one", "abcdefghijklmno", 16, 15, "abcdefghijklmno"},
    {"size_exactly", "abcdefghijklmnop", 16, 16, ""},
    {"size_and_one", "abcdefghijklmnopq", 16, 17, ""},
    {"far_longer", "abcdefghijklmnopqrstuvwxyz0123456789", 16, 36, ""},
    {"two_bytes_of_two", "ab", 2, 2, ""},
    {"one_byte_of_two", "a", 2, 1, "a"},
    {"path_name", "avx512", 7, 6, "avx512"},
    {"path_name_no_room_for_nul", "avx512", 6, 6, ""},
};

INSTANTIATE_TEST_SUITE_P(Values, PlatformSetting, testing::ValuesIn(kSettingCases), CaseName());

}  // namespace
