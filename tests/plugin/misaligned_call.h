// Calls a one-argument stdcall function with the stack pointer at a chosen residue mod 16,
// as code from another compiler, or a thread's start, may leave it. 32-bit x86 only.
#pragma once

#include <cstdint>

extern "C" {
// Calls function(argument), a stdcall function of one 4-byte argument, with esp at
// `residue` mod 16 (0, 4, 8 or 12) as the call instruction runs: the argument pushed, the
// return address not yet. The 32-bit Windows convention promises 4-byte alignment only, so
// every residue is a caller a DLL must expect. Returns what the function left in eax.
std::uintptr_t call_with_stack_residue(const void* function, const void* argument,
                                       unsigned residue);

// esp as the last call_with_stack_residue's call instruction ran: the argument's address.
extern std::uintptr_t call_with_stack_residue_esp;
}
