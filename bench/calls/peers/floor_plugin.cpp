// The floor: a peer plugin that makes un20's host calls and copies each text straight into a
// fresh line, decoding nothing. What it sends is wrong wherever the text holds an escape; it
// is the least any plugin that keeps the host's rules can cost. So that it bounds un20 too,
// it copies with un20's own tools, the fastest at hand: queldora's SSE2 length scan and short
// copies, where the C runtime may scan a byte at a time (Wine's strlen does) or take longer
// to set up a short memcpy than to make it.
#include <cstring>
#include <string_view>

#include "bench/calls/peers/peer_call.h"
#include "bench/calls/peers/text_buffer.h"
#include "queldora/startup.h"
#include "text/copy_bytes.h"
#include "text/text_scans.h"

namespace {

// The scans of the best path this processor has, as the plugin's start takes them.
const bool kScansChosen = (queldora::choose_decode_path(""), true);

// The line up to this long on the stack, the input parameter's copy already in it.
constexpr std::size_t kInlineLine = peer::kResultKeySize + 1024 + 1;

// copy_host_text, with queldora's length scan and copy.
template <std::size_t N>
bool copy_straight(const char* text, std::size_t before, peer::TextBuffer<N>* buffer,
                   std::string_view* copy) {
    const std::size_t size = text != nullptr ? queldora::text_length(text) : 0;
    char* const bytes = buffer->reserve(before + size + 1);
    if (bytes == nullptr) return false;
    queldora::copy_bytes(bytes + before, text, size);
    bytes[before + size] = '\0';
    *copy = std::string_view(bytes + before, size);
    return true;
}

class Floor {
public:
    bool take_input(const char* text) {
        return copy_straight(text, peer::kResultKeySize, &line_, &input_);
    }
    std::string_view input() const { return input_; }
    bool take_space(const char* text) { return copy_straight(text, 0, &space_, &space_copy_); }

    void send_item(qv_setdata_fn send, const char* item) {
        std::string_view copy;
        if (copy_straight(item, peer::kResultKeySize, &line_, &copy)) send_line(send);
    }

    void send_text(qv_setdata_fn send, std::string_view text) {
        // The parameter's copy is in the line already; the default item's key is not.
        if (text.data() != input_.data() &&
            !copy_straight(text.data(), peer::kResultKeySize, &line_, &text)) {
            return;
        }
        send_line(send);
    }

private:
    // Sends the line, whose text is in place after the key already.
    void send_line(qv_setdata_fn send) {
        char* const line = line_.data();
        std::memcpy(line, peer::kResultKey, peer::kResultKeySize);
        send(line);
    }

    peer::TextBuffer<kInlineLine> line_;
    peer::TextBuffer<256> space_;
    std::string_view input_;
    std::string_view space_copy_;
};

}  // namespace

extern "C" PEER_EXPORT void QV_STDCALL un20(const char* file_name) {
    peer::un20_call<Floor>(file_name);
}
