// A host that ends its process while three of its threads are inside the shipped callback
// module's callbacks: the process ends within seconds, with the status the host gave it. One
// thread is stopped inside qv_getdata while it holds the module's lock (reading the key, it
// has reached memory whose fault stops it: exit_test_stuck_read.h), as a thread can be when
// the system stops it; the other two have called qv_setdata and qv_getdata after it, and so
// wait for that lock. On Windows the end of the process stops them all where they are before
// the module hears of it. On POSIX systems they run on while exit() runs every destructor,
// the module's among them; then the host lets the stopped thread go, and each thread, and the
// text qv_getdata handed the thread that called exit(), must find the module's state as it
// was: a module that freed it would answer them as a host with no item and no line.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include "host/host_api.h"
#include "qvhost/callbacks_control.h"
#include "qvhost/dynlib.h"
#include "tests/qvhost/exit_test_beacon.h"
#include "tests/qvhost/exit_test_process.h"
#include "tests/qvhost/exit_test_stuck_read.h"
#include "tests/support/case_name.h"
#include "tests/support/test_modules.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

constexpr char kItemKey[] = "*XVR FILE NAME";
// Longer than the links a heap writes into a block it takes back.
constexpr char kItemValue[] = "Track 07 - Night%20Drive (live at the Roxy, 1998).flac";
constexpr char kFirstLine[] = "result=passed before the end began";
constexpr char kWorkerLine[] = "result=passed by a thread that waited through the end";
constexpr char kStuckKey[] = "*KEY NEVER READ TO ITS END";

// For each handshake inside the host process, and for the whole of it.
constexpr int kStepSeconds = 10;
constexpr int kHostSeconds = 20;

// The host process's exit status, saying how it went.
enum HostStatus : int {
    kEnded = 0,  // the status the host asks for as it ends its process
    kNoModule = 20,
    kNeverStopped = 21,
    kNeverCalled = 22,
    kCheckedTooEarly = 23,
    kNeverFinished = 24,
    kStateChanged = 25,
};

std::string meaning(int status) {
    switch (status) {
        case kNoModule:
            return "the host could not load the callback module or find its exports";
        case kNeverStopped:
            return "no thread stopped inside qv_getdata";
        case kNeverCalled:
            return "the other two threads did not call into the module";
        case kCheckedTooEarly:
            return "the checks after the end ran before the destructors";
        case kNeverFinished:
            return "a thread's call did not return once the stopped one went on";
        case kStateChanged:
            return "the module's state changed under the threads still using it";
        default:
            return "the host process ended with status " + std::to_string(status);
    }
}

// How the host ends its process.
enum class Ending { c_exit, exit_process };

struct EndCase {
    const char* name;
    Ending ending;
};

const EndCase kEndCases[] = {
    {"Exit", Ending::c_exit},
#if defined(_WIN32)
    {"ExitProcess", Ending::exit_process},
#endif
};

// What the host process's threads, and the checks after its end, share.
struct HostProcess {
    qv_getdata_fn getdata = nullptr;
    qv_setdata_fn setdata = nullptr;
    qvcb_set_item_fn set_item = nullptr;
    qvcb_count_fn line_count = nullptr;
    qvcb_text_fn line = nullptr;
    const StuckRead* stuck = nullptr;
    const char* held = nullptr;  // what qv_getdata handed the thread that ends the process
    Beacon calling;              // raised by each of the two threads before its call
    Beacon finished;             // raised by each thread once its call has returned
    std::atomic<int> wrong_answers{0};
    std::atomic<bool> ending{false};
};

HostProcess* the_host = nullptr;

// Ends the process at once, running none of what exit() and ExitProcess run, which the
// module would take part in, for a host that failed before its end.
[[noreturn]] void give_up(HostStatus status) {
#if defined(_WIN32)
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    std::_Exit(status);
}

bool is(const char* text, const char* expected) {
    return text != nullptr && std::strcmp(text, expected) == 0;
}

// Stops inside qv_getdata, holding the module's lock. Once let go (POSIX only), no item has
// the key.
void stopped_thread(HostProcess* host) {
    if (host->getdata(host->stuck->text()) != nullptr) host->wrong_answers.fetch_add(1);
    host->finished.post();
}

// Waits inside qv_setdata for the lock; its line must join the one passed before the end.
void line_thread(HostProcess* host) {
    host->calling.post();
    host->setdata(kWorkerLine);
    const bool both =
        host->line_count() == 2 && is(host->line(0), kFirstLine) && is(host->line(1), kWorkerLine);
    if (!both) host->wrong_answers.fetch_add(1);
    host->finished.post();
}

// Waits inside qv_getdata for the lock; the item must be there.
void item_thread(HostProcess* host) {
    host->calling.post();
    if (!is(host->getdata(kItemKey), kItemValue)) host->wrong_answers.fetch_add(1);
    host->finished.post();
}

template <typename Fn>
Fn find(void* library, const char* name) {
    void* const address = qvhost::dynlib_symbol(library, name);
    Fn fn = nullptr;
    static_assert(sizeof fn == sizeof address, "an export's address fits its type");
    std::memcpy(&fn, &address, sizeof fn);
    if (fn == nullptr) give_up(kNoModule);
    return fn;
}

// The host process: loads the shipped module as a host does, gives it an item and a line,
// takes the item, puts its threads inside the callbacks and ends the process.
[[noreturn]] void run_host(Ending ending) {
    void* const library = qvhost::dynlib_open(module_path(QVCALLBACKS_FILE), nullptr);
    if (library == nullptr) give_up(kNoModule);
    HostProcess host;
    host.getdata = find<qv_getdata_fn>(library, "qv_getdata");
    host.setdata = find<qv_setdata_fn>(library, "qv_setdata");
    host.set_item = find<qvcb_set_item_fn>(library, "qvcb_set_item");
    host.line_count = find<qvcb_count_fn>(library, "qvcb_line_count");
    host.line = find<qvcb_text_fn>(library, "qvcb_line");
    host.set_item(kItemKey, kItemValue);
    host.setdata(kFirstLine);
    host.held = host.getdata(kItemKey);
    const StuckRead stuck(kStuckKey);
    if (stuck.text() == nullptr) give_up(kNeverStopped);
    host.stuck = &stuck;
    the_host = &host;

    // Detached: the process ends under them.
    std::thread(stopped_thread, &host).detach();
    if (!stuck.wait_for_reader(kStepSeconds)) give_up(kNeverStopped);
    std::thread(line_thread, &host).detach();
    std::thread(item_thread, &host).detach();
    if (!host.calling.wait(kStepSeconds) || !host.calling.wait(kStepSeconds)) {
        give_up(kNeverCalled);
    }
    host.ending.store(true);
#if defined(_WIN32)
    if (ending == Ending::exit_process) ExitProcess(kEnded);
#else
    static_cast<void>(ending);  // exit() is the one way here
#endif
    std::exit(kEnded);
}

#if !defined(_WIN32)
// Set as the destructors begin: the program's run first, then the libraries'.
bool destructors_ran = false;

__attribute__((destructor)) void note_destructors_ran() { destructors_ran = true; }

// Run by exit() after every destructor, the callback module's among them: the threads must
// find the module's state as they left it. Ends the process with kStateChanged when not.
void check_after_the_destructors(int, void*) {
    HostProcess* const host = the_host;
    if (host == nullptr || !host->ending.load()) return;
    if (!destructors_ran) give_up(kCheckedTooEarly);
    const bool held = is(host->held, kItemValue);
    host->stuck->let_go();
    for (int thread = 0; thread < 3; ++thread) {
        if (!host->finished.wait(kStepSeconds)) give_up(kNeverFinished);
    }
    if (!held || host->wrong_answers.load() != 0) {
        std::fprintf(stderr,
                     "the text handed out before the end %s; %d of 3 threads had a wrong answer\n",
                     held ? "was as handed" : "had changed", host->wrong_answers.load());
        give_up(kStateChanged);
    }
}

// exit() runs its handlers last registered first, one after another. The C runtime registers
// the one that runs every destructor as the program starts, after the program's
// .preinit_array: a handler registered there runs after it. It is registered with on_exit,
// not atexit, which would tie it to the program, whose destructors would then run it among
// them. So a check that finds the destructors begun runs after the last of them.
void register_the_check(int, char**, char**) { on_exit(check_after_the_destructors, nullptr); }

__attribute__((section(".preinit_array"),
               used)) void (*const register_the_check_first)(int, char**,
                                                             char**) = register_the_check;
#endif

class HostEnd : public testing::TestWithParam<EndCase> {};

#if defined(_WIN32)
constexpr char kHostArgument[] = "--exiting-host";
#endif

TEST_P(HostEnd, ProcessEndsWithinSecondsWhileThreadsAreInsideTheCallbacks) {
#if defined(_WIN32)
    const ChildEnd end =
        run_this_program(std::string(kHostArgument) + " " + GetParam().name, kHostSeconds);
#else
    const Ending ending = GetParam().ending;
    const ChildEnd end = run_in_fork([ending] { run_host(ending); }, kHostSeconds);
#endif
    ASSERT_NE(end.how, ChildEnd::not_started);
    ASSERT_EQ(end.how, ChildEnd::ended)
        << "the host process had not ended " << kHostSeconds << " s after it started";
    EXPECT_EQ(end.status, kEnded) << meaning(end.status);
}

INSTANTIATE_TEST_SUITE_P(Endings, HostEnd, testing::ValuesIn(kEndCases), CaseName());

}  // namespace

// On Windows the test starts this program again as the host process.
int main(int argc, char** argv) {
#if defined(_WIN32)
    if (argc == 3 && std::strcmp(argv[1], kHostArgument) == 0) {
        for (const EndCase& end_case : kEndCases) {
            if (std::strcmp(argv[2], end_case.name) == 0) run_host(end_case.ending);
        }
        return 2;
    }
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
