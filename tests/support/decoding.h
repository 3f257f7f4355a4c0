// What one decoding gave, as the tests compare it: the status, and the decoded bytes (ok) or
// the bytes after the offending '%' (bad_escape).
#pragma once

#include <ostream>
#include <string>

#include "decode/decode_percent.h"

struct Decoding {
    queldora::DecodeStatus status;
    std::string text;

    bool ok() const { return status == queldora::DecodeStatus::ok; }
    bool operator==(const Decoding& other) const {
        return status == other.status && text == other.text;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Decoding& decoding) {
    static const char* const kNames[] = {"ok", "bad_escape", "no_room"};
    os << kNames[static_cast<int>(decoding.status)] << " \"";
    for (const char c : decoding.text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            os << c;
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            os << "\\x" << kHex[byte >> 4] << kHex[byte & 0xF];
        }
    }
    return os << "\"";
}
