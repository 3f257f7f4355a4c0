// Setting and unsetting the process's environment variables, as the library reads them: for
// the tests and benchmarks that load it with a setting.
#pragma once

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cstdlib>
#endif

// Sets the environment variable `variable` to value for the process, or unsets it (null).
// On Windows that is the process's environment block, which GetEnvironmentVariableA reads,
// not only the C runtime's copy.
inline void set_environment(const char* variable, const char* value) {
#if defined(_WIN32)
    SetEnvironmentVariableA(variable, value);
#else
    if (value != nullptr) {
        setenv(variable, value, 1);
    } else {
        unsetenv(variable);
    }
#endif
}
