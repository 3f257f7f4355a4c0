// un20: decodes the input text's percent escapes and sends the outcome as the result line.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "decode/decode_percent.h"
#include "host/host_table.h"
#include "queldora/call_buffer.h"
#include "queldora/queldora.h"

namespace queldora {
namespace {

constexpr char kVersionErrorLine[] =
    "result=*** ERROR: Invalid QV version! Please download fresh QV version! ***";
constexpr char kResultKey[] = "result=";
constexpr std::size_t kResultKeySize = sizeof kResultKey - 1;

// Texts up to these sizes are held on the stack, so a typical call allocates nothing.
constexpr std::size_t kInlineParameter = 1024 + 1;
constexpr std::size_t kInlineLine = kResultKeySize + 1024 + 1;

// The longest line, NUL included, that a 32-bit host can take: its lengths are signed
// 32-bit. A longer one is refused the same way on every build.
constexpr std::size_t kMaxLineSize = 0x7FFFFFFF;

typedef CallBuffer<kInlineParameter> ParameterCopy;

// Copies a host text, NUL-terminated, into *copy and views the copy; views "" for null or
// empty. Sets *ok to false when the copy can't be allocated.
std::string_view copy_host_text(const char* text, ParameterCopy* copy, bool* ok) {
    if (text == nullptr || *text == '\0') return std::string_view();
    const std::size_t size = std::strlen(text);
    char* const bytes = copy->reserve(size + 1);
    if (bytes == nullptr) {
        *ok = false;
        return std::string_view();
    }
    std::memcpy(bytes, text, size);
    bytes[size] = '\0';
    return std::string_view(bytes, size);
}

// Decodes input straight into the result line and sends it. Sends nothing when the input
// holds a malformed escape, changes while it is read, or gives a line too long to build
// or to pass on.
void send_result(qv_setdata_fn send, std::string_view input, std::string_view space_text) {
    std::size_t bound = 0;
    if (!decode_bound(input, space_text, &bound)) return;
    if (bound > kMaxLineSize - kResultKeySize - 1) return;
    CallBuffer<kInlineLine> buffer;
    char* const line = buffer.reserve(kResultKeySize + bound + 1);
    if (line == nullptr) return;
    std::memcpy(line, kResultKey, kResultKeySize);
    const DecodeResult decoded =
        decode_percent_into(input, space_text, line + kResultKeySize, bound);
    if (decoded.status != DecodeStatus::ok) return;
    line[kResultKeySize + decoded.size] = '\0';
    send(line);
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

    // The parameters are copied before the next host call. Both copies end in a NUL, as
    // the look-up key must.
    bool ok = true;
    ParameterCopy input_copy;
    ParameterCopy space_copy;
    std::string_view input = copy_host_text(host.getdata("*KEY INPUT"), &input_copy, &ok);
    std::string_view space_text = copy_host_text(host.getdata("*KEY SPACE"), &space_copy, &ok);
    if (!ok) return;
    if (space_text.empty()) space_text = " ";
    if (input.empty()) input = "*XVR FILE NAME";
    if (input[0] == '*') {
        // The item is decoded where the host keeps it, with no host call in between;
        // decode_percent_into stays inside the line even if the text changes meanwhile.
        const char* const item = host.getdata(input.data());
        if (item != nullptr && *item != '\0') {
            send_result(host.setdata, std::string_view(item), space_text);
            return;
        }
    }
    send_result(host.setdata, input, space_text);
}

}  // namespace
}  // namespace queldora

extern "C" void QV_STDCALL un20(const char* file_name) { queldora::decode_call(file_name); }
