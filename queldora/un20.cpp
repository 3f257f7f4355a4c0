// un20: decodes the input text's percent escapes and sends the outcome as the result line.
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

// Texts up to these sizes are held on the stack, so a typical call allocates nothing.
constexpr std::size_t kInlineSpace = 256;
constexpr std::size_t kInlineLine = kResultKeySize + kInPlaceGap + 1024 + 1;

typedef CallBuffer<kInlineLine> LineBuffer;

// Room the decoder is given past the decoded text's bound, in every line: with it, each
// path can store whole vectors up to the text's end instead of its last bytes one by one.
// The in-place line has it already, in the gap before its input.
constexpr std::size_t kDecodeRoom = kInPlaceGap;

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

// A text shorter than this (a tuning value) is copied whole; past it, a plain start costs
// one copy and no decoding.
constexpr std::size_t kSplitFrom = 256;

// Where in the line a short input's copy goes: past the room its decoding may take.
constexpr std::size_t kShortCopyAt = kResultKeySize + kSplitFrom + kDecodeRoom + 1;
static_assert(kInlineLine >= kShortCopyAt + kSplitFrom + 16,
              "a short input and its decoding fit in the inline line, with copy_text's room");

// The "input" parameter's copy, in the line that will carry its decoded text, ending in a
// NUL. A text shorter than kSplitFrom is copied whole to kShortCopyAt, and, unless it
// begins with '*' (a look-up key), decoded at once from the host's text with a blank for
// "%20", into the line just after "result=": `early` says how that went, for the usual
// call, whose "space" parameter asks for a blank. A longer text goes as its first `plain`
// bytes, which hold no '%', already where their decoding goes, and the rest kInPlaceGap
// bytes further on, where it can be decoded in place; one that begins with '*' has no
// plain start.
struct InputCopy {
    std::size_t plain = 0;
    std::string_view rest;
    bool decoded_early = false;
    DecodeResult early{};  // its `bad` views rest, not the host's text
    bool empty() const { return plain == 0 && rest.empty(); }
};

// Copies the "input" parameter into *line as InputCopy says. Empty for null or empty; sets
// *ok to false when the copy can't be allocated.
InputCopy copy_input(const char* text, LineBuffer* line, bool* ok) {
    InputCopy copy;
    if (text == nullptr || *text == '\0') return copy;
    // The usual short text is copied as its length is found. Its decoding reads the host's
    // text, which nothing has just written, unlike the copy: that costs less.
    char* const short_copy = line->data() + kShortCopyAt;
    const std::size_t short_size = copy_text(text, short_copy, kSplitFrom + 16);
    if (short_size < kSplitFrom) {
        copy.rest = std::string_view(short_copy, short_size);
        if (*text != '*') {
            copy.early =
                decode_percent_into(std::string_view(text, short_size), " ",
                                    line->data() + kResultKeySize, short_size + kDecodeRoom);
            copy.decoded_early = true;
            if (copy.early.status == DecodeStatus::bad_escape) {
                copy.early.bad = std::string_view(short_copy + (copy.early.bad.data() - text),
                                                  copy.early.bad.size());
            }
        }
        return copy;
    }
    const std::size_t size = text_length(text);
    std::size_t plain = 0;
    if (size >= kSplitFrom && *text != '*') {
        plain = find_byte(text, size, '%');
    }
    char* const bytes = line->reserve(kResultKeySize + kInPlaceGap + size + 1);
    if (bytes == nullptr) {
        *ok = false;
        return copy;
    }
    if (plain != 0) copy_bytes(bytes + kResultKeySize, text, plain);
    char* const rest = bytes + kResultKeySize + plain + kInPlaceGap;
    copy_bytes(rest, text + plain, size - plain);
    rest[size - plain] = '\0';
    copy.plain = plain;
    copy.rest = std::string_view(rest, size - plain);
    return copy;
}

// Ends the line whose decoded text is `size` bytes and sends it.
inline void send_line(qv_setdata_fn send, char* line, std::size_t size) {
    std::memcpy(line, kResultKey, kResultKeySize);
    line[kResultKeySize + size] = '\0';
    send(line);
}

// Tells the system's debug output why a call sends no line: "queldora: un20: " and the
// message of the malformed escape, whose following bytes were `bad`. Out of line, as only
// a failing call gets here.
__attribute__((noinline, cold)) void report_bad_escape(std::string_view bad) {
    constexpr char kPrefix[] = "queldora: un20: ";
    constexpr std::size_t kPrefixSize = sizeof kPrefix - 1;
    char line[kPrefixSize + kFailureMessageMax + 1];
    copy_bytes(line, kPrefix, kPrefixSize);
    line[kPrefixSize + write_failure_message(bad, line + kPrefixSize)] = '\0';
    platform_debug_line(line);
}

// Sends the line whose decoded text is `before` bytes and then what decoded gives, or
// reports why there is none when the decoding met a malformed escape.
inline void send_or_report(qv_setdata_fn send, char* line, const DecodeResult& decoded,
                           std::size_t before) {
    if (decoded.status == DecodeStatus::ok) {
        send_line(send, line, before + decoded.size);
    } else if (decoded.status == DecodeStatus::bad_escape) {
        report_bad_escape(decoded.bad);
    }
}

// Decodes input, which lies outside *line, into *line after "result=" and sends the line.
// Sends nothing when the input holds a malformed escape (which it reports), changes while
// it is read, or gives a line too long to build or to pass on.
inline void send_decoded(qv_setdata_fn send, LineBuffer* line, std::string_view input,
                         std::string_view space_text) {
    std::size_t bound = 0;
    if (!decode_bound(input, space_text, &bound) || !result_line_fits(bound)) return;
    char* const bytes = line->reserve(kResultKeySize + bound + kDecodeRoom + 1);
    if (bytes == nullptr) return;
    const DecodeResult decoded =
        decode_percent_into(input, space_text, bytes + kResultKeySize, bound + kDecodeRoom);
    send_or_report(send, bytes, decoded, 0);
}

// send_decoded_copy for a space_text that can make the text grow, whose decoding can't be
// in place: into a line of its own, of `bound` bytes after the plain start. Out of line,
// as few calls need it.
__attribute__((noinline)) void send_decoded_copy_grown(qv_setdata_fn send, const LineBuffer& line,
                                                       const InputCopy& copy,
                                                       std::string_view space_text,
                                                       std::size_t bound) {
    LineBuffer wider;
    char* const bytes = wider.reserve(kResultKeySize + copy.plain + bound + kDecodeRoom + 1);
    if (bytes == nullptr) return;
    copy_bytes(bytes + kResultKeySize, line.data() + kResultKeySize, copy.plain);
    const DecodeResult decoded = decode_percent_into(
        copy.rest, space_text, bytes + kResultKeySize + copy.plain, bound + kDecodeRoom);
    send_or_report(send, bytes, decoded, copy.plain);
}

// Decodes the parameter's copy in *line and sends the line: into the same line when
// space_text can't make the text grow (in place for a long text, from the copy past the
// decoding's room for a short one), else into a line of its own. Sends nothing as
// send_decoded does.
inline void send_decoded_copy(qv_setdata_fn send, LineBuffer* line, const InputCopy& copy,
                              std::string_view space_text) {
    std::size_t bound = 0;
    // The plain start and the rest's bound are each checked against the line's limit
    // before they are added, so that the sum can't overflow.
    if (!decode_bound(copy.rest, space_text, &bound) || copy.plain > kMaxLineSize ||
        bound > kMaxLineSize - copy.plain || !result_line_fits(copy.plain + bound)) {
        return;
    }
    if (space_text.size() > 3) {
        send_decoded_copy_grown(send, *line, copy, space_text, bound);
        return;
    }
    char* const bytes = line->data();
    const DecodeResult decoded = decode_percent_into(
        copy.rest, space_text, bytes + kResultKeySize + copy.plain, bound + kDecodeRoom);
    send_or_report(send, bytes, decoded, copy.plain);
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
    // will carry its decoded text.
    bool ok = true;
    LineBuffer line;
    CallBuffer<kInlineSpace> space_copy;
    const InputCopy input = copy_input(host.getdata(kInputKey), &line, &ok);
    std::string_view space_text = copy_space(host.getdata(kSpaceKey), &space_copy, &ok);
    if (!ok) return;
    if (space_text.empty()) space_text = " ";
    if (input.decoded_early && space_text.size() == 1 && space_text[0] == ' ') {
        send_or_report(host.setdata, line.data(), input.early, 0);
        return;
    }
    const char* const key = input.empty() ? kFileNameKey : input.rest.data();
    if (input.plain == 0 && key[0] == '*') {
        // The item is decoded where the host keeps it, with no host call in between;
        // decode_percent_into stays inside the line even if the text changes meanwhile.
        const char* const item = host.getdata(key);
        if (item != nullptr && *item != '\0') {
            send_decoded(host.setdata, &line, std::string_view(item, text_length(item)),
                         space_text);
            return;
        }
    }
    if (input.empty()) {
        send_decoded(host.setdata, &line, key, space_text);
    } else {
        send_decoded_copy(host.setdata, &line, input, space_text);
    }
}

}  // namespace
}  // namespace queldora

extern "C" void QV_STDCALL un20(const char* file_name) { queldora::decode_call(file_name); }
