// Loading and driving the stand-in host's callback module and the plugin.
#include "qvhost/stand_in_host.h"

#include <cstring>

#include "qvhost/dynlib.h"

namespace qvhost {
namespace {

// Looks up name in library into *slot; notes the first name missing in *missing.
template <typename Fn>
void find(void* library, const char* name, Fn* slot, std::string* missing) {
    void* address = dynlib_symbol(library, name);
    // Copies the address's bytes, as a plain cast from an object pointer to a function pointer
    // isn't portable. A missing name leaves *slot null.
    std::memcpy(slot, &address, sizeof *slot);
    if (address == nullptr && missing->empty()) *missing = name;
}

}  // namespace

OpenStatus CallbackModule::open(const std::string& path, std::string* error) {
    // Lets go of a module opened before, so that its handle isn't lost when library_ is
    // overwritten.
    close();
    library_ = dynlib_open(path, error);
    if (library_ == nullptr) return OpenStatus::not_loaded;
    // Fills path_ for path(); without such a name the plugin couldn't be given this module, so the
    // open fails.
    if (!dynlib_plugin_name(library_, path, &path_, error)) {
        close();
        return OpenStatus::not_loaded;
    }
    // Every name is looked up, and found_all then judges them together; missing keeps the first
    // one absent.
    std::string missing;
    find("qvcb_reset", &reset_, &missing);
    find("qvcb_set_version", &set_version_, &missing);
    find("qvcb_set_item", &set_item_, &missing);
    find("qvcb_line_count", &line_count_, &missing);
    find("qvcb_line", &line_, &missing);
    find("qvcb_call_count", &call_count_, &missing);
    find("qvcb_call", &call_, &missing);
    return found_all(missing, error);
}

OpenStatus CallbackModule::found_all(const std::string& missing, std::string* error) {
    if (missing.empty()) return OpenStatus::ok;
    *error = "no export " + missing;
    close();
    return OpenStatus::missing_export;
}

void* CallbackModule::find_address(const char* name) const { return dynlib_symbol(library_, name); }

// Can be called again without harm, as library_ is null afterwards. The function pointers keep
// their old values, so nothing may be called through them until another open succeeds.
void CallbackModule::close() {
    if (library_ != nullptr) dynlib_close(library_);
    library_ = nullptr;
}

void CallbackModule::set_item(const std::string& key, const std::string& value) const {
    set_item_(key.c_str(), value.c_str());
}

std::vector<std::string> CallbackModule::texts(qvcb_count_fn count, qvcb_text_fn text,
                                               std::size_t from) {
    std::vector<std::string> all;
    const std::size_t n = count();
    // With from at or past the count the result is empty.
    for (std::size_t i = from; i < n; ++i) {
        const char* t = text(i);
        // A null text becomes an empty one, so that result i is still the module's index from + i.
        all.emplace_back(t != nullptr ? t : "");
    }
    return all;
}

OpenStatus Plugin::open(const std::string& path, std::string* error) {
    close();
    library_ = dynlib_open(path, error);
    if (library_ == nullptr) return OpenStatus::not_loaded;
    // Both entry points are required: lacking either one unloads the plugin again.
    std::string missing;
    find(library_, "qv_help", &help_, &missing);
    find(library_, "un20", &un20_, &missing);
    if (missing.empty()) return OpenStatus::ok;
    *error = "no export " + missing;
    close();
    return OpenStatus::missing_export;
}

void Plugin::close() {
    if (library_ != nullptr) dynlib_close(library_);
    library_ = nullptr;
}

}  // namespace qvhost
