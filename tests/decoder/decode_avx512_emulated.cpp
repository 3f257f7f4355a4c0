// The AVX-512 kernel built over the emulation of its instructions, for the tests' decoder
// that runs it on any x86-64: the emulation first, then the kernel's own source.
#include "tests/decoder/avx512_emulation.h"

// NOLINTNEXTLINE(bugprone-suspicious-include): the kernel's own source, over the emulation
#include "decode/decode_avx512.cpp"
