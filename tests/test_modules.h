// Where the tests find the plugin and the callback modules: beside the test program.
#pragma once

#include <string>

#include "qvhost/dynlib.h"

inline std::string module_path(const char* file_name) { return qvhost::program_dir() + file_name; }

// A path no module can be loaded from.
inline std::string missing_module_path() { return qvhost::program_dir() + "no-such-module.dll"; }
