// How much of the C runtime's heap is in use, for tests that check memory is given back.
#pragma once

#include <cstddef>

#include <malloc.h>  // _heapwalk on Windows, mallinfo2 elsewhere

#include "tests/support/under_valgrind.h"

// Bytes in use on the C runtime's heap, block by block.
inline std::size_t heap_in_use() {
#if defined(_WIN32)
    _HEAPINFO info{};
    std::size_t used = 0;
    while (_heapwalk(&info) == _HEAPOK) {
        if (info._useflag == _USEDENTRY) used += info._size;
    }
    return used;
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // in the heap, and mapped on their own
#endif
}

// False under the sanitizers and valgrind, whose heaps are their own: their leak checkers
// find what is not given back there.
inline bool heap_is_measurable() {
#if defined(QUELDORA_SANITIZED)
    return false;  // the sanitizers keep their own heap
#else
    return !under_valgrind();
#endif
}
