// bind_host and the version gate against callback modules whose exports and version each test
// picks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/host_table.h"
#include "qvhost/dynlib.h"
#include "qvhost/stand_in_host.h"
#include "tests/support/case_name.h"
#include "tests/support/deadline.h"
#include "tests/support/one_processor.h"
#include "tests/support/test_modules.h"
#include "tests/support/under_valgrind.h"

namespace {

using queldora::host_table;
using queldora::host_version_ok;
using queldora::HostTable;

bool same(const HostTable& a, const HostTable& b) {
    return a.getdata == b.getdata && a.setdata == b.setdata && a.getver == b.getver;
}

class HostLink : public testing::Test {
protected:
    void SetUp() override {
        host_table.store(HostTable{nullptr, nullptr, nullptr});
        open(&full_, QVCB_TEST_FILE);
        open(&alt_, QVCB_ALT_FILE);
    }

    static void open(TestCallbackModule* module, const char* file) {
        open_test_module(module, file);
    }

    // The address the module at path exports under name, as the system reports it.
    static void* export_of(const TestCallbackModule& module, const char* name) {
        void* library = qvhost::dynlib_open(module.path(), nullptr);
        void* address = qvhost::dynlib_symbol(library, name);
        qvhost::dynlib_close(library);
        return address;
    }

    // Binds to module and gives the slots bound, which must be what host_table now holds.
    static HostTable bind(const TestCallbackModule& module) {
        HostTable bound{};
        EXPECT_TRUE(queldora::bind_host(module.path().c_str(), &bound));
        EXPECT_TRUE(same(bound, host_table.load()));
        return bound;
    }

    TestCallbackModule full_;
    TestCallbackModule alt_;
};

// A module bound after another: each slot holds the export of that name the module has, or
// null where it has none, and binding calls nothing. A table without qv_getver fails the
// version gate without calling anything either.
struct BindCase {
    const char* name;
    const char* file;
    bool bound_before;  // full_ bound first
    bool has_getdata_and_setdata;
    bool has_getver;
};

class HostBinding : public HostLink, public testing::WithParamInterface<BindCase> {};

TEST_P(HostBinding, FillsEachSlotWithTheModulesExportOrNull) {
    const BindCase& c = GetParam();
    if (c.bound_before) bind(full_);
    TestCallbackModule module;
    open(&module, c.file);
    const HostTable slots = bind(module);
    EXPECT_EQ(reinterpret_cast<void*>(slots.getdata), export_of(module, "qv_getdata"));
    EXPECT_EQ(reinterpret_cast<void*>(slots.setdata), export_of(module, "qv_setdata"));
    EXPECT_EQ(reinterpret_cast<void*>(slots.getver), export_of(module, "qv_getver"));
    EXPECT_EQ(slots.getdata != nullptr, c.has_getdata_and_setdata);
    EXPECT_EQ(slots.setdata != nullptr, c.has_getdata_and_setdata);
    EXPECT_EQ(slots.getver != nullptr, c.has_getver);
    if (!c.has_getver) {
        EXPECT_FALSE(host_version_ok(slots));
    }
    EXPECT_TRUE(module.calls().empty()) << "binding calls no callback";
    EXPECT_TRUE(full_.calls().empty());
}

const BindCase kBindCases[] = {
    {"full", QVCB_TEST_FILE, false, true, true},
    {"second_replaces_the_first", QVCB_ALT_FILE, true, true, true},
    {"none", QVCB_NONE_FILE, true, false, false},
    {"no_getver", QVCB_NO_GETVER_FILE, false, true, false},
};

INSTANTIATE_TEST_SUITE_P(Modules, HostBinding, testing::ValuesIn(kBindCases), CaseName());

TEST_F(HostLink, UnloadableModuleLeavesTheTableAsItWas) {
    const HostTable before = bind(full_);
    HostTable bound = before;
    EXPECT_FALSE(queldora::bind_host(missing_module_path().c_str(), &bound));
    EXPECT_FALSE(queldora::bind_host(nullptr, &bound));
    EXPECT_TRUE(same(host_table.load(), before));
    EXPECT_TRUE(same(bound, before));
}

TEST_F(HostLink, BindingKeepsTheModuleLoaded) {
    // A module no other test here binds: once bound, it stays loaded with its state after
    // its only other user lets go of it. Unloaded, it would come back with no calls logged.
    TestCallbackModule module;
    open(&module, QVCB_NO_GETDATA_FILE);
    const HostTable slots = bind(module);
    ASSERT_NE(slots.getver, nullptr);
    slots.getver();
    const std::string path = module.path();
    module.close();
    std::string error;
    ASSERT_EQ(module.open(path, &error), qvhost::OpenStatus::ok) << error;
    EXPECT_EQ(module.calls(), std::vector<std::string>{"qv_getver"});
}

TEST_F(HostLink, ConcurrentReadersSeeOneBindingWholeNeverAMix) {
    const HostTable a = bind(full_);
    const HostTable b = bind(alt_);
    constexpr int kStores = 200000;
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::vector<std::thread> readers;
    readers.reserve(3);
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const HostTable seen = host_table.load();
                if (!same(seen, a) && !same(seen, b)) mixed.fetch_add(1);
            }
        });
    }
    std::thread other_writer([&] {
        for (int i = 0; i < kStores; ++i) host_table.store(i % 2 ? a : b);
    });
    for (int i = 0; i < kStores; ++i) host_table.store(i % 2 ? b : a);
    other_writer.join();
    done.store(true);
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(mixed.load(), 0);
}

// Two stores at once take turns even when the first is stopped halfway. Both writers run
// on one processor, so that a time slice ending inside a store hands the processor to the
// other writer while that store is under way. A store that went ahead then, and was itself
// stopped halfway, would leave the sequence odd once both had finished, and every later
// load would wait forever for a store that has ended. A round lasts until the processor
// has gone from one writer to the other and back: later handovers could undo that harm as
// well as do it, and the load at the round's end would miss it.
TEST_F(HostLink, StoresStoppedHalfwayByTheOtherWriterLeaveTheTableReadable) {
    const HostTable a = bind(full_);
    const HostTable b = bind(alt_);
    const ProcessorMask processor = one_allowed_processor();
    constexpr int kRounds = 10, kHandovers = 2;
    // valgrind runs one thread at a time and hands over where the running one blocks or
    // yields, hardly ever at the end of its time slice: there the writers yield after each
    // store, or a round could last many seconds. A store is then seldom stopped halfway, and
    // under valgrind the test checks little more than memory.
    const bool yield_after_store = under_valgrind();
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> pinned{0}, handovers{0};
        std::atomic<unsigned> progress[2] = {{0}, {0}};
        // Each writer steps its progress as it starts and ends a store, and a change in the
        // other's since it last looked means the other ran in between: one handover.
        // Relaxed, to keep the time between stores short: on one processor the writers see
        // each other's steps in order anyway.
        auto writer = [&](int id, const HostTable& first, const HostTable& second) {
            if (pin_this_thread(processor)) pinned.fetch_add(1);
            unsigned steps = 0, seen = 0;
            auto step = [&] {
                progress[id].store(++steps, std::memory_order_relaxed);
                const unsigned now = progress[1 - id].load(std::memory_order_relaxed);
                if (now != seen) {
                    seen = now;
                    handovers.fetch_add(1);
                }
            };
            for (int i = 0; handovers.load(std::memory_order_relaxed) < kHandovers; ++i) {
                step();
                host_table.store(i % 2 ? second : first);
                step();
                if (yield_after_store) std::this_thread::yield();
            }
        };
        std::thread one(writer, 0, a, b);
        std::thread other(writer, 1, b, a);
        one.join();
        other.join();
        ASSERT_EQ(pinned.load(), 2) << "the writers could not be pinned to one processor";
        HostTable seen{};
        within_seconds(10, "a load after two writers' stores", [&] { seen = host_table.load(); });
        ASSERT_TRUE(same(seen, a) || same(seen, b)) << "a mix of two bindings, round " << round;
    }
}

struct GateCase {
    const char* name;
    std::int32_t version;
    bool passes;
};

class VersionGate : public HostLink, public testing::WithParamInterface<GateCase> {};

TEST_P(VersionGate, ComparesSignedAgainst20300CallingGetverOnce) {
    full_.set_version(GetParam().version);
    EXPECT_EQ(host_version_ok(bind(full_)), GetParam().passes);
    EXPECT_EQ(full_.calls(), std::vector<std::string>{"qv_getver"});
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionGate,
    testing::Values(GateCase{"v20299", 20299, false}, GateCase{"v20300", 20300, true},
                    GateCase{"v20301", 20301, true}, GateCase{"v0", 0, false},
                    GateCase{"minus1", -1, false}, GateCase{"int32_min", INT32_MIN, false},
                    GateCase{"int32_max", INT32_MAX, true}, GateCase{"v203", 203, false}),
    CaseName());

}  // namespace
