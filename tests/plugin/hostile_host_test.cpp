// The plugin under hosts that push it: many threads at once, callbacks that call back in,
// texts of tens of MiB, output no 32-bit host could take, and bindings switched under it.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin/plugin_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/deadline.h"
#include "tests/support/reference_decode.h"

#if defined(_WIN32)
#include <malloc.h>
#endif

namespace {

// Each thread's lines, in a module, come as whole calls: a result line, or the four
// lines of a help call in order. Counts the results and helps.
void expect_whole_calls(const TestCallbackModule& module, std::size_t* results,
                        std::size_t* helps) {
    for (const auto& thread : module.lines_by_thread()) {
        const Lines& lines = thread.second;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == "qv_result=result") {
                ASSERT_LE(i + kRegistration.size(), lines.size());
                ASSERT_EQ(Lines(lines.begin() + i, lines.begin() + i + kRegistration.size()),
                          kRegistration);
                i += kRegistration.size() - 1;
                ++*helps;
            } else {
                ASSERT_EQ(lines[i], "result=My Song.mp3") << "thread " << thread.first;
                ++*results;
            }
        }
    }
}

TEST_F(PluginTest, CallsFromManyThreadsAtOnceEachComeWhole) {
    for (TestCallbackModule* host : {&a_, &b_}) host->set_item("*XVR FILE NAME", "My%20Song.mp3");
    constexpr int kDecoders = 4, kDecodes = 300, kHelpers = 2, kHelps = 60;
    std::vector<std::thread> threads;
    threads.reserve(kDecoders + kHelpers);
    for (int t = 0; t < kDecoders; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < kDecodes; ++i) un20(a_);
        });
    }
    for (int t = 0; t < kHelpers; ++t) {
        // qv_help rebinds, so un20 results land on whichever module it bound last.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kHelps; ++i) help((i + t) % 2 ? b_ : a_);
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::size_t results = 0, helps = 0;
    expect_whole_calls(a_, &results, &helps);
    expect_whole_calls(b_, &results, &helps);
    EXPECT_EQ(results, static_cast<std::size_t>(kDecoders * kDecodes));
    EXPECT_EQ(helps, static_cast<std::size_t>(kHelpers * kHelps));
}

// A host callback that calls back into the plugin, on the calling thread or on another
// thread that it waits for. The nested call runs whole; the outer one goes on with the
// callbacks it started with, even when the nested qv_help bound another module.
struct ReentryCase {
    const char* name;
    TestCallbackModule::Thread thread;
    bool nested_help;  // qv_help on module b; otherwise un20 on module a
    const char* key;   // the look-up during which the host calls in
};

class Reentry : public PluginTest, public testing::WithParamInterface<ReentryCase> {};

TEST_P(Reentry, NestedCallRunsWholeAndTheOuterCallGoesOn) {
    const ReentryCase& c = GetParam();
    for (const bool gate_passed_before : {false, true}) {
        forget(&a_, {{"*XVR FILE NAME", "My%20Song.mp3"}});
        if (gate_passed_before) {
            help(a_);  // binds a again, after the nested qv_help of the first round
            un20(a_);
        }
        a_.clear_log();
        forget(&b_, {});
        if (c.nested_help) {
            a_.set_reentry(c.key, plugin_.help_entry(), b_.path(), c.thread);
        } else {
            a_.set_reentry(c.key, plugin_.un20_entry(), a_.path(), c.thread);
        }
        within_seconds(60, "the call", [this] { un20(a_); });
        if (c.nested_help) {
            EXPECT_EQ(b_.lines(), kRegistration) << gate_passed_before;
            EXPECT_EQ(a_.lines(), Lines{"result=My Song.mp3"}) << gate_passed_before;
        } else {
            EXPECT_EQ(a_.lines(), (Lines{"result=My Song.mp3", "result=My Song.mp3"}))
                << gate_passed_before;
        }
    }
}

using Thread = TestCallbackModule::Thread;
const ReentryCase kReentryCases[] = {
    {"help_same_thread", Thread::same, true, "*KEY SPACE"},
    {"help_other_thread", Thread::other, true, "*KEY SPACE"},
    {"help_other_thread_first_look_up", Thread::other, true, "*KEY INPUT"},
    {"un20_same_thread", Thread::same, false, "*XVR FILE NAME"},
    {"un20_other_thread", Thread::other, false, "*XVR FILE NAME"},
    {"un20_other_thread_first_look_up", Thread::other, false, "*KEY INPUT"},
};

INSTANTIATE_TEST_SUITE_P(Hosts, Reentry, testing::ValuesIn(kReentryCases), CaseName());

TEST_F(PluginTest, TensOfMiBComeBackWhole) {
    constexpr std::size_t kUnits = 1u << 20;  // 32 MiB of names
    const std::string name = repeated("My%20Song%20-%20Caf%C3%A9.mp3/.", kUnits);
    a_.set_item("*XVR FILE NAME", name);
    un20(a_);
    const Lines lines = a_.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0] == "result=" + repeated("My Song - Caf\xC3\xA9.mp3/.", kUnits));
}

TEST_F(PluginTest, OutputNo32BitHostCouldTakeIsRefused) {
    // About 40 million "%20" with a 120-byte space text: 4.8 GB of output.
    a_.set_item("*XVR FILE NAME", repeated("%20", 40000000));
    a_.set_item("*KEY SPACE", std::string(120, '_'));
    un20(a_);
    EXPECT_TRUE(a_.lines().empty());
    expect_next_call_works();
}

#if !defined(QUELDORA_TSAN)
// A host's other thread rewrites one of its texts while un20 reads it: the file name, the
// "input" parameter short (copied whole) or long (split, its plain start found first), or
// "space". Bytes at some places flip between two values all the while, so every "%20" may
// be "%21" in the next read, a plain start may end sooner or later, and a NUL may come and go,
// changing a text's length. The results are garbage, but the plugin must never write
// outside its own buffers (the AddressSanitizer build checks each write; on Windows the C
// runtime checks its heap), and the next call works. ThreadSanitizer would rightly call
// the host's rewriting a race, so it sits this out.
struct RewriteCase {
    const char* name;
    std::map<std::string, std::string> items;
    const char* key;                  // the item the other thread rewrites
    std::vector<std::size_t> places;  // the bytes of it that flip
    char a, b;                        // between these two
};

// The second digit of each of the first n escapes of "%20%20...".
std::vector<std::size_t> second_digits(std::size_t n) {
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < n; ++i) places.push_back(3 * i + 2);
    return places;
}

const RewriteCase kRewriteCases[] = {
    {"file_name_escapes",
     {{"*XVR FILE NAME", repeated("%20", 300)}, {"*KEY SPACE", std::string(100, '_')}},
     "*XVR FILE NAME",
     second_digits(300),
     '0',
     '1'},
    {"file_name_length",
     {{"*XVR FILE NAME", repeated("%20", 300)}, {"*KEY SPACE", "_"}},
     "*XVR FILE NAME",
     {32, 452, 899},
     '0',
     '\0'},
    {"short_input_for_a_blank",
     {{"*KEY INPUT", repeated("%20", 60)}},
     "*KEY INPUT",
     second_digits(60),
     '0',
     '1'},
    {"short_input_length",
     {{"*KEY INPUT", repeated("%20", 60)}, {"*KEY SPACE", "<->"}},
     "*KEY INPUT",
     {1, 100, 178},
     '2',
     '\0'},
    {"long_input_growing",
     {{"*KEY INPUT", repeated("%20", 300)}, {"*KEY SPACE", std::string(100, '_')}},
     "*KEY INPUT",
     second_digits(300),
     '0',
     '1'},
    {"long_input_plain_start",
     {{"*KEY INPUT", std::string(400, 'p') + repeated("%20", 200)}},
     "*KEY INPUT",
     {0, 10, 200, 399, 400, 403},
     'p',
     '%'},
    {"long_input_length",
     {{"*KEY INPUT", std::string(400, 'p') + repeated("%20", 200)}, {"*KEY SPACE", "<->"}},
     "*KEY INPUT",
     {1, 300, 399},
     'p',
     '\0'},
    {"space_length",
     {{"*XVR FILE NAME", repeated("%20", 300)}, {"*KEY SPACE", std::string(100, '_')}},
     "*KEY SPACE",
     {0, 1, 3, 99},
     '_',
     '\0'},
};

class RewrittenText : public PluginTest, public testing::WithParamInterface<RewriteCase> {};

TEST_P(RewrittenText, StaysInsideThePluginsBuffersAndTheNextCallWorks) {
    const RewriteCase& c = GetParam();
    forget(&a_, c.items);
    un20(a_);
    const auto space = c.items.find("*KEY SPACE");
    const auto input = c.items.find("*KEY INPUT");
    const std::string text =
        (input != c.items.end() ? input : c.items.find("*XVR FILE NAME"))->second;
    ASSERT_EQ(a_.lines(),
              Lines{"result=" +
                    reference::decode(text, space != c.items.end() ? space->second : " ").text});

    volatile char* const bytes = a_.item_buffer(c.key);
    const char flip = static_cast<char>(c.a ^ c.b);
    std::atomic<bool> done{false};
    std::thread rewriter([&c, bytes, flip, &done] {
        while (!done.load(std::memory_order_relaxed)) {
            for (const std::size_t place : c.places) {
                bytes[place] = static_cast<char>(bytes[place] ^ flip);
            }
        }
    });
    for (int call = 0; call < 400; ++call) {
        un20(a_);
        if (call % 100 == 0) a_.clear_log();
    }
    done.store(true);
    rewriter.join();
#if defined(_WIN32)
    EXPECT_EQ(_heapchk(), _HEAPOK);
#endif
    expect_next_call_works();
}

INSTANTIATE_TEST_SUITE_P(Texts, RewrittenText, testing::ValuesIn(kRewriteCases), CaseName());
#endif

// A run of calls over different modules; each step says which module gets which lines.
struct Step {
    enum Call { kUn20, kHelp };
    Call call;
    int version;
    const char* module;  // "a", "b", "missing" or "none"
    const char* expect_in_a;
    const char* expect_in_b;
};

TEST_F(PluginTest, HelpAndUn20InterleavedOverDifferentModules) {
    TestCallbackModule none;
    open(&none, QVCB_NONE_FILE);
    // clang-format off
    const Step steps[] = {
        {Step::kUn20, 20300, "missing", "", ""},
        {Step::kHelp, 20300, "b", "", "help"},
        {Step::kUn20, 20300, "none", "", ""},            // still a first call: binds, fails
        {Step::kUn20, 20299, "a", "error", ""},          // binds, too old
        {Step::kUn20, 20300, "b", "", "result"},         // passes: first call over
        {Step::kHelp, 20299, "a", "old", ""},            // rebinds to a
        {Step::kUn20, 20300, "b", "result", ""},         // b's name unused; a's slots
        {Step::kHelp, 20300, "missing", "", ""},         // leaves a bound
        {Step::kUn20, 20300, "missing", "result", ""},
        {Step::kHelp, 20300, "b", "", "help"},
        {Step::kUn20, 20300, "a", "", "result"},
    };
    // clang-format on
    int index = 0;
    for (const Step& step : steps) {
        forget(&a_, {{"*XVR FILE NAME", "My%20Song.mp3"}}, step.version);
        forget(&b_, {{"*XVR FILE NAME", "My%20Song.mp3"}}, step.version);
        const std::string module = step.module;
        const std::string path = module == "a"      ? a_.path()
                                 : module == "b"    ? b_.path()
                                 : module == "none" ? none.path()
                                                    : missing_module_path();
        if (step.call == Step::kUn20) {
            plugin_.un20(path.c_str());
        } else {
            plugin_.help(path.c_str());
        }
        auto expected = [&](const std::string& what) {
            if (what == "help") return kRegistration;
            if (what == "old") return Lines{kOldHostHelp};
            if (what == "error") return Lines{kVersionError};
            if (what == "result") return Lines{"result=My Song.mp3"};
            return Lines{};
        };
        EXPECT_EQ(a_.lines(), expected(step.expect_in_a)) << "step " << index;
        EXPECT_EQ(b_.lines(), expected(step.expect_in_b)) << "step " << index;
        ++index;
    }
}

}  // namespace
