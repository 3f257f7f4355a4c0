// un20: decodes the input text's percent escapes and sends the outcome as the result line.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "decode/decode_percent.h"
#include "host/host_table.h"
#include "queldora/entry_guard.h"
#include "queldora/queldora.h"

namespace queldora {
namespace {

constexpr char kVersionErrorLine[] =
    "result=*** ERROR: Invalid QV version! Please download fresh QV version! ***";
constexpr char kResultKey[] = "result=";
constexpr std::size_t kResultKeySize = sizeof kResultKey - 1;

// Lines up to this size are built on the stack, so a typical call allocates nothing.
constexpr std::size_t kStackLineSize = 1024;

// The longest line, NUL included, that a 32-bit host can take: its lengths are signed
// 32-bit. A longer one is refused the same way on every build.
constexpr std::size_t kMaxLineSize = 0x7FFFFFFF;

std::string_view host_text(const char* text) {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

// Copies a non-empty host text into *copy and views the copy; views "" otherwise, so
// the usual call, with no parameters given, copies nothing.
inline std::string_view copy_host_text(const char* text, std::string* copy) {
    if (text == nullptr || *text == '\0') return std::string_view();
    copy->assign(text);
    return std::string_view(copy->c_str(), copy->size());
}

// Decodes input straight into the result line and sends it. Sends nothing when the
// input holds a malformed escape or the line is too long to build or to pass on.
inline void send_result(qv_setdata_fn send, std::string_view input, std::string_view space_text) {
    std::size_t bound = 0;
    if (!decode_bound(input, space_text, &bound)) return;
    if (bound > kMaxLineSize - kResultKeySize - 1) return;
    const std::size_t line_size = kResultKeySize + bound + 1;

    char stack_line[kStackLineSize];
    std::unique_ptr<char[]> heap_line;
    char* line = stack_line;
    if (line_size > sizeof stack_line) {
        heap_line.reset(new (std::nothrow) char[line_size]);
        if (!heap_line) return;
        line = heap_line.get();
    }
    std::memcpy(line, kResultKey, kResultKeySize);
    const DecodeResult decoded = decode_percent_into(input, space_text, line + kResultKeySize);
    if (!decoded.ok) return;
    line[kResultKeySize + decoded.size] = '\0';
    send(line);
}

void decode_call(const char* file_name) {
    if (first_call) {
        if (!bind_host(file_name)) return;
        if (!host_version_ok()) {
            if (host_table.setdata != nullptr) host_table.setdata(kVersionErrorLine);
            return;
        }
        first_call = false;
    }
    const qv_getdata_fn get = host_table.getdata;
    const qv_setdata_fn send = host_table.setdata;
    if (get == nullptr || send == nullptr) return;

    // Each host text is copied, or fully used, before the next host call. Both views
    // end in a NUL, as the look-up key must.
    std::string input_copy;
    std::string space_copy;
    std::string_view input = copy_host_text(get("*KEY INPUT"), &input_copy);
    std::string_view space_text = copy_host_text(get("*KEY SPACE"), &space_copy);
    if (space_text.empty()) space_text = " ";
    if (input.empty()) input = "*XVR FILE NAME";
    if (input[0] == '*') {
        const std::string_view item = host_text(get(input.data()));
        if (!item.empty()) {
            send_result(send, item, space_text);
            return;
        }
    }
    send_result(send, input, space_text);
}

}  // namespace
}  // namespace queldora

extern "C" void QV_STDCALL un20(const char* file_name) {
    queldora::run_guarded([file_name] { queldora::decode_call(file_name); });
}
