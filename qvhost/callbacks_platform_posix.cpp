// The callback module's system services on POSIX systems.
#include <pthread.h>
#include <sched.h>

#include <cstring>

#include "qvhost/callbacks_platform.h"

namespace qvhost {

std::uintptr_t this_thread_key() {
    const pthread_t self = pthread_self();
    std::uintptr_t key = 0;
    static_assert(sizeof self <= sizeof key, "a thread's handle fits in a number");
    std::memcpy(&key, &self, sizeof self);
    return key;
}

void let_others_run() { sched_yield(); }

namespace {
__attribute__((destructor)) void unloading() { callbacks_unloading(); }
}  // namespace

}  // namespace qvhost
