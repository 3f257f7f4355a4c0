// un20: decodes the input text's percent escapes and sends the outcome as the result line.
// A call goes in five steps, in this file's order: take the callbacks, copy the parameters,
// choose the input, decode it into the line, and send the line or report why there is none.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "decode/copy_bytes.h"
#include "decode/decode_percent.h"
#include "host/host_table.h"
#include "host/host_text.h"
#include "host/platform.h"
#include "queldora/call_buffer.h"
#include "queldora/failure_message.h"
#include "queldora/host_lines.h"
#include "queldora/queldora.h"
#include "queldora/result_line.h"

namespace queldora {
namespace {

// Texts up to these sizes are held on the stack, so a typical call allocates nothing: the
// space text, the input's copy (with copy_text's 17 bytes of room), the line; with the
// decoding path's frames, all under the 3 KiB of stack a guest may take.
constexpr std::size_t kInlineSpace = 256;
constexpr std::size_t kInlineText = 256 + 17;
constexpr std::size_t kInlineLine = kResultKeySize + 1024 + kInPlaceGap + 1;
typedef CallBuffer<kInlineLine> Buffer;
constexpr std::string_view kBlank = " ";  // "space" when not given

// Room past a decoded text's bound, where a path stores whole vectors up to the text's end.
constexpr std::size_t kDecodeRoom = kInPlaceGap;

// What the decoding gave: `result`, of a text decoded into `line` (null: none to send) after
// "result=" and `before` bytes. Set in place: a copy, read before its stores land, is slow.
struct Decoded {
    DecodeResult result{DecodeStatus::no_room, 0, {}};
    std::size_t before = 0;
    char* line = nullptr;
};

// ---- 1. Take the callbacks ----

// The callbacks this call works with: until the version gate first passes, those it binds
// and checks; then what host_table holds. False ends the call (too old: the error line sent).
bool take_callbacks(const char* file_name, HostTable* host) {
    if (first_call.load(std::memory_order_acquire)) {
        if (!bind_host(file_name, host)) return false;
        if (!host_version_ok(*host)) {
            if (host->setdata != nullptr) host->setdata(kVersionErrorLine);
            return false;
        }
        first_call.store(false, std::memory_order_release);
    } else {
        *host = host_table.load();
    }
    return host->getdata != nullptr && host->setdata != nullptr;
}

// ---- 2. Copy the parameters, each before the next host call ----

// The "input" parameter's copy; each `text` has a NUL after it.
struct InputParameter {
    enum class Kind {
        none,   // not given: null or empty
        whole,  // the whole text, in a buffer of its own
        // Too long for that buffer's inline room: in the line, its first `plain` bytes (no
        // '%') where their decoding goes, after "result="; the rest kInPlaceGap bytes on,
        // to be decoded in place. A key (it begins with '*') has no plain start.
        split,
    };
    Kind kind = Kind::none;
    std::size_t plain = 0;
    std::string_view text;
};

// Copies the "input" parameter into copy[kInlineText], or *line if long; *ok false: no memory.
InputParameter copy_input(const char* text, char* copy, Buffer* line, bool* ok) {
    if (text == nullptr || *text == '\0') return InputParameter();
    const std::size_t whole_size = copy_text(text, copy, kInlineText);
    if (whole_size < kInlineText) {
        return InputParameter{InputParameter::Kind::whole, 0, std::string_view(copy, whole_size)};
    }
    const std::size_t plain = *text != '*' ? find_in_text(text, '%') : 0;
    const std::size_t size = plain + text_length(text + plain);
    char* const bytes = line->reserve(kResultKeySize + kInPlaceGap + size + 1);
    *ok = *ok && bytes != nullptr;
    if (bytes == nullptr) return InputParameter();
    copy_bytes(bytes + kResultKeySize, text, plain);
    char* const rest = bytes + kResultKeySize + plain + kInPlaceGap;
    copy_bytes(rest, text + plain, size - plain);
    rest[size - plain] = '\0';
    return InputParameter{InputParameter::Kind::split, plain, std::string_view(rest, size - plain)};
}

// Decodes a whole parameter that is no key into *line for the default blank, from the host's
// text, which nothing has just written: all the usual call needs. A failure is redone on the copy.
void decode_for_blank(const char* text, const InputParameter& input, Buffer* line, Decoded* out) {
    if (input.kind != InputParameter::Kind::whole || *text == '*') return;
    const std::size_t size = input.text.size();
    const DecodeResult result = decode_percent_into(
        std::string_view(text, size), kBlank, line->data() + kResultKeySize, size + kDecodeRoom);
    if (result.status != DecodeStatus::ok) return;
    out->result = DecodeResult{DecodeStatus::ok, result.size, {}};
    out->line = line->data();
}

// Views a copy of the "space" parameter in *copy, or a blank for none; *ok as copy_input's.
std::string_view copy_space(const char* text, CallBuffer<kInlineSpace>* copy, bool* ok) {
    if (text == nullptr || *text == '\0') return kBlank;
    const std::size_t size = text_length(text);
    char* const bytes = copy->reserve(size);
    *ok = *ok && bytes != nullptr;
    if (bytes == nullptr) return std::string_view();
    copy_bytes(bytes, text, size);
    return std::string_view(bytes, size);
}

// ---- 3. Choose the input ----

struct Input {
    enum class Kind {
        decoded_for_blank,  // the parameter, decoded already for the blank "space" asks for
        host_text,          // `text`: the host's item (read before any other host call), or the key
        parameter,          // the parameter's copy
    };
    Kind kind;
    const char* text;
};

// The parameter decoded already, if for this space text; else the host's item the parameter
// (by default "*XVR FILE NAME") names; else the parameter, or the default key.
Input choose_input(const HostTable& host, const InputParameter& input, const Decoded& decoded,
                   std::string_view space_text) {
    if (decoded.line != nullptr && space_text == kBlank) {
        return Input{Input::Kind::decoded_for_blank, nullptr};
    }
    const bool given = input.kind != InputParameter::Kind::none;
    const char* const key = given ? input.text.data() : kFileNameKey;
    if (input.plain == 0 && key[0] == '*') {
        const char* const item = host.getdata(key);
        if (item != nullptr && *item != '\0') return Input{Input::Kind::host_text, item};
    }
    return given ? Input{Input::Kind::parameter, nullptr} : Input{Input::Kind::host_text, key};
}

// ---- 4. Decode into the line ----

// Decodes input into *line after "result=" and a copy of the `before` bytes at `start`;
// leaves *out alone for a line too long. Inline: a call costs a short name a few percent.
template <std::size_t N>
__attribute__((always_inline)) inline void decode_text(std::string_view input,
                                                       std::string_view space_text,
                                                       CallBuffer<N>* line, Decoded* out,
                                                       const char* start, std::size_t before) {
    std::size_t bound = 0;
    // The start and the text's bound are each checked against the line's limit before they
    // are added, so that the sum can't overflow.
    if (!decode_bound(input, space_text, &bound) || before > kMaxLineSize ||
        bound > kMaxLineSize - before || !result_line_fits(before + bound)) {
        return;
    }
    char* const bytes = line->reserve(kResultKeySize + before + bound + kDecodeRoom + 1);
    if (bytes == nullptr) return;
    copy_bytes(bytes + kResultKeySize, start, before);
    out->result = decode_percent_into(input, space_text, bytes + kResultKeySize + before,
                                      bound + kDecodeRoom);
    out->before = before;
    out->line = bytes;
}

// Decodes the input chosen into *line and records how that went in *out.
void decode_input(const Input& input, const InputParameter& parameter, std::string_view space_text,
                  Buffer* line, Decoded* out) {
    *out = Decoded();  // not the decoding for a blank, even when this one fails
    if (input.kind == Input::Kind::host_text) {
        decode_text(std::string_view(input.text, text_length(input.text)), space_text, line, out,
                    nullptr, 0);
    } else if (parameter.kind == InputParameter::Kind::whole) {
        decode_text(parameter.text, space_text, line, out, nullptr, 0);
    } else if (space_text.size() > 3) {
        // A split text that may grow can't be decoded in place: into a heap line of its own,
        // after its start. *line takes it to send, or keeps the text a failure's bytes lie in.
        CallBuffer<1> grown;
        decode_text(parameter.text, space_text, &grown, out, line->data() + kResultKeySize,
                    parameter.plain);
        if (out->result.status == DecodeStatus::ok) {
            line->take(&grown);
        } else {
            out->line = nullptr;  // grown's, which goes with it
        }
    } else if (result_line_fits(parameter.plain + parameter.text.size())) {
        out->result = decode_percent_into(parameter.text, space_text,
                                          line->data() + kResultKeySize + parameter.plain,
                                          parameter.text.size() + kDecodeRoom);
        out->before = parameter.plain;
        out->line = line->data();
    }
}

// ---- 5. Send, or report ----

// Tells the system's debug output why a call sends no line: "queldora: un20: " and the
// message of the escape whose following bytes were `bad`. Out of line, as few calls fail.
__attribute__((noinline, cold)) void report_bad_escape(std::string_view bad) {
    constexpr char kPrefix[] = "queldora: un20: ";
    constexpr std::size_t kPrefixSize = sizeof kPrefix - 1;
    char line[kPrefixSize + kFailureMessageMax + 1];
    copy_bytes(line, kPrefix, kPrefixSize);
    line[kPrefixSize + write_failure_message(bad, line + kPrefixSize)] = '\0';
    platform_debug_line(line);
}

// Sends the decoded line, reports a malformed escape, or sends nothing (a line too long).
void send_or_report(qv_setdata_fn send, const Decoded& decoded) {
    if (decoded.result.status == DecodeStatus::ok && decoded.line != nullptr) {
        std::memcpy(decoded.line, kResultKey, kResultKeySize);
        decoded.line[kResultKeySize + decoded.before + decoded.result.size] = '\0';
        send(decoded.line);
    } else if (decoded.result.status == DecodeStatus::bad_escape) {
        report_bad_escape(decoded.result.bad);
    }
}

void decode_call(const char* file_name) {
    HostTable host;
    if (!take_callbacks(file_name, &host)) return;

    bool ok = true;
    Buffer line;
    char copy[kInlineText];
    CallBuffer<kInlineSpace> space_copy;
    Decoded decoded;
    const char* const input_text = host.getdata(kInputKey);
    const InputParameter parameter = copy_input(input_text, copy, &line, &ok);
    decode_for_blank(input_text, parameter, &line, &decoded);
    const std::string_view space_text = copy_space(host.getdata(kSpaceKey), &space_copy, &ok);
    if (!ok) return;

    const Input input = choose_input(host, parameter, decoded, space_text);

    if (input.kind != Input::Kind::decoded_for_blank) {
        decode_input(input, parameter, space_text, &line, &decoded);
    }

    send_or_report(host.setdata, decoded);
}

}  // namespace
}  // namespace queldora

extern "C" void QV_STDCALL un20(const char* file_name) { queldora::decode_call(file_name); }
