// A test callback module (tests/support/test_modules.cmake), driven through the control exports
// qvhost uses and those only the tests' modules have (callbacks_test_control.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qvhost/dynlib.h"
#include "qvhost/stand_in_host.h"
#include "tests/support/callbacks_test_control.h"

class TestCallbackModule : public qvhost::CallbackModule {
public:
    // Loads the module at path and finds every control export; *error says what failed.
    // The first load of each test module stays until the process ends, so that the ones
    // after it only count references: the C runtime a test module is built with takes a
    // thread-local slot each time the module is loaded and never gives it back, and a
    // Windows process has 1,088 of them. (The shipped callback module has no runtime.)
    qvhost::OpenStatus open(const std::string& path, std::string* error) {
        const qvhost::OpenStatus opened = CallbackModule::open(path, error);
        if (opened != qvhost::OpenStatus::ok) return opened;
        keep_loaded(path);
        std::string missing;
        find("qvcb_clear_log", &clear_log_, &missing);
        find("qvcb_item_buffer", &item_buffer_, &missing);
        find("qvcb_set_reentry", &set_reentry_, &missing);
        find("qvcb_line_thread", &line_thread_, &missing);
        find("qvcb_line_address", &line_address_, &missing);
        return found_all(missing, error);
    }

    void clear_log() const { clear_log_(); }
    char* item_buffer(const std::string& key) const { return item_buffer_(key.c_str()); }

    enum class Thread { same, other };
    void set_reentry(const std::string& key, qvcb_entry_fn entry, const std::string& file,
                     Thread thread = Thread::same) const {
        set_reentry_(key.c_str(), entry, file.c_str(), thread == Thread::other);
    }

    // The lines so far, by the thread that passed them (numbered by the module).
    std::map<int, std::vector<std::string>> lines_by_thread() const {
        std::map<int, std::vector<std::string>> by_thread;
        const std::vector<std::string> all = lines();
        for (std::size_t i = 0; i < all.size(); ++i) by_thread[line_thread_(i)].push_back(all[i]);
        return by_thread;
    }
    // Where the plugin kept line index when it passed it.
    std::uintptr_t line_address(std::size_t index) const { return line_address_(index); }

private:
    static void keep_loaded(const std::string& path) {
        static std::set<std::string> kept;
        if (kept.insert(path).second) qvhost::dynlib_open(path, nullptr);
    }

    qvcb_clear_log_fn clear_log_ = nullptr;
    qvcb_item_buffer_fn item_buffer_ = nullptr;
    qvcb_set_reentry_fn set_reentry_ = nullptr;
    qvcb_line_thread_fn line_thread_ = nullptr;
    qvcb_line_address_fn line_address_ = nullptr;
};
