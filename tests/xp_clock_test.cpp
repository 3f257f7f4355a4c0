// The tools' own GetTickCount64 slot: a call through the import, as the static thread
// library makes it, lands in this program, not in kernel32, and counts as the system does.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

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
