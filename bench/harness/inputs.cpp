// The benchmark's inputs.
#include "bench/harness/inputs.h"

#include <cstddef>

namespace bench {
namespace {

// Builds the fixed short texts and the large repeated ones that are timed. Large texts are made of
// whole units only, so no escape is cut at the end, and may fall short of the size asked for.
std::string repeat_to(const std::string& unit, std::size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() + unit.size() <= size) text += unit;
    return text;
}

}  // namespace

std::vector<Input> make_inputs() {
    // 16777216 bytes. "%41" fits 5592405 times, so that text is one byte shorter.
    constexpr std::size_t k16MiB = std::size_t{16} << 20;
    // The path uses raw strings for its backslashes; the "path" delimiter lets it hold
    // parentheses, and the adjacent pieces join into one text.
    return {
        {"name29", "My%20Song%20-%20Caf%C3%A9.mp3"},
        {"photo23", "IMG_20190814_093112.jpg"},
        {"path200", R"path(C:\Users\Public\Music\Field Recordings\Northern Coast\)path"
                    R"path(2019-08-14 Harbour Sessions, Lighthouse Road\)path"
                    R"path(Reel 03 (remastered from the original tape, 24-bit 96 kHz)\Side A\)path"
                    R"path(Morning%20Tide%20-%20Caf%C3%A9.flac)path"},
        {"plain", repeat_to("The quick brown fox jumps over the lazy dog; ", k16MiB)},
        {"dense", repeat_to("%41", k16MiB)},
        {"names", repeat_to("My%20Song%20-%20Caf%C3%A9.mp3/", k16MiB)},
    };
}

}  // namespace bench
