// call_with_stack_residue: moves esp to the residue asked for, calls, and puts esp back.
#include "tests/plugin/misaligned_call.h"

#if !defined(__i386__)
#error "call_with_stack_residue is 32-bit x86 code"
#endif

std::uintptr_t call_with_stack_residue_esp = 0;

// cdecl: the three arguments at 8, 12 and 16 bytes above the saved ebp. The callee, being
// stdcall, removes its argument; ebp holds what esp has to return to either way.
__asm__(
    ".text\n"
    ".globl _call_with_stack_residue\n"
    "_call_with_stack_residue:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    movl 16(%ebp), %edx\n"
    "    andl $15, %edx\n"
    "    andl $-16, %esp\n"
    "    subl $64, %esp\n"
    // esp at 4 more than the residue, so that pushing the argument leaves it there.
    "    leal 4(%esp,%edx), %esp\n"
    "    pushl 12(%ebp)\n"
    "    movl %esp, _call_with_stack_residue_esp\n"
    "    call *8(%ebp)\n"
    "    movl %ebp, %esp\n"
    "    popl %ebp\n"
    "    ret\n");
