// The texts every implementation is timed on.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Input {
    const char* name;
    std::string text;
};

// One 29-byte file name with escapes, and one of 23 bytes without; a 200-byte Windows path
// whose file name holds five escapes; and 16 MiB each of plain text without '%', of "%41",
// and of encoded file names.
std::vector<Input> make_inputs();

}  // namespace bench
