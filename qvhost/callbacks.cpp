// The stand-in host's callback module: qv_getdata, qv_setdata and qv_getver over an item
// table, plus control exports. Each text qv_getdata hands out is overwritten with '#' when
// the same thread next calls the module, as a host may reuse its memory then, so a plugin
// that reads it after its next host call reads garbage. QVCB_GETDATA, QVCB_SETDATA and
// QVCB_GETVER (1 by default) choose which callbacks it exports, so tests can build modules
// that lack some.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/host_api.h"
#include "qvhost/callbacks_control.h"

#ifndef QVCB_GETDATA
#define QVCB_GETDATA 1
#endif
#ifndef QVCB_SETDATA
#define QVCB_SETDATA 1
#endif
#ifndef QVCB_GETVER
#define QVCB_GETVER 1
#endif

#if defined(_WIN32)
#define QVCB_EXPORT __declspec(dllexport)
#else
#define QVCB_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// An item's value, and whether a test has taken its bytes to change them itself: such an
// item is handed out as those very bytes, and never overwritten.
struct Item {
    std::string value;
    bool shared = false;
};

struct HostState {
    std::mutex lock;
    std::int32_t version = 20300;
    std::map<std::string, Item> items;
    // The text last handed to each thread: a copy of the item, until that thread's next call.
    std::map<std::thread::id, std::string> handed;
    std::vector<std::string> lines;
    std::vector<int> line_threads;
    std::vector<std::uintptr_t> line_addresses;
    std::vector<std::string> calls;
    std::map<std::thread::id, int> thread_numbers;
    std::string reentry_key;
    qvcb_entry_fn reentry = nullptr;
    std::string reentry_file;
    bool reentry_on_other_thread = false;
};

HostState& state() {
    static HostState s;
    return s;
}

// A small number for the calling thread, the same for all its calls: 1 for the first
// thread seen, 2 for the next, and so on. Threads alive at once get different numbers; a
// thread that starts after another has ended may get its number, as the system may reuse
// its id. The caller holds s.lock.
//
// The numbers are kept in a map, not in a thread_local: this module is loaded with dlopen,
// so a thread_local here would be dynamic TLS, reached through __tls_get_addr. The
// AddressSanitizer runtime of GCC 13 and older intercepts that call and takes a dynamic
// TLS block that starts at a certain page offset for an old glibc's block header; the
// leak check at exit then reads through the bogus header and dies with a SIGSEGV, in
// about one run of eight of a test program that calls setdata from several threads.
int this_thread_number(HostState& s) {
    const auto added = s.thread_numbers.emplace(std::this_thread::get_id(),
                                                static_cast<int>(s.thread_numbers.size()) + 1);
    return added.first->second;
}

// A call begins: logged, and the text last handed to the calling thread taken back. The
// caller holds s.lock.
void record_call(HostState& s, std::string call) {
    s.calls.push_back(std::move(call));
    const auto last = s.handed.find(std::this_thread::get_id());
    if (last != s.handed.end()) last->second.assign(last->second.size(), '#');
}

// A copy of value for the calling thread, kept until its next call. The caller holds s.lock.
const char* hand_out(HostState& s, const std::string& value) {
    std::string& text = s.handed[std::this_thread::get_id()];
    text = value;
    return text.c_str();
}

[[maybe_unused]] const char* QV_STDCALL getdata(const char* key) {
    HostState& s = state();
    std::unique_lock<std::mutex> hold(s.lock);
    record_call(s, std::string("qv_getdata ") + key);
    if (s.reentry != nullptr && s.reentry_key == key) {
        const qvcb_entry_fn entry = s.reentry;
        const std::string file = s.reentry_file;
        const bool other_thread = s.reentry_on_other_thread;
        s.reentry = nullptr;
        hold.unlock();  // the plugin calls back in here
        if (other_thread) {
            std::thread([entry, &file] { entry(file.c_str()); }).join();
        } else {
            entry(file.c_str());
        }
        hold.lock();
    }
    auto found = s.items.find(key);
    if (found == s.items.end()) return nullptr;
    Item& item = found->second;
    return item.shared ? item.value.c_str() : hand_out(s, item.value);
}

[[maybe_unused]] void QV_STDCALL setdata(const char* line) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    record_call(s, std::string("qv_setdata ") + line);
    s.lines.emplace_back(line);
    s.line_threads.push_back(this_thread_number(s));
    s.line_addresses.push_back(reinterpret_cast<std::uintptr_t>(line));
}

[[maybe_unused]] std::int32_t QV_STDCALL getver() {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    record_call(s, "qv_getver");
    return s.version;
}

const char* text_at(const std::vector<std::string>& texts, std::size_t index) {
    return index < texts.size() ? texts[index].c_str() : nullptr;
}

}  // namespace

extern "C" {

#if QVCB_GETDATA
QVCB_EXPORT const char* QV_STDCALL qv_getdata(const char* key) { return getdata(key); }
#endif
#if QVCB_SETDATA
QVCB_EXPORT void QV_STDCALL qv_setdata(const char* line) { setdata(line); }
#endif
#if QVCB_GETVER
QVCB_EXPORT std::int32_t QV_STDCALL qv_getver(void) { return getver(); }
#endif

QVCB_EXPORT void qvcb_reset(void) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.version = 20300;
    s.items.clear();
    s.handed.clear();
    s.lines.clear();
    s.line_threads.clear();
    s.line_addresses.clear();
    s.calls.clear();
    s.reentry = nullptr;
}

QVCB_EXPORT void qvcb_clear_log(void) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.lines.clear();
    s.line_threads.clear();
    s.line_addresses.clear();
    s.calls.clear();
}

QVCB_EXPORT void qvcb_set_version(std::int32_t version) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.version = version;
}

QVCB_EXPORT void qvcb_set_item(const char* key, const char* value) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.items[key] = Item{value, false};
}

QVCB_EXPORT char* qvcb_item_buffer(const char* key) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    auto found = s.items.find(key);
    if (found == s.items.end()) return nullptr;
    found->second.shared = true;
    return found->second.value.data();
}

QVCB_EXPORT void qvcb_set_reentry(const char* key, qvcb_entry_fn entry, const char* file_name,
                                  int on_other_thread) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.reentry_key = key;
    s.reentry = entry;
    s.reentry_file = file_name;
    s.reentry_on_other_thread = on_other_thread != 0;
}

QVCB_EXPORT std::size_t qvcb_line_count(void) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.lines.size();
}

QVCB_EXPORT const char* qvcb_line(std::size_t index) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return text_at(s.lines, index);
}

QVCB_EXPORT int qvcb_line_thread(std::size_t index) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return index < s.line_threads.size() ? s.line_threads[index] : 0;
}

QVCB_EXPORT std::uintptr_t qvcb_line_address(std::size_t index) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return index < s.line_addresses.size() ? s.line_addresses[index] : 0;
}

QVCB_EXPORT std::size_t qvcb_call_count(void) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.calls.size();
}

QVCB_EXPORT const char* qvcb_call(std::size_t index) {
    HostState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return text_at(s.calls, index);
}

}  // extern "C"
