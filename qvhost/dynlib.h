// Loading libraries for the stand-in host and the tests, one implementation file per platform.
// Paths are in UTF-8 on Windows (as typed, as program_dir gives them), bytes elsewhere.
#pragma once

#include <string>

namespace qvhost {

// Loads the library at path. Returns null, with the system's reason in *error, on failure.
void* dynlib_open(const std::string& path, std::string* error);

// Returns the address of the export called name, or null.
void* dynlib_symbol(void* library, const char* name);

// Drops the reference dynlib_open took.
void dynlib_close(void* library);

// A file name by which a plugin, loading it the way QV's rules for plugins have it
// (LoadLibraryA on Windows, dlopen elsewhere), gets library, which is loaded from path.
// Returns it in *name, or false with the reason in *error when there is none.
bool dynlib_plugin_name(void* library, const std::string& path, std::string* name,
                        std::string* error);

// Whether there is a file at path.
bool file_exists(const std::string& path);

// The folder of the running program, ending in its path separator.
std::string program_dir();

// Makes standard output and error take bytes as they are (no CR added before LF) and,
// on a Windows console, show UTF-8 until the program ends.
void prepare_output();

}  // namespace qvhost
