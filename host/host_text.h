// Reading host texts: the length of a NUL-terminated text, and where a byte first comes in
// one, found without the C runtime's strlen and memchr (which some runtimes scan a
// byte at a time).
#pragma once

#include <cstddef>

#include "decode/decode_paths.h"

namespace queldora {

// Puts text_length, find_in_text and copy_text on scans, which the processor must have: the
// library's start gives them those of its decoding path. Until a call of this they take those
// of the best path this processor has.
void use_text_scans(TextScans scans);

// The number of bytes before the first NUL at text, as strlen gives. It and find_in_text
// read nothing past where they stop that lies in another page.
std::size_t text_length(const char* text);

// The number of bytes at text before its first `byte` or, if it has none, before its NUL,
// as strcspn with that one byte gives: where a text's plain start ends, and if that is at
// its NUL, its length, in one pass.
std::size_t find_in_text(const char* text, char byte);

// Copies the NUL-terminated text at `text`, its NUL too, to out, which holds room bytes,
// and returns its length, found in the same pass: for a text that leaves 16 bytes of room
// past its NUL. For a longer one it returns room, which no text it copies can be long, and
// out holds nothing of use. Any of out's room bytes may be written, past the NUL too. Reads
// nothing past the NUL that lies in another page.
std::size_t copy_text(const char* text, char* out, std::size_t room);

}  // namespace queldora
