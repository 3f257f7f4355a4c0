// The stand-in host's two halves as seen from the host program: its callback module,
// driven through the control exports, and the plugin with its two entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "qvhost/callbacks_control.h"

namespace qvhost {

enum class OpenStatus { ok, not_loaded, missing_export };

class CallbackModule {
public:
    CallbackModule() = default;
    CallbackModule(const CallbackModule&) = delete;
    CallbackModule& operator=(const CallbackModule&) = delete;
    ~CallbackModule() { close(); }

    // Loads the module at path and finds its control exports; *error says what failed.
    OpenStatus open(const std::string& path, std::string* error);
    void close();

    // The file name to hand the plugin.
    const std::string& path() const { return path_; }

    void reset() const { reset_(); }
    void clear_log() const { clear_log_(); }
    void set_version(std::int32_t version) const { set_version_(version); }
    void set_item(const std::string& key, const std::string& value) const;
    char* item_buffer(const std::string& key) const { return item_buffer_(key.c_str()); }

    enum class Thread { same, other };
    void set_reentry(const std::string& key, qvcb_entry_fn entry, const std::string& file,
                     Thread thread = Thread::same) const {
        set_reentry_(key.c_str(), entry, file.c_str(), thread == Thread::other);
    }

    // The lines and calls so far, or only those from index `from` on.
    std::size_t line_count() const { return line_count_(); }
    std::size_t call_count() const { return call_count_(); }
    std::vector<std::string> lines(std::size_t from = 0) const {
        return texts(line_count_, line_, from);
    }
    std::vector<std::string> calls(std::size_t from = 0) const {
        return texts(call_count_, call_, from);
    }
    // The lines so far, by the thread that passed them (numbered by the module).
    std::map<int, std::vector<std::string>> lines_by_thread() const;
    // Where the plugin kept line index when it passed it.
    std::uintptr_t line_address(std::size_t index) const { return line_address_(index); }

private:
    static std::vector<std::string> texts(qvcb_count_fn count, qvcb_text_fn text, std::size_t from);

    void* library_ = nullptr;
    std::string path_;
    qvcb_reset_fn reset_ = nullptr;
    qvcb_clear_log_fn clear_log_ = nullptr;
    qvcb_set_version_fn set_version_ = nullptr;
    qvcb_set_item_fn set_item_ = nullptr;
    qvcb_item_buffer_fn item_buffer_ = nullptr;
    qvcb_set_reentry_fn set_reentry_ = nullptr;
    qvcb_count_fn line_count_ = nullptr;
    qvcb_text_fn line_ = nullptr;
    qvcb_line_thread_fn line_thread_ = nullptr;
    qvcb_line_address_fn line_address_ = nullptr;
    qvcb_count_fn call_count_ = nullptr;
    qvcb_text_fn call_ = nullptr;
};

class Plugin {
public:
    Plugin() = default;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    ~Plugin() { close(); }

    // Loads the plugin at path and finds qv_help and un20; *error says what failed.
    OpenStatus open(const std::string& path, std::string* error);
    // Unloads it; a later open starts it afresh, as a new process would.
    void close();

    typedef void(QV_STDCALL* entry_fn)(const char* file_name);

    void help(const char* module_file) const { help_(module_file); }
    void un20(const char* module_file) const { un20_(module_file); }
    entry_fn help_entry() const { return help_; }
    entry_fn un20_entry() const { return un20_; }

private:
    void* library_ = nullptr;
    entry_fn help_ = nullptr;
    entry_fn un20_ = nullptr;
};

}  // namespace qvhost
