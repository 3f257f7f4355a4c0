// The library's initialisation on POSIX systems: runs when a process loads it.
#include "host/host_table.h"

namespace {

__attribute__((constructor)) void queldora_loaded() { queldora::first_call = true; }

}  // namespace
