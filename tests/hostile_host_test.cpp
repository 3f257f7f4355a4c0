// The plugin under hosts that push it: many threads at once, callbacks that call back in,
// texts of tens of MiB, output no 32-bit host could take, and bindings switched under it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "plugin_fixture.h"

namespace {

// Every line in lines is a whole result or part of a whole, in-order help block.
void expect_whole_calls(const Lines& lines, std::size_t* results, std::size_t* helps) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "qv_result=result") {
            ASSERT_LE(i + kRegistration.size(), lines.size());
            ASSERT_EQ(Lines(lines.begin() + i, lines.begin() + i + kRegistration.size()),
                      kRegistration);
            i += kRegistration.size() - 1;
            ++*helps;
        } else {
            ASSERT_EQ(lines[i], "result=My Song.mp3") << "line " << i;
            ++*results;
        }
    }
}

TEST_F(PluginTest, CallsFromManyThreadsTakeTurns) {
    for (qvhost::CallbackModule* host : {&a_, &b_})
        host->set_item("*XVR FILE NAME", "My%20Song.mp3");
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
    expect_whole_calls(a_.lines(), &results, &helps);
    expect_whole_calls(b_.lines(), &results, &helps);
    EXPECT_EQ(results, static_cast<std::size_t>(kDecoders * kDecodes));
    EXPECT_EQ(helps, static_cast<std::size_t>(kHelpers * kHelps));
}

TEST_F(PluginTest, CallbackMayCallBackIntoThePluginOnTheSameThread) {
    a_.set_item("*XVR FILE NAME", "My%20Song.mp3");
    a_.set_reentry("*KEY SPACE", plugin_.help_entry(), a_.path());
    un20(a_);
    Lines want = kRegistration;
    want.push_back("result=My Song.mp3");
    EXPECT_EQ(a_.lines(), want) << "the nested qv_help runs inside un20's second look-up";

    forget(&a_, {{"*XVR FILE NAME", "My%20Song.mp3"}});
    a_.set_reentry("*XVR FILE NAME", plugin_.un20_entry(), a_.path());
    un20(a_);
    EXPECT_EQ(a_.lines(), (Lines{"result=My Song.mp3", "result=My Song.mp3"}));
}

TEST_F(PluginTest, HostWithNoValueForAnyKey) {
    un20(a_);
    EXPECT_EQ(a_.lines(), Lines{"result=*XVR FILE NAME"});
    forget(&a_, {{"*KEY INPUT", "*MISSING%20ITEM"}});
    un20(a_);
    EXPECT_EQ(a_.lines(), Lines{"result=*MISSING ITEM"});
}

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
    forget(&a_, {{"*XVR FILE NAME", "a%20b"}});
    un20(a_);
    EXPECT_EQ(a_.lines(), Lines{"result=a b"});
}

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
    qvhost::CallbackModule none;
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
