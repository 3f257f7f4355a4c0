// Where the tests find the plugin and the callback modules: beside the test program.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "qvhost/dynlib.h"
#include "qvhost/stand_in_host.h"
#include "tests/support/test_callback_module.h"

inline std::string module_path(const char* file_name) { return qvhost::program_dir() + file_name; }

// A path no module can be loaded from.
inline std::string missing_module_path() { return qvhost::program_dir() + "no-such-module.dll"; }

// Opens the callback module file_name beside the test program and starts it afresh.
inline void open_test_module(TestCallbackModule* module, const char* file_name) {
    std::string error;
    ASSERT_EQ(module->open(module_path(file_name), &error), qvhost::OpenStatus::ok) << error;
    module->reset();
}
