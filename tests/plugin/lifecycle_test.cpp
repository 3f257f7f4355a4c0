// The plugin loaded and freed thousands of times in one process, as a host that rescans
// its plugins would: each load starts afresh, and the cycles leave behind no thread-local
// slot and no heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "tests/plugin/plugin_fixture.h"
#include "tests/support/heap_in_use.h"
#include "tests/support/under_valgrind.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

#if defined(_WIN32)
// The index the next TlsAlloc would give.
unsigned long next_tls_index() {
    const DWORD index = TlsAlloc();
    TlsFree(index);
    return index;
}
#else
unsigned long next_tls_index() { return 0; }
#endif

// Runs cycle once for the test's own first-time allocations, then `cycles` times more (200
// at most under valgrind), and checks that those left the next free thread-local
// index where it was and the heap within 64 KiB of it.
template <class Cycle>
void expect_cycles_leave_nothing(const Cycle& cycle, int cycles) {
    cycle();
    const unsigned long tls_before = next_tls_index();
    const std::size_t heap_before = heap_in_use();
    if (under_valgrind()) cycles = std::min(cycles, 200);
    for (int i = 0; i < cycles; ++i) {
        cycle();
        if (testing::Test::HasFatalFailure()) FAIL() << "cycle " << i;
    }
    EXPECT_EQ(next_tls_index(), tls_before);
    if (heap_is_measurable()) {
        const std::size_t heap_after = heap_in_use();
        EXPECT_LE(heap_after, heap_before + std::size_t{64} * 1024)
            << "from " << heap_before << " to " << heap_after << " bytes in use";
    }
}

TEST(Lifecycle, LoadCallFreeCyclesStartAfreshAndLeaveNothingBehind) {
    TestCallbackModule host;
    open_test_module(&host, QVCB_TEST_FILE);
    host.set_item("*XVR FILE NAME", "My%20Song.mp3");
    const std::string plugin_path = module_path(QUELDORA_PLUGIN_FILE);

    // One cycle that passes the version gate: the first un20 after each load binds and
    // checks the version again.
    auto cycle = [&] {
        qvhost::Plugin plugin;
        std::string error;
        ASSERT_EQ(plugin.open(plugin_path, &error), qvhost::OpenStatus::ok) << error;
        plugin.un20(host.path().c_str());
        ASSERT_EQ(host.calls(),
                  (Lines{"qv_getver", "qv_getdata *KEY INPUT", "qv_getdata *KEY SPACE",
                         "qv_getdata *XVR FILE NAME", "qv_setdata result=My Song.mp3"}));
        host.clear_log();
    };
    expect_cycles_leave_nothing(cycle, 5000);
}

// The shipped callback module keeps the plugin's rules too: a host that loads it, drives it
// and frees it thousands of times is left with no thread-local slot and no heap fewer.
TEST(Lifecycle, TheShippedCallbackModuleLeavesNothingBehindEither) {
    auto cycle = [] {
        qvhost::CallbackModule module;
        std::string error;
        ASSERT_EQ(module.open(module_path(QVCALLBACKS_FILE), &error), qvhost::OpenStatus::ok)
            << error;
        module.reset();
        module.set_item("*XVR FILE NAME", std::string(5000, 'n'));
        ASSERT_EQ(module.line_count(), 0u);
    };
    expect_cycles_leave_nothing(cycle, 3000);
}

#if defined(_WIN32)
// How many FreeLibrary calls it takes until the module called name is unloaded: its
// load references; gives up at 1000.
int references_to(const char* name) {
    int references = 0;
    while (references < 1000) {
        HMODULE module = GetModuleHandleA(name);
        if (module == nullptr) break;
        FreeLibrary(module);
        ++references;
    }
    return references;
}

// mingw's own start-up code, in a DLL built with it, finds the host's libgcc_s_dw2-1.dll
// as the DLL loads and takes a reference on it, from inside the loader. The plugin has no
// start-up code: a host that holds that DLL (as any program built by mingw with its
// shared runtime does) holds it as often while the plugin is loaded, and after loading and
// freeing it, as before.
TEST(Lifecycle, LoadsAndFreesLeaveOtherModulesReferencesAsTheyWere) {
    // The callback module is built by mingw too: loaded first, it finds no libgcc to hold.
    TestCallbackModule host;
    open_test_module(&host, QVCB_TEST_FILE);
    host.set_item("*XVR FILE NAME", "My%20Song.mp3");
    const char kLibgcc[] = "libgcc_s_dw2-1.dll";
    const std::string libgcc = module_path(kLibgcc);
    ASSERT_EQ(GetModuleHandleA(kLibgcc), nullptr) << "this test program holds libgcc already";
    // Its references once loaded, which its own start-up code adds to, counted by
    // unloading it; then loaded once more, as before.
    ASSERT_NE(LoadLibraryA(libgcc.c_str()), nullptr) << GetLastError();
    const int loaded = references_to(kLibgcc);
    ASSERT_NE(LoadLibraryA(libgcc.c_str()), nullptr) << GetLastError();
    for (int i = 0; i < 100; ++i) {
        qvhost::Plugin plugin;
        std::string error;
        ASSERT_EQ(plugin.open(module_path(QUELDORA_PLUGIN_FILE), &error), qvhost::OpenStatus::ok)
            << error;
        plugin.help(host.path().c_str());
        plugin.un20(host.path().c_str());
        ASSERT_EQ(host.lines().back(), "result=My Song.mp3");
    }
    EXPECT_EQ(references_to(kLibgcc), loaded) << "after the plugin's last free";

    // Nor does the plugin take one while it is loaded.
    ASSERT_NE(LoadLibraryA(libgcc.c_str()), nullptr) << GetLastError();
    qvhost::Plugin plugin;
    std::string error;
    ASSERT_EQ(plugin.open(module_path(QUELDORA_PLUGIN_FILE), &error), qvhost::OpenStatus::ok)
        << error;
    EXPECT_EQ(references_to(kLibgcc), loaded) << "while the plugin is loaded";
}
#endif

// Calls whose texts need the heap give back all they took: the file name's line, the
// "input" parameter's copy and line, and a line for a longer space text.
TEST(Lifecycle, CallsOnTheHeapGiveItAllBack) {
    if (!heap_is_measurable()) GTEST_SKIP() << "the heap is not this program's to measure here";
    TestCallbackModule host;
    open_test_module(&host, QVCB_TEST_FILE);
    qvhost::Plugin plugin;
    std::string error;
    ASSERT_EQ(plugin.open(module_path(QUELDORA_PLUGIN_FILE), &error), qvhost::OpenStatus::ok);
    const std::string text = repeated("a%20", 25000);
    const std::map<std::string, std::string> hosts[] = {
        {{"*XVR FILE NAME", text}},
        {{"*KEY INPUT", text}},
        {{"*KEY INPUT", text}, {"*KEY SPACE", "<blank>"}},
        {{"*KEY INPUT", "*ITEM"}, {"*ITEM", text}, {"*KEY SPACE", std::string(10, '_')}},
        // A key too long for the stack, naming an item longer still.
        {{"*KEY INPUT", "*" + std::string(2000, 'K')}, {"*" + std::string(2000, 'K'), text}},
    };
    for (const auto& items : hosts) {
        host.reset();
        for (const auto& item : items) host.set_item(item.first, item.second);
        plugin.un20(host.path().c_str());
        ASSERT_EQ(host.line_count(), 1u);
        host.clear_log();
        const std::size_t before = heap_in_use();
        for (int i = 0; i < 500; ++i) {
            plugin.un20(host.path().c_str());
            host.clear_log();
        }
        EXPECT_LE(heap_in_use(), before + std::size_t{64} * 1024) << items.begin()->first;
    }
}

}  // namespace
