// What the library does when a process loads it, on every platform.
#pragma once

#include <string_view>

#include "decode/decode_paths.h"

namespace queldora {

// The one choice of how the plugin decodes and reads host texts: puts the decoder on the
// path `name` names (as decode_path_named reads it) when this processor has it, else on the
// best path it has, and the host texts' scans on that path's. Returns the path.
DecodePath choose_decode_path(std::string_view name);

// Sets first_call, and makes choose_decode_path's choice for the name the environment
// variable QUELDORA_DECODE_PATH holds, after dropping blanks and tabs around it, however
// many. Runs in the loader's context on Windows: it calls nothing that loads a module or
// waits for another thread.
void start_library();

}  // namespace queldora
