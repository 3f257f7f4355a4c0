// What the stand-in host's callback module needs of the system, one implementation file per
// platform: who is calling, letting another thread run, and its own loading and unloading.
#pragma once

#include <cstdint>

namespace qvhost {

// A number for the calling thread: the same for all its calls, and another for any other
// thread alive at the same time.
std::uintptr_t this_thread_key();

// Lets another ready thread run on this processor, if there is one.
void let_others_run();

// Run before the state's lock is taken, and so before the state holds any memory: readies what
// tells the module's unloading from its process's end, at which it frees nothing.
void watch_for_exit();

// Run as the module is unloaded, and not as its process ends: frees what it holds
// (callback_state.cpp).
void callbacks_unloading();

}  // namespace qvhost
