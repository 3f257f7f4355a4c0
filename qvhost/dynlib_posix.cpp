// POSIX library loading for the stand-in host and the tests.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "qvhost/dynlib.h"

namespace qvhost {

void* dynlib_open(const std::string& path, std::string* error) {
    // RTLD_NOW makes an unresolved symbol fail here, with a reason to report, not at a later call;
    // RTLD_LOCAL keeps the exports out of later libraries' symbol lookup.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) {
        // Read before any other dl call, which could replace the message.
        const char* reason = dlerror();
        *error = reason != nullptr ? reason : "unknown error";
    }
    return library;
}

void* dynlib_symbol(void* library, const char* name) { return dlsym(library, name); }

void dynlib_close(void* library) { dlclose(library); }

// Its path's bytes name exactly this file.
bool dynlib_plugin_name(void*, const std::string& path, std::string* name, std::string*) {
    *name = path;
    return true;
}

bool file_exists(const std::string& path) {
    struct stat status;
    // stat follows symbolic links, so a dangling one counts as absent.
    return stat(path.c_str(), &status) == 0;
}

std::string program_dir() {
    std::string path(4096, '\0');
    const ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
    if (size <= 0) return "./";
    // readlink writes no NUL, only returns the byte count.
    path.resize(static_cast<std::size_t>(size));
    // "/opt/qv/qvhost" gives "/opt/qv/"; default_plugin_path reuses the last character as its
    // separator.
    return path.substr(0, path.rfind('/') + 1);
}

void prepare_output() {}

}  // namespace qvhost
