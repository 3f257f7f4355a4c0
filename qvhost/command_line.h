// The command line's arguments as the user typed them, for what must not pass through the
// ANSI code page on its way in: one implementation file per platform.
#pragma once

#include <string>
#include <vector>

namespace qvhost {

// argv's arguments (argv[0] included), each as typed. On Windows in UTF-8, read from the
// wide command line by the same rules as argv: argv has them in the ANSI code page, which
// puts a look-alike or '?' in place of what it lacks ("a" for "ā"). Elsewhere argv's bytes.
std::vector<std::string> typed_arguments(int argc, char** argv);

}  // namespace qvhost
