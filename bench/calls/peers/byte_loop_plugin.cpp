// The byte-loop peer plugin: un20's host calls, and one plain decoding loop in the manner of
// libcurl's unescape, a byte at a time with each hex digit's value from a table. The two
// parameters are copied and the line built on the stack up to about 1 KiB each, on the heap
// beyond, as un20 holds them; the item is decoded straight from where the host keeps it,
// that decoding being its one reading before the next host call.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bench/calls/peers/peer_call.h"
#include "bench/calls/peers/text_buffer.h"

namespace {

constexpr unsigned char kNotHex = 0xFF;

// Each byte's value as a hex digit, or kNotHex.
constexpr std::array<unsigned char, 256> make_hex_values() {
    std::array<unsigned char, 256> values{};
    for (unsigned c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9') {
            values[c] = static_cast<unsigned char>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            values[c] = static_cast<unsigned char>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            values[c] = static_cast<unsigned char>(c - 'a' + 10);
        } else {
            values[c] = kNotHex;
        }
    }
    return values;
}
constexpr std::array<unsigned char, 256> kHexValues = make_hex_values();

// The most bytes text can decode to: an escape is three bytes, and "%20" gives space.
bool decoded_bound(std::string_view text, std::string_view space, std::size_t* bound) {
    if (space.size() <= 3) {
        *bound = text.size();
        return true;
    }
    const std::size_t escapes = text.size() / 3;
    const std::size_t growth = space.size() - 3;
    if (escapes != 0 && growth > (SIZE_MAX - text.size()) / escapes) return false;
    *bound = text.size() + escapes * growth;
    return true;
}

// Decodes text into out, each "%20" as space, and gives the size written in *size. False at
// a '%' without two hex digits after it.
bool unescape(std::string_view text, std::string_view space, char* out, std::size_t* size) {
    const auto* const in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    char* o = out;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = in[i];
        if (c == '%') {
            if (n - i < 3) return false;
            const unsigned char high = kHexValues[in[i + 1]];
            const unsigned char low = kHexValues[in[i + 2]];
            if (high == kNotHex || low == kNotHex) return false;
            c = static_cast<unsigned char>(high << 4 | low);
            i += 2;
            // Only "%20" spells a blank.
            if (c == ' ') {
                if (space.size() == 1) {
                    *o++ = space.front();
                } else {
                    std::memcpy(o, space.data(), space.size());
                    o += space.size();
                }
                continue;
            }
        }
        *o++ = static_cast<char>(c);
    }
    *size = static_cast<std::size_t>(o - out);
    return true;
}

constexpr std::size_t kInlineText = 1024;
constexpr std::size_t kInlineLine = peer::kResultKeySize + kInlineText + 1;

class ByteLoop {
public:
    bool take_input(const char* text) {
        return peer::copy_host_text(text, 0, &input_, &input_copy_);
    }
    std::string_view input() const { return input_copy_; }
    bool take_space(const char* text) {
        return peer::copy_host_text(text, 0, &space_, &space_copy_);
    }

    void send_item(qv_setdata_fn send, const char* item) {
        send_text(send, std::string_view(item, std::strlen(item)));
    }

    void send_text(qv_setdata_fn send, std::string_view text) {
        const std::string_view space = peer::space_or_blank(space_copy_);
        std::size_t bound = 0;
        if (!decoded_bound(text, space, &bound) || bound > SIZE_MAX - kInlineLine) return;
        char* const line = line_.reserve(peer::kResultKeySize + bound + 1);
        if (line == nullptr) return;
        std::size_t size = 0;
        if (!unescape(text, space, line + peer::kResultKeySize, &size)) return;
        std::memcpy(line, peer::kResultKey, peer::kResultKeySize);
        line[peer::kResultKeySize + size] = '\0';
        send(line);
    }

private:
    peer::TextBuffer<kInlineText> input_;
    peer::TextBuffer<256> space_;
    peer::TextBuffer<kInlineLine> line_;
    std::string_view input_copy_;
    std::string_view space_copy_;
};

}  // namespace

extern "C" PEER_EXPORT void QV_STDCALL un20(const char* file_name) {
    peer::un20_call<ByteLoop>(file_name);
}
