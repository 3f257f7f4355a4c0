// Escaping a host line's bytes for display.
#include "qvhost/visible_text.h"

namespace qvhost {

std::string visible_text(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up is negative, and shifting it would index kHex
        // below 0.
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\r':
                shown += "\\r";
                break;
            case '\n':
                shown += "\\n";
                break;
            case '\t':
                shown += "\\t";
                break;
            // Doubled, so that a backslash followed by n in the text can't be mistaken for an
            // escaped newline.
            case '\\':
                shown += "\\\\";
                break;
            default:
                if (byte >= 0x20 && byte < 0x7F) {
                    shown += c;
                } else {
                    shown += "\\x";
                    // High half first: 0x1B gives 1, then B, shown as \x1B.
                    shown += kHex[byte >> 4];
                    shown += kHex[byte & 0x0F];
                }
        }
    }
    return shown;
}

}  // namespace qvhost
