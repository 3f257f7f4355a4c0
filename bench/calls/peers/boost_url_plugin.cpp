// The Boost.URL peer plugin: un20's host calls, each host text copied into a std::string,
// decoded by Boost.URL (make_pct_string_view checks the text and sizes its decoding, decode
// writes it), each "%20" becoming the "space" text, into a fresh std::string line.
#include <boost/url/encoding_opts.hpp>
#include <boost/url/grammar/string_token.hpp>
#include <boost/url/pct_string_view.hpp>
#include <string>
#include <string_view>

#include "bench/calls/peers/peer_call.h"
#include "bench/calls/peers/text_buffer.h"

namespace {

// Appends the decoding of a checked text to *line.
void append_decoded(boost::urls::pct_string_view text, std::string* line) {
    text.decode(boost::urls::encoding_opts(), boost::urls::string_token::append_to(*line));
}

class BoostUrl {
public:
    bool take_input(const char* text) {
        if (text != nullptr) input_ = text;
        return true;
    }
    std::string_view input() const { return input_; }
    bool take_space(const char* text) {
        if (text != nullptr) space_ = text;
        return true;
    }

    // Boost.URL reads a text twice, to check it and to decode it, so it gets a copy.
    void send_item(qv_setdata_fn send, const char* item) const {
        send_text(send, std::string(item));
    }

    void send_text(qv_setdata_fn send, std::string_view text) const {
        const auto checked = boost::urls::make_pct_string_view(text);
        if (!checked) return;
        const std::string_view space = peer::space_or_blank(space_);
        std::string line;
        line.reserve(peer::kResultKeySize + checked->decoded_size() + 1);
        line = peer::kResultKey;
        if (space == " ") {
            append_decoded(*checked, &line);
        } else {
            // Every '%' of a valid text begins an escape, so each "%20" found is one; the
            // pieces between them are valid too.
            std::size_t from = 0;
            for (std::size_t at; (at = text.find("%20", from)) != std::string_view::npos;
                 from = at + 3) {
                append_decoded(*boost::urls::make_pct_string_view(text.substr(from, at - from)),
                               &line);
                line += space;
            }
            append_decoded(*boost::urls::make_pct_string_view(text.substr(from)), &line);
        }
        send(line.c_str());
    }

private:
    std::string input_;
    std::string space_;
};

}  // namespace

// Running out of memory ends the call without a line; nothing is thrown into the host.
extern "C" PEER_EXPORT void QV_STDCALL un20(const char* file_name) {
    try {
        peer::un20_call<BoostUrl>(file_name);
    } catch (...) {
    }
}
