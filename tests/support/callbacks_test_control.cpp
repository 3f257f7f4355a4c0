// The control exports only the tests' callback modules have: the log cleared, an item's own
// bytes, the thread and address of each line, and a qv_getdata that calls back into the
// plugin first.
#include <mutex>
#include <string>
#include <thread>

#include "qvhost/callback_state.h"
#include "tests/support/callbacks_test_control.h"

namespace {

using qvhost::callback_state;

// The one call back into the plugin set up, taken by the qv_getdata it waits for.
struct Reentry {
    std::mutex lock;
    std::string key;
    qvcb_entry_fn entry = nullptr;
    std::string file;
    bool on_other_thread = false;
};

Reentry& reentry() {
    static Reentry r;
    return r;
}

void reenter_on(const char* key) {
    Reentry& r = reentry();
    std::unique_lock<std::mutex> hold(r.lock);
    if (r.entry == nullptr || r.key != key) return;
    const qvcb_entry_fn entry = r.entry;
    const std::string file = r.file;
    const bool other_thread = r.on_other_thread;
    r.entry = nullptr;
    callback_state.set_getdata_hook(nullptr);
    hold.unlock();  // the plugin calls back in here
    if (other_thread) {
        std::thread([entry, &file] { entry(file.c_str()); }).join();
    } else {
        entry(file.c_str());
    }
}

}  // namespace

extern "C" {

QVCB_EXPORT void qvcb_clear_log(void) { callback_state.clear_log(); }

QVCB_EXPORT char* qvcb_item_buffer(const char* key) { return callback_state.share_item(key); }

QVCB_EXPORT int qvcb_line_thread(std::size_t index) { return callback_state.line_thread(index); }

QVCB_EXPORT std::uintptr_t qvcb_line_address(std::size_t index) {
    return callback_state.line_address(index);
}

QVCB_EXPORT void qvcb_set_reentry(const char* key, qvcb_entry_fn entry, const char* file_name,
                                  int on_other_thread) {
    Reentry& r = reentry();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        r.key = key;
        r.entry = entry;
        r.file = file_name;
        r.on_other_thread = on_other_thread != 0;
    }
    callback_state.set_getdata_hook(reenter_on);
}

}  // extern "C"
