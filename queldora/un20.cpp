// un20: decodes the input text's percent escapes and sends the outcome as the result line.
// A call goes in five steps, in this file's order, each a function that returns what the
// next one takes:
//   1. take_callbacks returns the host's callbacks (Callbacks), none when there are none to
//      use, and whether the host is too old for them;
//   2. copy_parameters returns the "input" and "space" parameters as copied (Parameters),
//      and with a short plain input the line it decodes to with a blank for "%20";
//   3. choose_input returns the text to decode and where it lies (Source): the host's item
//      that the input names, or the input's copy, or the default key itself;
//   4. decode_source returns the call's outcome (Outcome): the line decoded, or the line for
//      a blank when "space" is one, or why there is no line;
//   5. send_or_report sends the line, or tells the debug output why there is none: every
//      line a call sends goes out here, a host too old's error line too.
// All the call's memory is one CallMemory, given back as the call returns.
#include <cstddef>
#include <string_view>

#include "decode/decode_percent.h"
#include "decode/failure_message.h"
#include "host/host_table.h"
#include "host/platform.h"
#include "queldora/call_memory.h"
#include "queldora/host_lines.h"
#include "queldora/inline_sizes.h"
#include "queldora/queldora.h"
#include "queldora/result_line.h"
#include "text/copy_bytes.h"
#include "text/text_scans.h"

namespace queldora {
namespace {

// The texts held on the stack (inline_sizes.h): with the decoding path's frames, all under the
// 3 KiB of stack a guest may take. A longer "input" is copied into the line, where it is
// decoded.
constexpr std::size_t kInlineLine = LineLayout{kInlineLineText}.size();
typedef CallMemory<kInlineSpace, copy_room_for(kInlineInput), kInlineLine> Memory;

constexpr std::string_view kBlank = " ";  // "space" when not given

// ---- 1. Take the callbacks ----

// The callbacks a call takes, and whether their host failed the version gate (it is sent
// the error line, and nothing else).
struct Callbacks {
    HostTable host;  // all null when there are none: no module
    bool too_old;
};

// Until the version gate first passes, the callbacks bound and checked; then what host_table
// holds.
Callbacks take_callbacks(const char* file_name) {
    if (!first_call.load(std::memory_order_acquire)) return Callbacks{host_table.load(), false};
    HostTable host{};
    if (!bind_host(file_name, &host)) return Callbacks{HostTable{}, false};
    if (!host_version_ok(host)) return Callbacks{host, true};
    first_call.store(false, std::memory_order_release);
    return Callbacks{host, false};
}

// ---- 2. Copy the parameters, each before the next host call ----

// The "input" parameter's copy; `text` has a NUL after it.
struct InputCopy {
    enum class Kind {
        none,   // not given: null or empty
        whole,  // all of it in the memory's input room
        // Too long for that room: in the line `line`, laid out for a text as long as it, its
        // first `plain` bytes (no '%') where their decoding goes; the rest, `text`, where it
        // is decoded in place. A key has no plain start: `text` is all of it.
        split,
    };
    Kind kind;
    bool key;  // it begins with '*': it names a host item
    std::string_view text;
    std::size_t plain;
    char* line;
};

constexpr InputCopy kNoInput{InputCopy::Kind::none, false, {}, 0, nullptr};

// The parameters as copied.
struct Parameters {
    bool copied;  // false when memory for a copy can't be had: the call sends nothing
    InputCopy input;
    // The line for the blank, decoded as "input" was copied, before "space" was asked for:
    // for an input copied whole that is no key and decodes; else null.
    char* line_for_blank;
    std::string_view space;  // what "%20" becomes: the "space" parameter's copy, or the blank
};

// Copies the "input" parameter into the memory's input room or, if long, into its line.
// False, with *copy none, when the memory for that line can't be had.
bool copy_input(const char* text, Memory* memory, InputCopy* copy) {
    if (text == nullptr || *text == '\0') {
        *copy = kNoInput;
        return true;
    }
    const bool key = *text == '*';
    char* const room = memory->input();
    const std::size_t whole = copy_text(text, room, copy_room_for(kInlineInput));
    if (whole <= kInlineInput) {
        *copy = InputCopy{InputCopy::Kind::whole, key, std::string_view(room, whole), 0, nullptr};
        return true;
    }
    const std::size_t plain = key ? 0 : find_in_text(text, '%');
    const std::size_t size = plain + text_length(text + plain);
    char* const line = memory->line(LineLayout{size}.size());
    if (line == nullptr) {
        *copy = kNoInput;
        return false;
    }
    copy_bytes(LineLayout::text(line, 0), text, plain);
    char* const rest = LineLayout::input_in_place(line, plain);
    copy_bytes(rest, text + plain, size - plain);
    rest[size - plain] = '\0';
    *copy =
        InputCopy{InputCopy::Kind::split, key, std::string_view(rest, size - plain), plain, line};
    return true;
}

// The line for the blank, decoded from the host's text `text`, which nothing has written since
// it was copied whole: the line of the usual call with an "input" parameter. Decoding the text
// the host keeps costs less than decoding the copy, whose loads would wait on the copy's
// stores. Null for an input that is no whole copy, a key, or one that won't decode (it is
// decoded again from the copy, which outlasts the text, to report why).
char* decode_for_blank(const char* text, const InputCopy& input, Memory* memory) {
    // A whole copy's line is always the stack room, so asking for it can't fail.
    static_assert(LineLayout{kInlineInput}.size() <= kInlineLine,
                  "the line's stack room holds the blank's line of any whole copy");
    if (input.kind != InputCopy::Kind::whole || input.key) return nullptr;
    const LineLayout layout{input.text.size()};
    char* const line = memory->line(layout.size());
    const DecodeResult result =
        decode_percent_into(std::string_view(text, input.text.size()), kBlank,
                            LineLayout::text(line, 0), layout.decode_room(0));
    return result.status == DecodeStatus::ok ? finish_line(line, result.size) : nullptr;
}

// Copies the "space" parameter into the memory's space room, or views the blank when it is
// not given. False, with *copy empty, when the memory for its copy can't be had.
bool copy_space(const char* text, Memory* memory, std::string_view* copy) {
    if (text == nullptr || *text == '\0') {
        *copy = kBlank;
        return true;
    }
    const std::size_t size = text_length(text);
    char* const bytes = memory->space(size);
    if (bytes == nullptr) {
        *copy = {};
        return false;
    }
    copy_bytes(bytes, text, size);
    *copy = std::string_view(bytes, size);
    return true;
}

// "input", then "space", each copied before the next host call.
Parameters copy_parameters(const HostTable& host, Memory* memory) {
    const char* const input_text = host.getdata(kInputKey);
    // Filled in field by field: a whole Parameters set to zero first costs a short call a
    // tenth of its time on 32-bit x86 (rep stos).
    Parameters parameters;
    const bool input_copied = copy_input(input_text, memory, &parameters.input);
    parameters.line_for_blank =
        input_copied ? decode_for_blank(input_text, parameters.input, memory) : nullptr;
    // "space" is asked for even when the input's copy failed: the host sees the same calls.
    const bool space_copied = copy_space(host.getdata(kSpaceKey), memory, &parameters.space);
    parameters.copied = input_copied && space_copied;
    return parameters;
}

// ---- 3. Choose the input ----

// The text to decode, and where it lies.
struct Source {
    enum class Kind {
        // `text` in memory of its own: the host's item the input names (read before any other
        // host call), the input's whole copy, or the default key "*XVR FILE NAME" itself when
        // the host has no such item. `line_for_blank` as the parameters have it.
        apart,
        // The input's split copy: `text` is its rest, in `line` after its plain start, whose
        // `plain` bytes are in place as the line's text.
        in_line,
    };
    Kind kind;
    std::string_view text;
    std::size_t plain;
    char* line;
    char* line_for_blank;
};

// The host's item that the input parameter names, or by default "*XVR FILE NAME" does; else
// the parameter's copy, or the default key itself.
Source choose_input(const HostTable& host, const Parameters& parameters) {
    const InputCopy& input = parameters.input;
    if (input.kind == InputCopy::Kind::none || input.key) {
        const char* const key =
            input.kind == InputCopy::Kind::none ? kFileNameKey : input.text.data();
        const char* const item = host.getdata(key);
        if (item != nullptr && *item != '\0') {
            return Source{Source::Kind::apart, std::string_view(item, text_length(item)), 0,
                          nullptr, nullptr};
        }
    }
    switch (input.kind) {
        case InputCopy::Kind::none:
            return Source{Source::Kind::apart, kFileNameKey, 0, nullptr, nullptr};
        case InputCopy::Kind::whole:
            return Source{Source::Kind::apart, input.text, 0, nullptr, parameters.line_for_blank};
        case InputCopy::Kind::split:
            break;
    }
    return Source{Source::Kind::in_line, input.text, input.plain, input.line, nullptr};
}

// ---- 4. Decode into the line ----

// What a call ends with: a line to send, or why there is none.
struct Outcome {
    enum class Kind {
        line,        // `line`: "result=", the decoded text and its NUL
        bad_escape,  // a malformed escape; `bad` views the bytes after its '%'
        no_line,     // the line would be too long for a host, or its memory can't be had
    };
    Kind kind;
    const char* line;
    std::string_view bad;
};

constexpr Outcome kNoLine{Outcome::Kind::no_line, nullptr, {}};
constexpr Outcome kVersionError{Outcome::Kind::line, kVersionErrorLine, {}};

// A decoding's outcome, for the line whose text, `before` bytes of it already in place,
// went into `line`.
Outcome outcome_of(const DecodeResult& result, char* line, std::size_t before) {
    switch (result.status) {
        case DecodeStatus::ok:
            return Outcome{Outcome::Kind::line, finish_line(line, before + result.size), {}};
        case DecodeStatus::bad_escape:
            return Outcome{Outcome::Kind::bad_escape, nullptr, result.bad};
        case DecodeStatus::no_room:
            break;
    }
    return kNoLine;
}

// Decodes input into `line` (null: there is none), laid out as `layout`, after a copy of
// `before`, the text's start, already decoded.
__attribute__((always_inline)) inline Outcome decode_into(char* line, const LineLayout& layout,
                                                          std::string_view before,
                                                          std::string_view input,
                                                          std::string_view space_text) {
    if (line == nullptr) return kNoLine;
    copy_bytes(LineLayout::text(line, 0), before.data(), before.size());
    const DecodeResult result =
        decode_percent_into(input, space_text, LineLayout::text(line, before.size()),
                            layout.decode_room(before.size()));
    return outcome_of(result, line, before.size());
}

// Decodes a text of its own into the memory's line. Inline: a call costs a short name a
// few percent.
__attribute__((always_inline)) inline Outcome decode_apart(std::string_view input,
                                                           std::string_view space_text,
                                                           Memory* memory) {
    LineLayout layout{};
    if (!lay_out_line(input, space_text, 0, &layout)) return kNoLine;
    return decode_into(memory->line(layout.size()), layout, {}, input, space_text);
}

// Decodes the split copy's rest: in place, after its plain start, in the line it lies in;
// or, for a space text that may grow the text, into a line of its own after a copy of the
// plain start.
Outcome decode_in_line(const Source& source, std::string_view space_text, Memory* memory) {
    const std::string_view plain(LineLayout::text(source.line, 0), source.plain);
    if (space_text_grows(space_text)) {
        LineLayout layout{};
        if (!lay_out_line(source.text, space_text, source.plain, &layout)) return kNoLine;
        return decode_into(memory->heap(layout.size()), layout, plain, source.text, space_text);
    }
    // The line holds a text as long as the copy, the most this space text decodes it to.
    const LineLayout layout{source.plain + source.text.size()};
    if (!line_fits(source.text, space_text, source.plain, source.text.size())) return kNoLine;
    const DecodeResult result =
        decode_percent_into(source.text, space_text, LineLayout::text(source.line, source.plain),
                            layout.decode_room(source.plain));
    return outcome_of(result, source.line, source.plain);
}

// Decodes the text chosen: a text of its own into the line (or takes the line decoded for
// the blank, when "space" is the blank), the split copy where it lies.
Outcome decode_source(const Source& source, std::string_view space_text, Memory* memory) {
    if (source.line_for_blank != nullptr && space_text == kBlank) {
        return Outcome{Outcome::Kind::line, source.line_for_blank, {}};
    }
    if (source.kind == Source::Kind::in_line) return decode_in_line(source, space_text, memory);
    return decode_apart(source.text, space_text, memory);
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

// Sends the line, reports a malformed escape, or sends nothing (no line to be had).
void send_or_report(qv_setdata_fn send, const Outcome& outcome) {
    switch (outcome.kind) {
        case Outcome::Kind::line:
            send(outcome.line);
            break;
        case Outcome::Kind::bad_escape:
            report_bad_escape(outcome.bad);
            break;
        case Outcome::Kind::no_line:
            break;
    }
}

void decode_call(const char* file_name) {
    const Callbacks callbacks = take_callbacks(file_name);
    const HostTable& host = callbacks.host;
    if (host.setdata == nullptr) return;
    if (callbacks.too_old) return send_or_report(host.setdata, kVersionError);
    if (host.getdata == nullptr) return;
    Memory memory;
    const Parameters parameters = copy_parameters(host, &memory);
    if (!parameters.copied) return;
    const Source source = choose_input(host, parameters);
    send_or_report(host.setdata, decode_source(source, parameters.space, &memory));
}

}  // namespace
}  // namespace queldora

extern "C" void QV_STDCALL un20(const char* file_name) { queldora::decode_call(file_name); }
