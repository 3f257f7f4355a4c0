// Test support for the decoder: every path this processor can run, tables of cases on every
// path, and texts held in allocations of exactly their size, so that a read past the end is a
// read outside the allocation, which AddressSanitizer and valgrind report.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode_paths.h"
#include "tests/support/decoding.h"

using queldora::decode_path_name;

inline const std::vector<queldora::DecodePath>& available_paths() {
    static const std::vector<queldora::DecodePath> paths = [] {
        std::vector<queldora::DecodePath> found;
        for (const queldora::DecodePath path : queldora::kDecodePaths) {
            if (queldora::decode_path_available(path)) found.push_back(path);
        }
        return found;
    }();
    return paths;
}

// In the unnamed namespace, as the tests' own cases are, for case_name.h's printer.
namespace {  // NOLINT(cert-dcl59-cpp): the unnamed namespace of the test including it

// Every path as a case of a table, named by the path (for CaseName).
struct PathCase {
    std::string name;
    queldora::DecodePath path;
};

inline std::vector<PathCase> every_path() {
    std::vector<PathCase> cases;
    for (const queldora::DecodePath path : queldora::kDecodePaths) {
        cases.push_back({decode_path_name(path), path});
    }
    return cases;
}

// A case of a table on one path, named PATH_NAME by the path and the case's own name.
template <class Case>
struct OnPath {
    std::string name;
    queldora::DecodePath path;
    Case c;
};

// Each of cases on every path, path by path.
template <class Case, std::size_t N>
std::vector<OnPath<Case>> on_every_path(const Case (&cases)[N]) {
    std::vector<OnPath<Case>> all;
    for (const queldora::DecodePath path : queldora::kDecodePaths) {
        for (const Case& c : cases) {
            all.push_back({std::string(decode_path_name(path)) + "_" + c.name, path, c});
        }
    }
    return all;
}

}  // namespace

class ExactText {
public:
    explicit ExactText(std::string_view text)
        : bytes_(new char[text.empty() ? 1 : text.size()]), size_(text.size()) {
        if (size_ != 0) std::memcpy(bytes_.get(), text.data(), size_);
    }
    std::string_view view() const { return std::string_view(bytes_.get(), size_); }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// Guard bytes after the output, so that a write past out_size shows in any build.
constexpr std::size_t kGuardSize = 64;
constexpr char kGuard = '\x5A';

// decode_percent_into on path, with input and space_text each in an allocation of exactly
// its size and out_size bytes of output. A write past the output gives status no_room and
// the text "wrote past the output".
inline Decoding decode_on(queldora::DecodePath path, std::string_view input,
                          std::string_view space_text, std::size_t out_size) {
    const ExactText exact_input(input);
    const ExactText exact_space(space_text);
    std::unique_ptr<char[]> out(new char[out_size + kGuardSize]);
    std::memset(out.get() + out_size, kGuard, kGuardSize);
    const queldora::DecodeResult result = queldora::decode_percent_into_on(
        path, exact_input.view(), exact_space.view(), out.get(), out_size);
    for (std::size_t i = 0; i < kGuardSize; ++i) {
        if (out[out_size + i] != kGuard) {
            return Decoding{queldora::DecodeStatus::no_room, "wrote past the output"};
        }
    }
    if (result.status == queldora::DecodeStatus::ok) {
        if (result.size > out_size) return Decoding{result.status, "size past the output"};
        return Decoding{result.status, std::string(out.get(), result.size)};
    }
    return Decoding{result.status, std::string(result.bad)};
}

// decode_percent_into on path in place: input copied kDecodeRoom bytes into a buffer of
// exactly that many bytes more than input, and decoded to the buffer's start with room for
// as many bytes as the input has, as un20 does.
inline Decoding decode_in_place_on(queldora::DecodePath path, std::string_view input,
                                   std::string_view space_text) {
    const std::size_t size = queldora::kDecodeRoom + input.size();
    std::unique_ptr<char[]> buffer(new char[size]);
    if (!input.empty())
        std::memcpy(buffer.get() + queldora::kDecodeRoom, input.data(), input.size());
    const queldora::DecodeResult result = queldora::decode_percent_into_on(
        path, std::string_view(buffer.get() + queldora::kDecodeRoom, input.size()), space_text,
        buffer.get(), input.size());
    if (result.status == queldora::DecodeStatus::ok) {
        return Decoding{result.status, std::string(buffer.get(), result.size)};
    }
    // The bytes after the '%' as they stood in the input: the output may have covered them.
    const std::size_t at =
        static_cast<std::size_t>(result.bad.data() - buffer.get()) - queldora::kDecodeRoom;
    return Decoding{result.status, std::string(input.substr(at, result.bad.size()))};
}
