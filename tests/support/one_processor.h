// Threads pinned to one processor take turns on it: each can be stopped at any point of
// what it does, its time slice over, while the others run.
#pragma once

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#endif

#if defined(_WIN32)
typedef DWORD_PTR ProcessorMask;
#else
typedef cpu_set_t ProcessorMask;
#endif

// The lowest-numbered processor the calling thread may run on, alone in a mask.
inline ProcessorMask one_allowed_processor() {
#if defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    return process & (~process + 1);
#else
    cpu_set_t allowed, one;
    CPU_ZERO(&allowed);
    CPU_ZERO(&one);
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    return one;
#endif
}

// Lets the calling thread run only on the processors in mask. False when the system
// refuses.
inline bool pin_this_thread(const ProcessorMask& mask) {
#if defined(_WIN32)
    return mask != 0 && SetThreadAffinityMask(GetCurrentThread(), mask) != 0;
#else
    return CPU_COUNT(&mask) != 0 && pthread_setaffinity_np(pthread_self(), sizeof mask, &mask) == 0;
#endif
}
