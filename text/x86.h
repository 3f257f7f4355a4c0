// Whether this build is for an x86 processor, 32-bit or 64-bit: the one test of it, for the
// code that uses x86's instructions (cpuid, SSE2 and the wider vectors) where they exist.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#define QUELDORA_X86 1
#endif
