// The Boost.URL peer.
#include <boost/url/encoding_opts.hpp>
#include <boost/url/grammar/string_token.hpp>
#include <boost/url/pct_string_view.hpp>

#include "bench/implementations.h"

namespace bench {

std::string_view BoostUrl::run(std::string_view text) {
    const auto checked = boost::urls::make_pct_string_view(text);
    // Text with a malformed escape gives an empty view.
    if (!checked) return {};
    // assign_to replaces what out_ held, and the view returned lasts only until the next run.
    checked->decode(boost::urls::encoding_opts(), boost::urls::string_token::assign_to(out_));
    return out_;
}

}  // namespace bench
