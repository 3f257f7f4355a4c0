// write_failure_message for any `bad`: the two bytes a malformed escape can have, fewer, and
// more than a failure ever gives, each written within the message's fixed room and no further.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "queldora/failure_message.h"

namespace {

using namespace std::string_view_literals;

struct MessageCase {
    std::string_view bad;
    std::string_view message;
};

const MessageCase kMessageCases[] = {
    {"", "'$' is not a valid integer value"},
    {"z", "'$z' is not a valid integer value"},
    {"zz", "'$zz' is not a valid integer value"},
    {"zzq", "'$zz' is not a valid integer value"},
    {"%4%41%20 and a long tail", "'$%4' is not a valid integer value"},
    {"\0x"sv, "'$\0x' is not a valid integer value"sv},
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.bad.size() << " bytes"; }

class FailureMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(FailureMessage, FitsItsRoomWhateverTheBadBytes) {
    const MessageCase& c = GetParam();
    constexpr std::size_t kGuard = 16;
    std::string buffer(queldora::kFailureMessageMax + kGuard, '#');
    const std::size_t size = queldora::write_failure_message(c.bad, buffer.data());
    EXPECT_EQ(buffer.substr(0, size), c.message);
    EXPECT_LE(size, queldora::kFailureMessageMax);
    EXPECT_EQ(buffer.substr(queldora::kFailureMessageMax), std::string(kGuard, '#'));
}

INSTANTIATE_TEST_SUITE_P(AnyBad, FailureMessage, testing::ValuesIn(kMessageCases));

}  // namespace
