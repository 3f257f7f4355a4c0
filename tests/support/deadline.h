// A deadline for a call that might hang: the suite fails instead of hanging with it.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <utility>

// Runs call on a thread of its own and ends the whole program, saying that what has hung,
// if it has not returned within seconds: the hung thread can't be stopped any other way.
template <typename Call>
void within_seconds(int seconds, const char* what, Call call) {
    std::packaged_task<void()> task(std::move(call));
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "FATAL: %s did not return within %d s\n", what, seconds);
        std::fflush(stderr);
        std::_Exit(3);
    }
    runner.join();
}
