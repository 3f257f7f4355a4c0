// The callback module's system services on POSIX systems.
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstring>

#include "qvhost/callbacks_platform.h"

// What atexit in a library comes to: a handler registered for the module, whose unloading
// runs it (see below).
extern "C" {
// NOLINTBEGIN(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp)
extern void* __dso_handle;  // the module's handle, from the C runtime's start files
int __cxa_atexit(void (*handler)(void*), void* argument, void* module);
// NOLINTEND(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp)
}

namespace qvhost {

std::uintptr_t this_thread_key() {
    const pthread_t self = pthread_self();
    std::uintptr_t key = 0;
    static_assert(sizeof self <= sizeof key, "a thread's handle fits in a number");
    std::memcpy(&key, &self, sizeof self);
    return key;
}

void let_others_run() { sched_yield(); }

// The module's destructor runs at two moments that need opposite things. At dlclose the host
// has done with the module, whose code and data are about to go: the state gives back its
// memory, or each load would leave some behind. At exit() the process's other threads run on
// to its very end and may be inside the callbacks, or reading a text the module handed them:
// the state stays as it is, in the module's data, where a leak checker finds it reachable.
//
// An exit handler tells the two apart. exit() runs its handlers last registered first, and
// the C runtime registers the one that runs every destructor as the program starts; so a
// handler the module registers later runs before the module's destructor, which finds the
// end begun. At dlclose the module's destructors run, last first; the first of them, the C
// runtime's, runs the exit handlers registered for the module and forgets them, so none is
// left to call into unloaded code. So this destructor runs before the handler and finds no
// end begun (were it otherwise, lifecycle_test would find each load's memory kept). The
// module registers its handler as its lock is first taken, before the state holds anything,
// and not as it loads, which for a module loaded with the program comes before the C
// runtime's handler exists. A host that unloads the module from an exit handler of its own,
// one that runs after the module's, leaves the state's memory to the process's end.
//
// The handler is registered for the module with __cxa_atexit and the module's handle, as
// atexit in a library does. It is not left to atexit: ThreadSanitizer's atexit, which would
// be linked in its place, registers for the program, and its handler would outlive the module.
namespace {
std::atomic<bool> process_ending{false};
pthread_once_t exit_watch = PTHREAD_ONCE_INIT;

void note_process_ending(void*) { process_ending.store(true); }

void register_exit_watch() { __cxa_atexit(note_process_ending, nullptr, &__dso_handle); }

__attribute__((destructor)) void unloading() {
    if (!process_ending.load()) callbacks_unloading();
}
}  // namespace

void watch_for_exit() { pthread_once(&exit_watch, register_exit_watch); }

}  // namespace qvhost
