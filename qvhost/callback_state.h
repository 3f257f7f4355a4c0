// What the stand-in host's callback module knows: the version it reports, its data items, the
// texts it has handed out, and a log of the lines and calls it got. One for the module, shared
// by every thread under one lock, which nothing holds while a plugin runs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "qvhost/plain_list.h"

namespace qvhost {

class CallbackState {
public:
    // Run by qv_getdata, with the key, after the call is logged and before the item is looked
    // up, with no lock held: it may call back into the plugin.
    typedef void (*GetdataHook)(const char* key);

    constexpr CallbackState() = default;
    CallbackState(const CallbackState&) = delete;
    CallbackState& operator=(const CallbackState&) = delete;

    // The three callbacks. Each logs the call first, and overwrites with '#' the text last
    // handed to the calling thread, as a host may reuse that memory then. getdata hands out a
    // copy of key's item for the calling thread, kept until that thread's next call; a shared
    // item's own bytes; or null for a key never set.
    const char* getdata(const char* key);
    void setdata(const char* line);
    std::int32_t getver();

    // Forgets every item, line and call, and the getdata hook; version back to 20300.
    void reset();
    // Forgets every line and call; keeps the items, the version and the hook.
    void clear_log();
    void set_version(std::int32_t version);
    // Sets the item key to value (a NUL-terminated text), not shared.
    void set_item(const char* key, const char* value);
    // The bytes of item key, from now on handed out as they are and never overwritten, for a
    // caller to change in place; null for a key never set. Valid until the item is set again
    // or the state is reset.
    char* share_item(const char* key);
    void set_getdata_hook(GetdataHook hook);

    // The lines passed to setdata and the calls made ("qv_getdata KEY", "qv_setdata LINE",
    // "qv_getver"), in order; null past the last. Valid until the next reset or clear_log.
    std::size_t line_count();
    const char* line(std::size_t index);
    std::size_t call_count();
    const char* call(std::size_t index);
    // Which thread passed line index: 1 for the first thread the state saw, 2 for the next,
    // and so on (0 past the last line); and where the line lay when it was passed.
    int line_thread(std::size_t index);
    std::uintptr_t line_address(std::size_t index);

    // Frees everything, as reset does, and the lists' memory too.
    void release();

private:
    struct Item {
        Text key;
        Text value;
        bool shared;
    };
    struct Handed {
        std::uintptr_t thread;
        Text text;
    };
    class Hold;

    void lock();
    void unlock();
    // Logs a call and takes back the text last handed to this thread. The lock is held.
    void begin_call(const char* what, const char* text);
    Item* find(const char* key);
    // getdata's answer for key, with the lock held; after the hook, getdata takes it again.
    const char* look_up(const char* key);
    const char* getdata_after_hook(const char* key);
    void clear_lines_and_calls();

    std::atomic<bool> locked_{false};
    std::int32_t version_ = 20300;
    GetdataHook getdata_hook_ = nullptr;
    List<Item> items_;
    List<Handed> handed_;
    List<Text> lines_;
    List<int> line_threads_;
    List<std::uintptr_t> line_addresses_;
    List<Text> calls_;
    List<std::uintptr_t> threads_;  // the threads seen, in order: thread n is threads_[n - 1]
};

// The module's one state.
extern CallbackState callback_state;

}  // namespace qvhost
