// A child process that a test waits for until a deadline, and kills there, so that a child
// that hangs fails the test instead of holding it up. On POSIX systems the child is a fork of
// the test program, which runs under whatever checks the test does (valgrind follows a fork);
// on Windows it is the test program started again, with arguments its main() acts on.
#pragma once

#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#endif

struct ChildEnd {
    enum How { ended, killed_at_deadline, not_started };
    How how;
    // The exit status, for a child that ended; on POSIX 128 + N for one ended by signal N.
    int status;
};

#if defined(_WIN32)
// Starts this program again with `arguments` and waits for it to end, for `seconds` at most.
inline ChildEnd run_this_program(const std::string& arguments, int seconds) {
    char path[MAX_PATH];
    const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (size == 0 || size >= MAX_PATH) return {ChildEnd::not_started, 0};
    std::string command = "\"" + std::string(path) + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(path, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return {ChildEnd::not_started, 0};
    }
    CloseHandle(process.hThread);
    ChildEnd end{ChildEnd::ended, 0};
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(seconds) * 1000) !=
        WAIT_OBJECT_0) {
        end.how = ChildEnd::killed_at_deadline;
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    end.status = static_cast<int>(code);
    return end;
}
#else
// Runs child in a fork of this process, where it must end the process itself, and waits for
// that to happen, for `seconds` at most.
template <class Child>
ChildEnd run_in_fork(const Child& child, int seconds) {
    std::fflush(nullptr);  // or the fork would write what is buffered once more
    const pid_t pid = fork();
    if (pid < 0) return {ChildEnd::not_started, 0};
    if (pid == 0) {
        child();
        std::_Exit(125);  // it returned, which it must not
    }
    std::promise<int> ended;
    std::future<int> wait_status = ended.get_future();
    std::thread waiter([pid, &ended] {
        int raw = 0;
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        ended.set_value(raw);
    });
    ChildEnd end{ChildEnd::ended, 0};
    if (wait_status.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        end.how = ChildEnd::killed_at_deadline;
        kill(pid, SIGKILL);
    }
    const int raw = wait_status.get();
    waiter.join();
    end.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return end;
}
#endif
