// Loading libraries for the stand-in host and the tests, one implementation file per platform.
#pragma once

#include <string>

namespace qvhost {

// Loads the library at path. Returns null, with the system's reason in *error, on failure.
void* dynlib_open(const std::string& path, std::string* error);

// Returns the address of the export called name, or null.
void* dynlib_symbol(void* library, const char* name);

// Drops the reference dynlib_open took.
void dynlib_close(void* library);

// The folder of the running program, ending in its path separator.
std::string program_dir();

// Makes standard output and error take bytes as they are (no CR added before LF) and,
// on a Windows console, show UTF-8 until the program ends.
void prepare_output();

}  // namespace qvhost
