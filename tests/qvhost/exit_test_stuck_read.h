// A text that stops the thread reading it, half way through whatever that thread was doing, as
// a thread the system stops can be anywhere: the text's bytes end where readable memory ends,
// and the fault on the page after them stops the reader inside the fault handler. On Windows
// the reader stays there until its process ends; on POSIX systems until let_go(). One at most
// in a process: the handler, set by the constructor, is the process's, and stays.
#pragma once

#include <cstddef>
#include <cstring>

#include "tests/qvhost/exit_test_beacon.h"
#include "tests/support/guarded_pages.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>

#include <cerrno>
#include <csignal>
#endif

extern "C" {
#if defined(_WIN32)
inline LONG CALLBACK stuck_read_exception(EXCEPTION_POINTERS* exception);
#else
inline void stuck_read_fault(int signal_number, siginfo_t* info, void* context);
#endif
}

class StuckRead {
public:
    // text: the bytes to read, NUL-terminated (the copy a reader is given has no NUL).
    explicit StuckRead(const char* text) {
        if (pages_.begin() == nullptr) return;
        const std::size_t size = std::strlen(text);
        text_ = pages_.end() - size;
        std::memcpy(text_, text, size);
        instance = this;
#if defined(_WIN32)
        AddVectoredExceptionHandler(1, stuck_read_exception);
#else
        struct sigaction action {};
        action.sa_sigaction = stuck_read_fault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGSEGV, &action, nullptr);
#endif
    }
    StuckRead(const StuckRead&) = delete;
    StuckRead& operator=(const StuckRead&) = delete;

    // The text to hand a reader; null when its pages could not be had.
    const char* text() const { return pages_.begin() == nullptr ? nullptr : text_; }

    // Waits, for `seconds` at most, until a reader has stopped. False when none has.
    bool wait_for_reader(int seconds) const { return stopped_.wait(seconds); }

#if !defined(_WIN32)
    // Makes the page after the text readable, reading as NULs that end it there, and lets the
    // stopped reader go on from where it stopped.
    void let_go() const {
        mprotect(pages_.end(), pages_.size(), PROT_READ);
        let_go_.post();
    }
#endif

    // For the handler: whether a fault at address is a read past the text; if so, stops the
    // calling thread, for as long as the class says.
    bool stops_at(const void* address) const {
        const char* at = static_cast<const char*>(address);
        if (at < pages_.end() || at >= pages_.end() + pages_.size()) return false;
        stopped_.post();
#if defined(_WIN32)
        for (;;) Sleep(INFINITE);
#else
        let_go_.wait(-1);
        return true;
#endif
    }

    static inline const StuckRead* instance = nullptr;

private:
    GuardedPages pages_{1};
    char* text_ = nullptr;
    Beacon stopped_;
#if !defined(_WIN32)
    Beacon let_go_;
#endif
};

extern "C" {
#if defined(_WIN32)
inline LONG CALLBACK stuck_read_exception(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    const StuckRead* stuck = StuckRead::instance;
    if (stuck != nullptr && record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION &&
        record->NumberParameters >= 2) {
        stuck->stops_at(reinterpret_cast<const void*>(record->ExceptionInformation[1]));
    }
    return EXCEPTION_CONTINUE_SEARCH;
}
#else
inline void stuck_read_fault(int, siginfo_t* info, void*) {
    const int saved_errno = errno;
    const StuckRead* stuck = StuckRead::instance;
    // Any other fault ends the process, as it would have without this handler.
    if (stuck == nullptr || !stuck->stops_at(info->si_addr)) std::signal(SIGSEGV, SIG_DFL);
    errno = saved_errno;
}
#endif
}
