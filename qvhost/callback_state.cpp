// The callback module's state, under a lock that spins briefly and then lets the holder run.
#include "qvhost/callback_state.h"

#include "qvhost/callbacks_platform.h"

namespace qvhost {

// Made by a constexpr constructor, so it is in place before the module runs anything.
CallbackState callback_state;

void callbacks_unloading() { callback_state.release(); }

namespace {
// A holder keeps the lock for a few list operations at most; a thread that still finds it
// held after this many tries lets others run. A tuning value: any count works.
constexpr int kSpinsBeforeYield = 64;
}  // namespace

void CallbackState::lock() {
    watch_for_exit();
    for (int spins = 0; locked_.exchange(true, std::memory_order_acquire); ++spins) {
        if (spins >= kSpinsBeforeYield) let_others_run();
    }
}

// The release store pairs with the acquire in lock(), so the next holder sees all that this one
// wrote.
void CallbackState::unlock() { locked_.store(false, std::memory_order_release); }

// The lock for a scope, let go early by release().
class CallbackState::Hold {
public:
    explicit Hold(CallbackState* state) : state_(state) { state_->lock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() {
        // Null after release(): unlocking again here could free a lock that another thread has
        // taken since.
        if (state_ != nullptr) state_->unlock();
    }
    void release() {
        state_->unlock();
        state_ = nullptr;
    }

private:
    CallbackState* state_;
};

// Logs before overwriting, so the log keeps the text as it was passed even if it lies in the
// memory handed out last. The search can stop at the first match, since look_up keeps one entry
// per thread.
void CallbackState::begin_call(const char* what, const char* text) {
    calls_.push(new_text(what, text));
    const std::uintptr_t thread = this_thread_key();
    for (std::size_t i = 0; i < handed_.size(); ++i) {
        if (handed_[i].thread == thread) {
            std::memset(handed_[i].text.bytes, '#', handed_[i].text.size);
            return;
        }
    }
}

CallbackState::Item* CallbackState::find(const char* key) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (std::strcmp(items_[i].key.bytes, key) == 0) return &items_[i];
    }
    return nullptr;
}

const char* CallbackState::getdata(const char* key) {
    Hold hold(this);
    begin_call("qv_getdata ", key);
    if (getdata_hook_ != nullptr) {
        // The hook is read while the lock is held, as another thread may set it once the lock is
        // let go. It runs unlocked because a hook that calls set_item, or the plugin, would need
        // this same lock.
        const GetdataHook hook = getdata_hook_;
        hold.release();
        hook(key);
        // The item is looked up only now, so a value that the hook sets is the one handed out.
        return getdata_after_hook(key);
    }
    return look_up(key);
}

const char* CallbackState::getdata_after_hook(const char* key) {
    Hold hold(this);
    return look_up(key);
}

const char* CallbackState::look_up(const char* key) {
    Item* const item = find(key);
    if (item == nullptr) return nullptr;
    // Shared bytes never enter handed_, so begin_call does not overwrite them.
    if (item->shared) return item->value.bytes;
    const std::uintptr_t thread = this_thread_key();
    Handed* handed = nullptr;
    for (std::size_t i = 0; i < handed_.size() && handed == nullptr; ++i) {
        if (handed_[i].thread == thread) handed = &handed_[i];
    }
    if (handed == nullptr) handed = &handed_.push(Handed{thread, Text{nullptr, 0}});
    set_text(&handed->text, item->value.bytes, item->value.size);
    return handed->text.bytes;
}

void CallbackState::setdata(const char* line) {
    Hold hold(this);
    begin_call("qv_setdata ", line);
    lines_.push(new_text(line));
    const std::uintptr_t thread = this_thread_key();
    // Finds the thread's place in threads_, adding it at the end if new. With two threads known, a
    // line from a third stops at 2, pushes the thread and logs number 3.
    std::size_t number = 0;
    while (number < threads_.size() && threads_[number] != thread) ++number;
    if (number == threads_.size()) threads_.push(thread);
    line_threads_.push(static_cast<int>(number) + 1);
    line_addresses_.push(reinterpret_cast<std::uintptr_t>(line));
}

std::int32_t CallbackState::getver() {
    Hold hold(this);
    begin_call("qv_getver", "");
    return version_;
}

// The three line lists run in parallel, one entry per setdata call, so they are emptied together.
// threads_ stays, and a thread keeps its number after a reset.
void CallbackState::clear_lines_and_calls() {
    clear_texts(&lines_);
    line_threads_.clear();
    line_addresses_.clear();
    clear_texts(&calls_);
}

void CallbackState::reset() {
    Hold hold(this);
    version_ = 20300;
    getdata_hook_ = nullptr;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        free_text(&items_[i].key);
        free_text(&items_[i].value);
    }
    items_.clear();
    for (std::size_t i = 0; i < handed_.size(); ++i) free_text(&handed_[i].text);
    handed_.clear();
    clear_lines_and_calls();
}

void CallbackState::clear_log() {
    Hold hold(this);
    clear_lines_and_calls();
}

void CallbackState::set_version(std::int32_t version) {
    Hold hold(this);
    version_ = version;
}

void CallbackState::set_item(const char* key, const char* value) {
    Hold hold(this);
    Item* item = find(key);
    if (item == nullptr) item = &items_.push(Item{new_text(key), Text{nullptr, 0}, false});
    // A new copy, not the old memory: a plugin may still hold the old one.
    free_text(&item->value);
    item->value = new_text(value);
    item->shared = false;
}

char* CallbackState::share_item(const char* key) {
    Hold hold(this);
    Item* const item = find(key);
    if (item == nullptr) return nullptr;
    item->shared = true;
    return item->value.bytes;
}

void CallbackState::set_getdata_hook(GetdataHook hook) {
    Hold hold(this);
    getdata_hook_ = hook;
}

std::size_t CallbackState::line_count() {
    Hold hold(this);
    return lines_.size();
}

const char* CallbackState::line(std::size_t index) {
    Hold hold(this);
    return index < lines_.size() ? lines_[index].bytes : nullptr;
}

std::size_t CallbackState::call_count() {
    Hold hold(this);
    return calls_.size();
}

const char* CallbackState::call(std::size_t index) {
    Hold hold(this);
    return index < calls_.size() ? calls_[index].bytes : nullptr;
}

int CallbackState::line_thread(std::size_t index) {
    Hold hold(this);
    return index < line_threads_.size() ? line_threads_[index] : 0;
}

std::uintptr_t CallbackState::line_address(std::size_t index) {
    Hold hold(this);
    return index < line_addresses_.size() ? line_addresses_[index] : 0;
}

void CallbackState::release() {
    // reset() takes and drops the lock itself, so it has to finish before the hold below begins.
    reset();
    Hold hold(this);
    items_.release();
    handed_.release();
    lines_.release();
    line_threads_.release();
    line_addresses_.release();
    calls_.release();
    threads_.release();
}

}  // namespace qvhost
