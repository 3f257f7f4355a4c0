// un20: decodes the input text's percent escapes and sends the outcome as the result line.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "decode/copy_bytes.h"
#include "decode/decode_percent.h"
#include "decode/text_length.h"
#include "host/host_table.h"
#include "queldora/call_buffer.h"
#include "queldora/queldora.h"
#include "queldora/result_line.h"

namespace queldora {
namespace {

constexpr char kVersionErrorLine[] =
    "result=*** ERROR: Invalid QV version! Please download fresh QV version! ***";

// Texts up to these sizes are held on the stack, so a typical call allocates nothing.
constexpr std::size_t kInlineSpace = 256;
constexpr std::size_t kInlineLine = kResultKeySize + kInPlaceGap + 1024 + 1;

typedef CallBuffer<kInlineLine> LineBuffer;

// Copies the "space" parameter into *copy and views the copy; views "" for null or empty.
// Sets *ok to false when the copy can't be allocated.
std::string_view copy_space(const char* text, CallBuffer<kInlineSpace>* copy, bool* ok) {
    if (text == nullptr || *text == '\0') return std::string_view();
    const std::size_t size = text_length(text);
    char* const bytes = copy->reserve(size);
    if (bytes == nullptr) {
        *ok = false;
        return std::string_view();
    }
    copy_bytes(bytes, text, size);
    return std::string_view(bytes, size);
}

// Copies the "input" parameter, NUL-terminated, into *line where it can be decoded in place:
// kInPlaceGap bytes after the decoded text's start, just after "result=". Views "" for null
// or empty; sets *ok to false when the copy can't be allocated.
std::string_view copy_input(const char* text, LineBuffer* line, bool* ok) {
    if (text == nullptr || *text == '\0') return std::string_view();
    const std::size_t size = text_length(text);
    constexpr std::size_t kBefore = kResultKeySize + kInPlaceGap;
    char* const bytes = line->reserve(kBefore + size + 1);
    if (bytes == nullptr) {
        *ok = false;
        return std::string_view();
    }
    char* const copy = bytes + kBefore;
    copy_bytes(copy, text, size);
    copy[size] = '\0';
    return std::string_view(copy, size);
}

// Decodes input into *line after "result=" and sends the line: in place when input is the
// line's own copy of the parameter and space_text can't make the text grow, else into room
// the line makes (or, for the parameter's copy, a line of its own). Sends nothing when the
// input holds a malformed escape, changes while it is read, or gives a line too long to
// build or to pass on.
// Inlined into its one caller: a short call is mostly such fixed costs.
__attribute__((always_inline)) inline void send_result(qv_setdata_fn send, LineBuffer* line,
                                                       std::string_view input,
                                                       std::string_view space_text,
                                                       bool input_in_line) {
    std::size_t bound = 0;
    if (!decode_bound(input, space_text, &bound)) return;
    if (!result_line_fits(bound)) return;
    LineBuffer wider;
    char* bytes = nullptr;
    if (input_in_line && space_text.size() <= 3) {
        bytes = line->data();
    } else {
        bytes = (input_in_line ? &wider : line)->reserve(kResultKeySize + bound + 1);
        if (bytes == nullptr) return;
    }
    std::memcpy(bytes, kResultKey, kResultKeySize);
    const DecodeResult decoded =
        decode_percent_into(input, space_text, bytes + kResultKeySize, bound);
    if (decoded.status != DecodeStatus::ok) return;
    bytes[kResultKeySize + decoded.size] = '\0';
    send(bytes);
}

// The callbacks this call works with: until the version gate first passes, those that
// this call binds and checks; after that, what host_table holds as the call begins.
// False ends the call, the error line sent if the host is too old.
bool callbacks_for_call(const char* file_name, HostTable* host) {
    if (!first_call.load(std::memory_order_acquire)) {
        *host = host_table.load();
        return true;
    }
    if (!bind_host(file_name, host)) return false;
    if (!host_version_ok(*host)) {
        if (host->setdata != nullptr) host->setdata(kVersionErrorLine);
        return false;
    }
    first_call.store(false, std::memory_order_release);
    return true;
}

void decode_call(const char* file_name) {
    HostTable host;
    if (!callbacks_for_call(file_name, &host)) return;
    if (host.getdata == nullptr || host.setdata == nullptr) return;

    // The parameters are copied before the next host call, the input into the line that
    // will carry its decoded text, ending in a NUL, as the look-up key must.
    bool ok = true;
    LineBuffer line;
    CallBuffer<kInlineSpace> space_copy;
    std::string_view input = copy_input(host.getdata("*KEY INPUT"), &line, &ok);
    std::string_view space_text = copy_space(host.getdata("*KEY SPACE"), &space_copy, &ok);
    if (!ok) return;
    if (space_text.empty()) space_text = " ";
    bool input_in_line = !input.empty();
    if (input.empty()) input = "*XVR FILE NAME";
    if (input[0] == '*') {
        // The item is decoded where the host keeps it, with no host call in between;
        // decode_percent_into stays inside the line even if the text changes meanwhile.
        const char* const item = host.getdata(input.data());
        if (item != nullptr && *item != '\0') {
            send_result(host.setdata, &line, std::string_view(item, text_length(item)), space_text,
                        false);
            return;
        }
    }
    send_result(host.setdata, &line, input, space_text, input_in_line);
}

}  // namespace
}  // namespace queldora

extern "C" void QV_STDCALL un20(const char* file_name) { queldora::decode_call(file_name); }
