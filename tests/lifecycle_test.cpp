// The plugin loaded and freed thousands of times in one process, as a host that rescans
// its plugins would: each load starts afresh, and the cycles leave behind no thread-local
// slot and no heap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "plugin_fixture.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <malloc.h>
#include <windows.h>
#else
#include <malloc.h>
#endif

namespace {

#if defined(_WIN32)
// The index the next TlsAlloc would give.
unsigned long next_tls_index() {
    const DWORD index = TlsAlloc();
    TlsFree(index);
    return index;
}

// Bytes in use on the C runtime's heap, block by block.
std::size_t heap_in_use() {
    _HEAPINFO info{};
    std::size_t used = 0;
    while (_heapwalk(&info) == _HEAPOK) {
        if (info._useflag == _USEDENTRY) used += info._size;
    }
    return used;
}
#else
unsigned long next_tls_index() { return 0; }

std::size_t heap_in_use() { return mallinfo2().uordblks; }
#endif

bool heap_is_measurable() {
#if defined(QUELDORA_SANITIZED)
    return false;  // the sanitizers keep their own heap
#else
    return std::getenv("QUELDORA_UNDER_VALGRIND") == nullptr;
#endif
}

TEST(Lifecycle, LoadCallFreeCyclesStartAfreshAndLeaveNothingBehind) {
    qvhost::CallbackModule host;
    open_test_module(&host, QVCALLBACKS_FILE);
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
    cycle();  // the test's own first-time allocations happen here
    const unsigned long tls_before = next_tls_index();
    const std::size_t heap_before = heap_in_use();

    const int cycles = std::getenv("QUELDORA_UNDER_VALGRIND") != nullptr ? 200 : 5000;
    for (int i = 0; i < cycles; ++i) {
        cycle();
        if (HasFatalFailure()) FAIL() << "cycle " << i;
    }

    EXPECT_EQ(next_tls_index(), tls_before);
    if (heap_is_measurable()) {
        const std::size_t heap_after = heap_in_use();
        EXPECT_LE(heap_after, heap_before + std::size_t{64} * 1024)
            << "from " << heap_before << " to " << heap_after << " bytes in use";
    }
}

}  // namespace
