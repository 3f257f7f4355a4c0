// The library's initialisation on POSIX systems: runs when a process loads it.
#include "queldora/startup.h"

namespace {

__attribute__((constructor)) void queldora_loaded() { queldora::start_library(); }

}  // namespace
