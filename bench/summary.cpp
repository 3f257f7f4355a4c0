// Printing and writing the benchmark's results.
#include "bench/summary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bench {

// Turns the results into a table for the console and a CSV file, one row per input that ran and
// one column per implementation. Both look each cell up by input and column name, so these names
// must match those the cases are listed under. A time of 0 stands for a case that did not run, and
// shows as a dash in the table and an empty field in the CSV.
const char* const kUn20ByName = "un20_name";
const char* const kUn20ByInput = "un20_input";
const char* const kDecodeInto = "decode_into";
const char* const kMemcpy = "memcpy";

namespace {

// Seconds per iteration of the fastest timed batch, or 0 when the case did not run.
double seconds_of(const std::vector<Result>& results, const Input& input, const char* column) {
    for (const Result& result : results) {
        if (result.input == input.name && result.column == column) return result.timing.best;
    }
    return 0;
}

// un20's time by its slower way in, or 0 unless both ways ran.
double slower_un20(const std::vector<Result>& results, const Input& input) {
    const double by_name = seconds_of(results, input, kUn20ByName);
    const double by_input = seconds_of(results, input, kUn20ByInput);
    // With only one way timed, for example under a filter, the slower one can't be told, so no
    // ratio is given.
    if (by_name <= 0 || by_input <= 0) return 0;
    return std::max(by_name, by_input);
}

bool ran_on(const std::vector<Result>& results, const Input& input) {
    return std::any_of(results.begin(), results.end(),
                       [&input](const Result& result) { return result.input == input.name; });
}

double gb_per_second(const Input& input, double seconds) {
    return seconds > 0 ? static_cast<double>(input.text.size()) / seconds / 1e9 : 0;
}

// A time of 5 ms against a base of 10 ms prints as 0.50x. The dash is padded to the same 12
// characters as a number with its x, which keeps the columns in line.
void print_ratio(double seconds, double base) {
    if (seconds > 0 && base > 0) {
        std::printf(" %10.2fx", seconds / base);
    } else {
        std::printf(" %11s", "-");
    }
}

}  // namespace

void print_summary(const char* target, const std::vector<Input>& inputs,
                   const std::vector<Column>& columns, const std::vector<Result>& results) {
    std::printf("\n%s: GB/s of input (10^9 bytes per second), best of the timed batches\n", target);
    std::printf("%-7s %9s", "input", "bytes");
    for (const Column& column : columns) std::printf(" %11s", column.name);
    std::printf(" %11s %11s  %s\n", "un20:peer", "decode:peer", "best peer");
    for (const Input& input : inputs) {
        if (!ran_on(results, input)) continue;
        std::printf("%-7s %9zu", input.name, input.text.size());
        // 0 means no peer has been found yet, so the first one that ran is taken whatever its
        // time.
        double best_peer = 0;
        const char* best_peer_name = "-";
        for (const Column& column : columns) {
            const double seconds = seconds_of(results, input, column.name);
            if (seconds > 0) {
                std::printf(" %11.2f", gb_per_second(input, seconds));
            } else {
                std::printf(" %11s", "-");
            }
            // Cases that did not run have 0 seconds and would otherwise win as the fastest. On a
            // tie the peer listed first stays.
            if (column.peer && seconds > 0 && (best_peer == 0 || seconds < best_peer)) {
                best_peer = seconds;
                best_peer_name = column.name;
            }
        }
        // If no peer ran on this input, best_peer is still 0 and both ratios print as dashes.
        print_ratio(slower_un20(results, input), best_peer);
        print_ratio(seconds_of(results, input, kDecodeInto), best_peer);
        std::printf("  %s\n", best_peer_name);
    }
    for (const Input& input : inputs) {
        // This text holds no '%', so decoding it comes down to copying, which makes memcpy's time
        // a fitting base.
        if (std::strcmp(input.name, "plain") != 0 || !ran_on(results, input)) continue;
        const double copy = seconds_of(results, input, kMemcpy);
        std::printf("plain text, time / memcpy's time:");
        print_ratio(seconds_of(results, input, kDecodeInto), copy);
        std::printf(" %s,", kDecodeInto);
        // The same slower way as in the table, now measured against the copy instead of the best
        // peer.
        print_ratio(slower_un20(results, input), copy);
        std::printf(" un20 (slower way)\n");
    }
    std::printf(
        "ratios: time / the best peer's time on that input (below 1.0x is faster); "
        "un20:peer takes un20's slower way in\n");
    // The legend lists every column, including those that ran on no input.
    for (const Column& column : columns) {
        std::printf("  %-11s %s%s\n", column.name, column.what, column.peer ? " (peer)" : "");
    }
}

// Replaces an existing file at path. The header names all columns, and each row writes a comma for
// each of them, run or not, so fields stay under their names.
bool write_csv(const std::string& path, const std::vector<Input>& inputs,
               const std::vector<Column>& columns, const std::vector<Result>& results) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file, "input");
    for (const Column& column : columns) std::fprintf(file, ",%s", column.name);
    std::fprintf(file, "\n");
    for (const Input& input : inputs) {
        if (!ran_on(results, input)) continue;
        std::fprintf(file, "%s", input.name);
        // A case that did not run is left empty, which plotting takes as missing.
        for (const Column& column : columns) {
            const double seconds = seconds_of(results, input, column.name);
            if (seconds > 0) {
                // Speeds, not times, with four decimals where the table shows two.
                std::fprintf(file, ",%.4f", gb_per_second(input, seconds));
            } else {
                std::fprintf(file, ",");
            }
        }
        std::fprintf(file, "\n");
    }
    // fclose writes out what is still buffered, so an error at that point also makes the result
    // false.
    return std::fclose(file) == 0;
}

}  // namespace bench
