// The texts every implementation is timed on.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Input {
    const char* name;
    std::string text;
};

// 16 MiB of plain text without '%', 16 MiB of "%41", 16 MiB of encoded file names, and one
// 29-byte name.
std::vector<Input> make_inputs();

}  // namespace bench
