// Whether this test program runs under valgrind: scripts/test sets QUELDORA_UNDER_VALGRIND for
// each program it runs there.
#pragma once

#include <cstdlib>

inline bool under_valgrind() { return std::getenv("QUELDORA_UNDER_VALGRIND") != nullptr; }
