// Fuzzes decode_percent against the plain reference decoder: same bytes or the same
// failure message, always; and never a byte written past the bound it gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "decode/decode_percent.h"
#include "decode/decode_text.h"
#include "reference_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // First byte: how long the space text is; then the space text; the rest is the input.
    const std::size_t space_size = std::min<std::size_t>(data[0] % 8, size - 1);
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::string_view space_text(text, space_size);
    const std::string_view input(text + space_size, size - 1 - space_size);

    const reference::Outcome want = reference::decode(input, space_text);
    const queldora::DecodeOutcome got = queldora::decode_percent(input, space_text);
    if (got.ok != want.ok || got.text != want.text) std::abort();

    std::size_t bound = 0;
    if (!queldora::decode_bound(input, space_text, &bound)) std::abort();
    // Exactly the bound, so AddressSanitizer sees any write past it.
    std::unique_ptr<char[]> out(new char[bound == 0 ? 1 : bound]);
    const queldora::DecodeResult result =
        queldora::decode_percent_into(input, space_text, out.get(), bound);
    const bool ok = result.status == queldora::DecodeStatus::ok;
    if (ok != want.ok || result.size > bound) std::abort();
    if (!ok && result.status != queldora::DecodeStatus::bad_escape) std::abort();
    if (ok && std::string_view(out.get(), result.size) != want.text) std::abort();
    return 0;
}
