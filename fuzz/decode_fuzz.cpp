// Fuzzes the decoder against the plain reference decoder, on every path this processor can
// run: same bytes or the same failure, always; and never a byte read past the input or
// written past the bound it gives (both held in allocations of exactly their size). The
// decoded length decoded_size counts is the decoded text's, and never past the bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "decode/decode_percent.h"
#include "decode/decode_percent_text.h"
#include "tests/support/decode_paths_support.h"
#include "tests/support/reference_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // First byte: how long the space text is; then the space text; the rest is the input.
    const std::size_t space_size = std::min<std::size_t>(data[0] % 8, size - 1);
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::string_view space_text(text, space_size);
    const std::string_view input(text + space_size, size - 1 - space_size);

    const Decoding want = reference::decode(input, space_text);
    const queldora::DecodedText got = queldora::decode_percent(input, space_text);
    if (got.ok != want.ok() || got.text != reference::whole_text(want)) {
        std::abort();
    }

    std::size_t bound = 0;
    if (!queldora::decode_bound(input, space_text, &bound)) std::abort();
    for (const queldora::DecodePath path : available_paths()) {
        if (!(decode_on(path, input, space_text, bound) == want)) std::abort();
    }

    std::size_t decoded = 0;
    if (!queldora::decoded_size(input, space_text, &decoded) || decoded > bound) std::abort();
    if (want.ok() && decoded != want.text.size()) std::abort();
    return 0;
}
