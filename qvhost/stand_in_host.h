// The stand-in host's two halves as seen from the host program: its callback module,
// driven through the control exports, and the plugin with its two entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "qvhost/callbacks_control.h"

namespace qvhost {

enum class OpenStatus { ok, not_loaded, missing_export };

// The callback module, through the control exports qvhost uses (callbacks_control.h).
class CallbackModule {
public:
    CallbackModule() = default;
    CallbackModule(const CallbackModule&) = delete;
    CallbackModule& operator=(const CallbackModule&) = delete;
    ~CallbackModule() { close(); }

    // Loads the module at path, finds the name to hand the plugin for it and its control
    // exports; *error says what failed (not_loaded too when it has no such name).
    OpenStatus open(const std::string& path, std::string* error);
    void close();

    // The file name to hand the plugin: one by which it gets this module (dynlib_plugin_name).
    const std::string& path() const { return path_; }

    void reset() const { reset_(); }
    void set_version(std::int32_t version) const { set_version_(version); }
    void set_item(const std::string& key, const std::string& value) const;

    // The lines and calls so far, or only those from index `from` on.
    std::size_t line_count() const { return line_count_(); }
    std::size_t call_count() const { return call_count_(); }
    std::vector<std::string> lines(std::size_t from = 0) const {
        return texts(line_count_, line_, from);
    }
    std::vector<std::string> calls(std::size_t from = 0) const {
        return texts(call_count_, call_, from);
    }

protected:
    // Looks up name in the module into *slot; notes the first name missing in *missing.
    template <typename Fn>
    void find(const char* name, Fn* slot, std::string* missing) const {
        void* const address = find_address(name);
        static_assert(sizeof *slot == sizeof address, "an export's address fits its type");
        __builtin_memcpy(slot, &address, sizeof *slot);
        if (address == nullptr && missing->empty()) *missing = name;
    }
    // Fails the open when a name was missing: *error says which, and the module is closed.
    OpenStatus found_all(const std::string& missing, std::string* error);

private:
    void* find_address(const char* name) const;
    static std::vector<std::string> texts(qvcb_count_fn count, qvcb_text_fn text, std::size_t from);

    void* library_ = nullptr;
    std::string path_;
    qvcb_reset_fn reset_ = nullptr;
    qvcb_set_version_fn set_version_ = nullptr;
    qvcb_set_item_fn set_item_ = nullptr;
    qvcb_count_fn line_count_ = nullptr;
    qvcb_text_fn line_ = nullptr;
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
