// Reading host texts: the length of a NUL-terminated text, where a byte first comes in one,
// and its copy, found without the C runtime's strlen and memchr (which some runtimes scan a
// byte at a time): sixteen bytes at a time with SSE2, or a machine word at a time.
#pragma once

#include <cstddef>

namespace queldora {

// How the texts are scanned: with only the instructions this build assumes of every
// processor (a machine word at a time on 32-bit x86; on x86-64, whose every processor has
// SSE2 and whose code uses it anywhere, SSE2's), or with SSE2.
enum class TextScans { any_processor, sse2 };

// Puts text_length, find_in_text and copy_text on scans, which the processor must have. They
// take any_processor's until then. Meant for the library's start, before any text is
// scanned.
void use_text_scans(TextScans scans);

// The number of bytes before the first NUL at text, as strlen gives. It and find_in_text
// read nothing past where they stop that lies in another page.
std::size_t text_length(const char* text);

// The number of bytes at text before its first `byte` or, if it has none, before its NUL,
// as strcspn with that one byte gives: where a text's plain start ends, and if that is at
// its NUL, its length, in one pass.
std::size_t find_in_text(const char* text, char byte);

// The room past its NUL that copy_text asks of a text it copies: its last store may end
// that far past the NUL.
constexpr std::size_t kCopySpare = 16;

// The room copy_text needs to copy a text of `length` bytes: its bytes, its NUL and the spare.
constexpr std::size_t copy_room_for(std::size_t length) { return length + 1 + kCopySpare; }

// Copies the NUL-terminated text at `text`, its NUL too, to out, which holds room bytes, and
// returns its length, found in the same pass, for a text whose copy_room_for is at most room.
// For a longer one it returns room, which no text it copies can be long, and out holds
// nothing of use. Any of out's room bytes may be written, past the NUL too. Reads nothing
// past the NUL that lies in another page.
std::size_t copy_text(const char* text, char* out, std::size_t room);

}  // namespace queldora
