// The Boost.URL peer decoder.
#include <boost/url/encoding_opts.hpp>
#include <boost/url/grammar/string_token.hpp>
#include <boost/url/pct_string_view.hpp>

#include "bench/decoders/implementations.h"

namespace bench {

// Assigned to out_, not appended as the Boost.URL peer plugin appends to its line: clearing
// out_ and appending measured some 5 % slower on short names.
std::string_view BoostUrl::run(std::string_view text) {
    const auto checked = boost::urls::make_pct_string_view(text);
    if (!checked) return {};
    checked->decode(boost::urls::encoding_opts(), boost::urls::string_token::assign_to(out_));
    return out_;
}

}  // namespace bench
