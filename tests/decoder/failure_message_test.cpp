// The message of a malformed escape, for any `bad`: the two bytes a malformed escape can have,
// fewer, and more than a failure ever gives. write_failure_message writes it within the
// message's fixed room and no further; failure_message, the whole-text decoder's, is the same.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "decode/decode_percent_text.h"
#include "decode/failure_message.h"
#include "tests/support/case_name.h"

namespace {

using namespace std::string_view_literals;

struct MessageCase {
    const char* name;
    std::string_view bad;
    std::string_view message;
};

const MessageCase kMessageCases[] = {
    {"none", "", "'$' is not a valid integer value"},
    {"one", "G", "'$G' is not a valid integer value"},
    {"two", "zz", "'$zz' is not a valid integer value"},
    {"only_the_first_two_of_three", "zzq", "'$zz' is not a valid integer value"},
    {"only_the_first_two_of_many", "%4%41%20 and a long tail",
     "'$%4' is not a valid integer value"},
    {"nul_first", "\0x"sv, "'$\0x' is not a valid integer value"sv},
    {"nul_and_high_byte", "\0\xC3"sv, "'$\0\xC3' is not a valid integer value"sv},
};

class FailureMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(FailureMessage, PutsTheBadBytesInTheFixedTextWithinItsRoom) {
    const MessageCase& c = GetParam();
    constexpr std::size_t kGuard = 16;
    std::string buffer(queldora::kFailureMessageMax + kGuard, '#');
    const std::size_t size = queldora::write_failure_message(c.bad, buffer.data());
    EXPECT_EQ(buffer.substr(0, size), c.message);
    EXPECT_LE(size, queldora::kFailureMessageMax);
    EXPECT_EQ(buffer.substr(queldora::kFailureMessageMax), std::string(kGuard, '#'));
    EXPECT_EQ(queldora::failure_message(c.bad), c.message);
}

INSTANTIATE_TEST_SUITE_P(AnyBad, FailureMessage, testing::ValuesIn(kMessageCases), CaseName());

}  // namespace
