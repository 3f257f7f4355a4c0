// un20: decodes the input text's percent escapes and sends the outcome as the result line.
// A call goes in five steps, in this file's order, each a function that returns what the
// next one takes: take the callbacks (HostTable), copy the parameters (Parameters), choose the
// input (Source), decode it into the line (Outcome), and send the line or report why there
// is none. All the call's memory is one CallMemory, given back as the call returns.
#include <cstddef>
#include <cstring>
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
// decoded; the line has room for its key, the text, the decoder's room past it and a NUL.
constexpr std::size_t kInlineLine = kResultKeySize + kInlineLineText + kDecodeRoom + 1;
typedef CallMemory<kInlineSpace, copy_room_for(kInlineInput), kInlineLine> Memory;

constexpr std::string_view kBlank = " ";  // "space" when not given

// What a call ends with: a line to send, or why there is none.
struct Outcome {
    enum class Kind {
        line,        // `line`: "result=", the decoded text and its NUL
        bad_escape,  // a malformed escape; `bad` views the bytes after its '%'
        no_line,     // the line would be too long for a host, or its memory can't be had
    };
    Kind kind;
    char* line;
    std::string_view bad;
};

// ---- 1. Take the callbacks ----

// Until the version gate first passes, the callbacks bound and checked (the error line sent
// to a host too old); then what host_table holds. None (all null) when there are none to
// take: no module, or a host too old.
HostTable take_callbacks(const char* file_name) {
    if (!first_call.load(std::memory_order_acquire)) return host_table.load();
    HostTable host{};
    if (!bind_host(file_name, &host)) return HostTable{};
    if (!host_version_ok(host)) {
        if (host.setdata != nullptr) host.setdata(kVersionErrorLine);
        return HostTable{};
    }
    first_call.store(false, std::memory_order_release);
    return host;
}

// ---- 2. Copy the parameters, each before the next host call ----

// The "input" parameter's copy; `text` has a NUL after it.
struct InputCopy {
    enum class Kind {
        none,   // not given: null or empty
        whole,  // all of it in the memory's input room
        // Too long for that room: in the line, its first `plain` bytes (no '%') where their
        // decoding goes, after "result="; the rest, `text`, kDecodeRoom bytes on, to be
        // decoded in place. A key has no plain start: `text` is all of it.
        split,
        no_memory,  // too long for the room, and no memory for a line to hold it
    };
    Kind kind;
    bool key;  // it begins with '*': it names a host item
    std::string_view text;
    std::size_t plain;
    char* line;  // split: the line it lies in
};

// The "space" parameter's copy, or the blank when it is not given; `copied` false when its
// memory can't be had.
struct SpaceCopy {
    bool copied;
    std::string_view text;
};

// The parameters as copied.
struct Parameters {
    InputCopy input;
    // The line for the blank, decoded as "input" was copied, before "space" was asked for:
    // for an input copied whole that is no key and decodes; else null. Set once, and used
    // only when "space" turns out to be the blank.
    char* line_for_blank;
    SpaceCopy space;

    // Whether each was copied: false when memory for a copy can't be had.
    bool copied() const { return input.kind != InputCopy::Kind::no_memory && space.copied; }
};

// Copies the "input" parameter into the memory's input room or, if long, into its line.
InputCopy copy_input(const char* text, Memory* memory) {
    if (text == nullptr || *text == '\0') return InputCopy{InputCopy::Kind::none, false, {}, 0, {}};
    const bool key = *text == '*';
    char* const room = memory->input();
    const std::size_t whole = copy_text(text, room, copy_room_for(kInlineInput));
    if (whole <= kInlineInput) {
        return InputCopy{InputCopy::Kind::whole, key, std::string_view(room, whole), 0, nullptr};
    }
    const std::size_t plain = key ? 0 : find_in_text(text, '%');
    const std::size_t size = plain + text_length(text + plain);
    char* const line = memory->line(kResultKeySize + kDecodeRoom + size + 1);
    if (line == nullptr) return InputCopy{InputCopy::Kind::no_memory, key, {}, 0, nullptr};
    copy_bytes(line + kResultKeySize, text, plain);
    char* const rest = line + kResultKeySize + plain + kDecodeRoom;
    copy_bytes(rest, text + plain, size - plain);
    rest[size - plain] = '\0';
    return InputCopy{InputCopy::Kind::split, key, std::string_view(rest, size - plain), plain,
                     line};
}

// Finishes a decoded line: its key before the `size` bytes of text, and a NUL after them.
char* finish_line(char* line, std::size_t size) {
    std::memcpy(line, kResultKey, kResultKeySize);
    line[kResultKeySize + size] = '\0';
    return line;
}

// The line for the blank, decoded from the host's text `text`, which nothing has written since
// it was copied whole: the line of the usual call with an "input" parameter. Decoding the text
// the host keeps costs less than decoding the copy, whose loads would wait on the copy's
// stores. Null for an input that is no whole copy, a key, or one that won't decode (it is
// decoded again from the copy, which outlasts the text, to report why).
char* decode_for_blank(const char* text, const InputCopy& input, Memory* memory) {
    // A whole copy's line is always the stack room, so asking for it can't fail.
    static_assert(kResultKeySize + kInlineInput + kDecodeRoom + 1 <= kInlineLine,
                  "the line's stack room holds the blank's line of any whole copy");
    if (input.kind != InputCopy::Kind::whole || input.key) return nullptr;
    const std::size_t size = input.text.size();
    char* const line = memory->line(kResultKeySize + size + kDecodeRoom + 1);
    const DecodeResult result = decode_percent_into(std::string_view(text, size), kBlank,
                                                    line + kResultKeySize, size + kDecodeRoom);
    return result.status == DecodeStatus::ok ? finish_line(line, result.size) : nullptr;
}

// Copies the "space" parameter into the memory's space room.
SpaceCopy copy_space(const char* text, Memory* memory) {
    if (text == nullptr || *text == '\0') return SpaceCopy{true, kBlank};
    const std::size_t size = text_length(text);
    char* const bytes = memory->space(size);
    if (bytes == nullptr) return SpaceCopy{false, {}};
    copy_bytes(bytes, text, size);
    return SpaceCopy{true, std::string_view(bytes, size)};
}

// "input", then "space", each copied before the next host call.
Parameters copy_parameters(const HostTable& host, Memory* memory) {
    const char* const input_text = host.getdata(kInputKey);
    Parameters parameters{copy_input(input_text, memory), nullptr, {}};
    parameters.line_for_blank = decode_for_blank(input_text, parameters.input, memory);
    parameters.space = copy_space(host.getdata(kSpaceKey), memory);
    return parameters;
}

// ---- 3. Choose the input ----

// The text to decode.
struct Source {
    enum class Kind {
        host_item,    // `text`: the host's item the input names, read before any other host call
        default_key,  // `text`: "*XVR FILE NAME", the key itself, when the host has no such item
        whole_copy,   // the input parameter's whole copy
        split_copy,   // the input parameter's split copy
    };
    Kind kind;
    const char* text;
};

// The host's item that the input parameter names, or by default "*XVR FILE NAME" does; else
// the parameter's copy, or the default key itself.
Source choose_input(const HostTable& host, const InputCopy& input) {
    if (input.kind == InputCopy::Kind::none || input.key) {
        const char* const key =
            input.kind == InputCopy::Kind::none ? kFileNameKey : input.text.data();
        const char* const item = host.getdata(key);
        if (item != nullptr && *item != '\0') return Source{Source::Kind::host_item, item};
    }
    switch (input.kind) {
        case InputCopy::Kind::none:
            return Source{Source::Kind::default_key, kFileNameKey};
        case InputCopy::Kind::whole:
            return Source{Source::Kind::whole_copy, nullptr};
        case InputCopy::Kind::split:
        case InputCopy::Kind::no_memory:
            break;
    }
    return Source{Source::Kind::split_copy, nullptr};
}

// ---- 4. Decode into the line ----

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
    return Outcome{Outcome::Kind::no_line, nullptr, {}};
}

// The size of the line for input decoded after `before` bytes already decoded, its room for
// the decoder included; 0 when that line is too long for a host. The start and the text's
// bound are each checked against the line's limit before they are added, so that the sum
// can't overflow.
std::size_t line_size(std::string_view input, std::string_view space_text, std::size_t before) {
    std::size_t bound = 0;
    if (!decode_bound(input, space_text, &bound) || before > kMaxLineSize ||
        bound > kMaxLineSize - before || !result_line_fits(before + bound)) {
        return 0;
    }
    return kResultKeySize + before + bound + kDecodeRoom + 1;
}

// Decodes input into `line` (null: there is none), of `size` bytes, after "result=" and a
// copy of `before`, the text's start, already decoded.
__attribute__((always_inline)) inline Outcome decode_into(char* line, std::size_t size,
                                                          std::string_view before,
                                                          std::string_view input,
                                                          std::string_view space_text) {
    if (line == nullptr) return Outcome{Outcome::Kind::no_line, nullptr, {}};
    copy_bytes(line + kResultKeySize, before.data(), before.size());
    const std::size_t room = size - kResultKeySize - before.size() - 1;
    const DecodeResult result =
        decode_percent_into(input, space_text, line + kResultKeySize + before.size(), room);
    return outcome_of(result, line, before.size());
}

// Decodes a whole text into the memory's line. Inline: a call costs a short name a few percent.
__attribute__((always_inline)) inline Outcome decode_text(std::string_view input,
                                                          std::string_view space_text,
                                                          Memory* memory) {
    const std::size_t size = line_size(input, space_text, 0);
    return decode_into(size != 0 ? memory->line(size) : nullptr, size, {}, input, space_text);
}

// Decodes the split copy's rest: in place, after its plain start, in the line it lies in;
// or, for a space text that may grow the text, into a block of its own after a copy of the
// plain start.
Outcome decode_split(const InputCopy& input, std::string_view space_text, Memory* memory) {
    const std::string_view plain(input.line + kResultKeySize, input.plain);
    if (space_text_grows(space_text)) {
        const std::size_t size = line_size(input.text, space_text, input.plain);
        return decode_into(size != 0 ? memory->heap(size) : nullptr, size, plain, input.text,
                           space_text);
    }
    if (!result_line_fits(input.plain + input.text.size())) {
        return Outcome{Outcome::Kind::no_line, nullptr, {}};
    }
    const DecodeResult result =
        decode_percent_into(input.text, space_text, input.line + kResultKeySize + input.plain,
                            input.text.size() + kDecodeRoom);
    return outcome_of(result, input.line, input.plain);
}

// Decodes the text chosen: a whole one, the host's or the input's copy, into the line; the
// split copy where it lies.
Outcome decode_source(const Source& source, const Parameters& parameters, Memory* memory) {
    if (source.kind == Source::Kind::split_copy) {
        return decode_split(parameters.input, parameters.space.text, memory);
    }
    const std::string_view text = source.kind == Source::Kind::whole_copy
                                      ? parameters.input.text
                                      : std::string_view(source.text, text_length(source.text));
    return decode_text(text, parameters.space.text, memory);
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
    const HostTable host = take_callbacks(file_name);
    if (host.getdata == nullptr || host.setdata == nullptr) return;
    Memory memory;
    const Parameters parameters = copy_parameters(host, &memory);
    if (!parameters.copied()) return;
    if (parameters.line_for_blank != nullptr && parameters.space.text == kBlank) {
        host.setdata(parameters.line_for_blank);
        return;
    }
    const Source source = choose_input(host, parameters.input);
    send_or_report(host.setdata, decode_source(source, parameters, &memory));
}

}  // namespace
}  // namespace queldora

extern "C" void QV_STDCALL un20(const char* file_name) { queldora::decode_call(file_name); }
