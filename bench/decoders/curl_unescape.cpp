// The libcurl peer, natively only: Debian has no libcurl for mingw-w64.
#include <curl/curl.h>

#include "bench/decoders/implementations.h"

namespace bench {

CurlUnescape::CurlUnescape() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) curl_ = curl_easy_init();
}

CurlUnescape::~CurlUnescape() {
    curl_free(out_);
    if (curl_ != nullptr) {
        curl_easy_cleanup(curl_);
        curl_global_cleanup();
    }
}

std::string_view CurlUnescape::run(std::string_view text) {
    curl_free(out_);
    int size = 0;
    out_ = curl_easy_unescape(curl_, text.data(), static_cast<int>(text.size()), &size);
    if (out_ == nullptr) return {};
    return {out_, static_cast<std::size_t>(size)};
}

}  // namespace bench
