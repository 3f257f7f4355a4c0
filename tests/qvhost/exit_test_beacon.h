// A count that threads raise, from a signal or exception handler too, and that another thread
// waits on: a handshake between threads where a lock can't be taken.
#pragma once

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

class Beacon {
public:
    Beacon() {
#if defined(_WIN32)
        semaphore_ = CreateSemaphoreA(nullptr, 0, 1000, nullptr);
#else
        if (pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
#endif
    }
    Beacon(const Beacon&) = delete;
    Beacon& operator=(const Beacon&) = delete;

    // Raises the count by one.
    void post() const {
#if defined(_WIN32)
        ReleaseSemaphore(semaphore_, 1, nullptr);
#else
        const char byte = 1;
        while (write(ends_[1], &byte, 1) < 0 && errno == EINTR) {
        }
#endif
    }

    // Waits, for `seconds` at most (for ever when it is negative), for the count to be above 0,
    // and takes one off it. False when it stayed 0.
    bool wait(int seconds) const {
#if defined(_WIN32)
        const DWORD limit = seconds < 0 ? INFINITE : static_cast<DWORD>(seconds) * 1000;
        return semaphore_ != nullptr && WaitForSingleObject(semaphore_, limit) == WAIT_OBJECT_0;
#else
        pollfd ready{ends_[0], POLLIN, 0};
        int polled = 0;
        while ((polled = poll(&ready, 1, seconds < 0 ? -1 : seconds * 1000)) < 0 &&
               errno == EINTR) {
        }
        char byte = 0;
        return polled == 1 && read(ends_[0], &byte, 1) == 1;
#endif
    }

private:
#if defined(_WIN32)
    HANDLE semaphore_;
#else
    int ends_[2];  // the count is the bytes in this pipe: write and read are signal-safe
#endif
};
