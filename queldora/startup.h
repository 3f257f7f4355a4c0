// What the library does when a process loads it, on every platform.
#pragma once

namespace queldora {

// Sets first_call, and puts the decoder on the path that the environment variable
// QUELDORA_DECODE_PATH names (as decode_path_named reads it, after dropping blanks and tabs
// around it, however many) when this processor has it, else on the best path it has, and
// the host texts' scans on that path's. Runs in the loader's context on Windows: it calls
// nothing that loads a module or waits for another thread.
void start_library();

}  // namespace queldora
