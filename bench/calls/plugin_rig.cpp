// Loading a plugin for the benchmark and calling its un20.
#include "bench/calls/plugin_rig.h"

#include <cstddef>
#include <cstring>

#include "qvhost/dynlib.h"

namespace bench {

bool BenchPlugin::open(const std::string& path, const SilentHost* host, std::string* error) {
    void* library = qvhost::dynlib_open(path, error);
    if (library == nullptr) return false;
    void* address = qvhost::dynlib_symbol(library, "un20");
    if (address == nullptr) {
        *error = path + " exports no un20";
        return false;
    }
    std::memcpy(&un20_, &address, sizeof un20_);
    host_ = host;
    host_->offer(Way::input, "x");
    if (!call(1)) {
        *error = "the first un20 call of " + path + " sent no line";
        return false;
    }
    return true;
}

namespace {

// Where a plugin's buffers on the stack fall against the host's texts changes its speed by up
// to a quarter, a call's stores and a later load that lie a multiple of 4 KiB apart looking
// alike to the processor, and a host holds them in no one place. So each batch's calls are
// spread evenly over kStackPlaces places of the caller's stack, kStackStep bytes apart (a
// step that comes to every 4-byte place in a 64-byte line and to every 260 bytes of a page):
// a batch's time is its plugin's mean over those places.
constexpr unsigned kStackPlaces = 16;
constexpr std::size_t kStackStep = 260;

typedef void(QV_STDCALL* Entry)(const char* file_name);

__attribute__((noinline)) void call_here(Entry un20, const char* file, std::uint64_t calls) {
    for (std::uint64_t i = 0; i < calls; ++i) un20(file);
}

// call_here, place bytes further down the stack.
__attribute__((noinline)) void call_at(std::size_t place, Entry un20, const char* file,
                                       std::uint64_t calls) {
    volatile char* const gap = static_cast<volatile char*>(__builtin_alloca(place + 1));
    gap[0] = 0;
    call_here(un20, file, calls);
}

}  // namespace

bool BenchPlugin::call(std::uint64_t calls) const {
    const char* const file = host_->file();
    const std::uint64_t before = host_->line_count();
    for (unsigned place = 0; place < kStackPlaces; ++place) {
        const std::uint64_t share = calls / kStackPlaces + (place < calls % kStackPlaces ? 1 : 0);
        call_at(place * kStackStep, un20_, file, share);
    }
    return host_->line_count() - before == calls;
}

}  // namespace bench
