// The tools' own GetTickCount64 slot: a call through the import, as the static thread
// library makes it, lands in this program, not in kernel32, and counts as the system does;
// where the system has no GetTickCount64, its 32-bit count goes on past the wrap.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>

#include "qvhost/xp_clock.h"
#include "tests/support/case_name.h"

namespace {

typedef ULONGLONG(WINAPI* TickCount64)(void);

TEST(XpClock, TheImportSlotIsTheProgramsOwnAndKeepsTheSystemsCount) {
    const TickCount64 through_slot = &GetTickCount64;
    HMODULE owner = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(through_slot), &owner));
    EXPECT_EQ(owner, GetModuleHandleA(nullptr)) << "the call goes to another module";

    const auto system = reinterpret_cast<TickCount64>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
    ASSERT_NE(system, nullptr);
    const ULONGLONG before = system();
    const ULONGLONG got = through_slot();
    const ULONGLONG after = system();
    EXPECT_LE(before, got);
    EXPECT_LE(got, after);
}

}  // namespace

struct WrapCase {
    const char* name;
    std::uint64_t last;
    std::uint32_t now;
    std::uint64_t wide;
};

class XpClockWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(XpClockWrap, CountsOnFromTheLastCount) {
    EXPECT_EQ(qvhost::widen_tick_count(GetParam().last, GetParam().now), GetParam().wide);
}

constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;  // 49.7 days of milliseconds

const WrapCase kWrapCases[] = {
    {"first_reading", 0, 1234, 1234},
    {"same_reading", 5000, 5000, 5000},
    {"later_reading", 5000, 9000, 9000},
    {"last_millisecond_before_the_wrap", 0xFFFFFF00, 0xFFFFFFFF, 0xFFFFFFFF},
    {"just_wrapped", 0xFFFFFFFF, 0, kWrap},
    {"across_the_wrap", 0xFFFFFF00, 0x100, kWrap + 0x100},
    {"after_one_wrap", kWrap + 10, 20, kWrap + 20},
    {"across_the_second_wrap", kWrap + 0xFFFFFFF0, 0x10, 2 * kWrap + 0x10},
    {"almost_a_whole_wrap_later", 100, 99, kWrap + 99},
};

INSTANTIATE_TEST_SUITE_P(Readings, XpClockWrap, testing::ValuesIn(kWrapCases), CaseName());

// A timed wait that straddles the wrap: its readings, a minute apart, each give a count a
// minute past the one before.
TEST(XpClock, AWaitAcrossTheWrapSeesTimeGoOn) {
    std::uint64_t count = 0xFFFFFFFFu - 5 * 60000;
    for (int minute = 0; minute < 10; ++minute) {
        const std::uint64_t next =
            qvhost::widen_tick_count(count, static_cast<std::uint32_t>(count + 60000));
        EXPECT_EQ(next, count + 60000) << "minute " << minute;
        count = next;
    }
}
