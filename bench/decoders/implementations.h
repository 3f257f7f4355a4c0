// What the benchmark times beside un20: the decoder alone, the peers and memcpy. Each run(text)
// decodes (or copies) text and returns a view of its output, valid until the next run.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/decoders/decode_ours.h"

namespace bench {

// memcpy of the input into a buffer kept from run to run: the limit.
class MemcpyCopy {
public:
    std::string_view run(std::string_view text) {
        if (out_.size() < text.size()) out_.resize(text.size());
        std::memcpy(out_.data(), text.data(), text.size());
        return {out_.data(), text.size()};
    }

private:
    std::vector<char> out_;
};

// decode_percent_into into a buffer kept from run to run.
class OurDecoder {
public:
    std::string_view run(std::string_view text) {
        std::size_t size = 0;
        if (!decode_ours(text, &out_, &size)) return {};
        return {out_.data(), size};
    }

private:
    std::vector<char> out_;
};

// A plain decoder written for this benchmark: one byte at a time into a newly malloc'd
// buffer, as a C library's unescape function returns it. Lenient: a '%' not followed by two
// hex digits stays as it is.
class ByteLoop {
public:
    ByteLoop() = default;
    ByteLoop(const ByteLoop&) = delete;
    ByteLoop& operator=(const ByteLoop&) = delete;
    ~ByteLoop();
    std::string_view run(std::string_view text);

private:
    char* out_ = nullptr;
};

// Boost.URL's percent-decoding: make_pct_string_view checks the text and counts its decoded
// size, then decode writes the bytes into a string kept from run to run.
class BoostUrl {
public:
    std::string_view run(std::string_view text);

private:
    std::string out_;
};

#if defined(QUELDORA_BENCH_CURL)
// libcurl's curl_easy_unescape, whose newly allocated output curl_free releases.
class CurlUnescape {
public:
    CurlUnescape();
    CurlUnescape(const CurlUnescape&) = delete;
    CurlUnescape& operator=(const CurlUnescape&) = delete;
    ~CurlUnescape();
    bool ready() const { return curl_ != nullptr; }
    std::string_view run(std::string_view text);

private:
    void* curl_ = nullptr;
    char* out_ = nullptr;
};
#endif

}  // namespace bench
