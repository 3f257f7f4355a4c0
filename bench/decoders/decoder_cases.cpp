// The decoders' cases and the check that they agree.
#include "bench/decoders/decoder_cases.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "bench/decoders/decode_ours.h"
#include "bench/harness/harness.h"

namespace bench {
namespace {

// The plain loop stands in for libcurl where there is none; beside libcurl it only shows how
// the two compare.
#if defined(QUELDORA_BENCH_CURL)
constexpr Role kByteLoopRole = Role::other;
constexpr char kByteLoopWhat[] =
    "a plain loop, a byte at a time, into a new malloc'd buffer "
    "(libcurl's stand-in on Windows)";
#else
// As a peer, the loop can become the summary's best peer; under Role::other it can't.
constexpr Role kByteLoopRole = Role::peer;
constexpr char kByteLoopWhat[] =
    "a plain loop, a byte at a time, into a new malloc'd buffer "
    "(standing in for libcurl)";
#endif

// A decoder's case, and its check: whether its output for text is right, given text decoded.
struct DecoderCase {
    Case timed;
    std::function<bool(const std::string& text, const std::string& decoded)> agrees;
};

// Ties one decoder to its timing and its check, both through the same impl, which must outlive the
// case as only its pointer is kept. decodes is false for memcpy, whose output has to equal the
// text itself rather than the decoded bytes.
template <typename Impl>
DecoderCase case_of(Column column, Impl* impl, bool decodes = true) {
    return {{kDecoderKind, std::move(column),
             [impl](const std::string& text) -> Batch {
                 // The batch holds a view, not a copy, so text must stay alive and unchanged while
                 // the batch is in use.
                 const std::string_view view = text;
                 return [impl, view](std::uint64_t iterations) {
                     for (std::uint64_t i = 0; i < iterations; ++i) keep(impl->run(view).data());
                     return true;
                 };
             }},
            [impl, decodes](const std::string& text, const std::string& decoded) {
                // The view is compared at once, before another run of impl can free or overwrite
                // the bytes behind it.
                return impl->run(text) == (decodes ? decoded : text);
            }};
}

std::vector<DecoderCase> all_cases(Decoders* decoders) {
    std::vector<DecoderCase> cases;
    cases.push_back(
        case_of({"memcpy", "memcpy of the input into a kept buffer: the limit", Role::floor},
                &decoders->copy, false));
#if defined(QUELDORA_BENCH_CURL)
    cases.push_back(case_of({"curl", "libcurl: curl_easy_unescape, then curl_free", Role::peer},
                            &decoders->curl));
#endif
    cases.push_back(
        case_of({"boost_url", "Boost.URL: make_pct_string_view, then decode into a kept string",
                 Role::peer},
                &decoders->boost_url));
    cases.push_back(case_of({"byte_loop", kByteLoopWhat, kByteLoopRole}, &decoders->byte_loop));
    cases.push_back(
        case_of({"decode_into", "decode_percent_into alone, into a kept buffer", Role::ours},
                &decoders->ours));
    return cases;
}

}  // namespace

bool decoders_ready(const Decoders& decoders, std::string* error) {
#if defined(QUELDORA_BENCH_CURL)
    // libcurl is the one decoder asked whether it started; a build without it returns true.
    if (!decoders.curl.ready()) {
        *error = "libcurl did not start";
        return false;
    }
#else
    (void)decoders;
    (void)error;
#endif
    return true;
}

std::vector<Case> decoder_cases(Decoders* decoders) {
    std::vector<Case> cases;
    // Takes the timed half and drops the check. decoders_agree builds its own list from the same
    // all_cases, so both cover the same decoders.
    for (DecoderCase& c : all_cases(decoders)) cases.push_back(std::move(c.timed));
    return cases;
}

// Stops at the first mismatch, or at the first input that does not decode. The expected bytes hold
// a blank for each "%20", which is also what a plain decoder makes of it: 2 * 16 + 0 is 32.
bool decoders_agree(const std::vector<Input>& inputs, Decoders* decoders) {
    const std::vector<DecoderCase> cases = all_cases(decoders);
    for (const Input& input : inputs) {
        std::string decoded;
        if (!expected_decoding(input.name, input.text, &decoded)) return false;
        for (const DecoderCase& c : cases) {
            if (!c.agrees(input.text, decoded)) {
                std::fprintf(stderr, "bench: decoder %s's output differs on input %s\n",
                             c.timed.column.name.c_str(), input.name);
                return false;
            }
        }
    }
    return true;
}

}  // namespace bench
