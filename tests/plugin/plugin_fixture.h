// The plugin loaded afresh for each test, as a host process would load it, with two
// full callback modules, and the texts it is expected to send.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "decode/decode_paths.h"
#include "qvhost/stand_in_host.h"
#include "tests/plugin/plugin_texts.h"
#include "tests/support/test_modules.h"

// unit, one copy after another, times times.
inline std::string repeated(const std::string& unit, std::size_t times) {
    std::string all;
    all.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) all += unit;
    return all;
}

// The decoding path QUELDORA_DECODE_PATH asks the plugin to take, when it names one this
// processor lacks: the plugin would take another, so a suite run for that path is skipped.
inline const char* requested_path_missing() {
    const char* const requested = std::getenv("QUELDORA_DECODE_PATH");
    queldora::DecodePath path = queldora::DecodePath::portable;
    if (requested == nullptr || !queldora::decode_path_named(requested, &path)) return nullptr;
    return queldora::decode_path_available(path) ? nullptr : requested;
}

class PluginTest : public testing::Test {
protected:
    void SetUp() override {
        if (const char* path = requested_path_missing()) {
            GTEST_SKIP() << "this processor lacks the " << path << " path";
        }
        std::string error;
        ASSERT_EQ(plugin_.open(module_path(QUELDORA_PLUGIN_FILE), &error), qvhost::OpenStatus::ok)
            << error;
        open(&a_, QVCB_TEST_FILE);
        open(&b_, QVCB_ALT_FILE);
    }

    static void open(TestCallbackModule* module, const char* file) {
        open_test_module(module, file);
    }

    void un20(const TestCallbackModule& host) { plugin_.un20(host.path().c_str()); }
    void help(const TestCallbackModule& host) { plugin_.help(host.path().c_str()); }

    // Starts the host afresh: nothing seen yet, these items, this version.
    static void forget(TestCallbackModule* host, const std::map<std::string, std::string>& items,
                       int version = 20300) {
        host->reset();
        host->set_version(version);
        for (const auto& item : items) host->set_item(item.first, item.second);
    }

    // After a call that sent nothing, the next call on a_ works as ever.
    void expect_next_call_works() {
        forget(&a_, {{"*XVR FILE NAME", "a%20b"}});
        un20(a_);
        EXPECT_EQ(a_.lines(), Lines{"result=a b"}) << "the next call";
    }

    qvhost::Plugin plugin_;
    TestCallbackModule a_;
    TestCallbackModule b_;
};
