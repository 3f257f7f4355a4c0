// The command line as typed, on POSIX systems: argv's bytes, which nothing has converted.
#include "qvhost/command_line.h"

namespace qvhost {

std::vector<std::string> typed_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace qvhost
