// The decoders' summary: decode_percent_into alone beside the peer decoders and memcpy.
#include <cstdio>
#include <cstring>

#include "bench/decoders/decoder_summary.h"

namespace bench {
namespace {

// Time over base, so 1 s against 2 s prints 0.50x; a dash when either is not above 0, which also
// keeps out a division by zero. Both forms take at least 12 characters, so the columns stay in
// line.
void print_ratio(double seconds, double base) {
    if (seconds > 0 && base > 0) {
        std::printf(" %10.2fx", seconds / base);
    } else {
        std::printf(" %11s", "-");
    }
}

// The first column with the role decides; 0 when there is none, which print_ratio turns into a
// dash.
double seconds_of_role(const std::vector<Result>& results, const Input& input,
                       const std::vector<Column>& columns, Role role) {
    for (const Column& column : columns) {
        if (column.role == role) return best_seconds(results, input, kDecoderKind, column.name);
    }
    return 0;
}

}  // namespace

void print_decoder_summary(const char* target, const std::vector<Input>& inputs,
                           const std::vector<Column>& columns, const std::vector<Result>& results) {
    std::printf("\n%s, the decoders alone: GB/s of input (10^9 bytes per second), best batch\n",
                target);
    std::printf("%-7s %9s", "input", "bytes");
    for (const Column& column : columns) std::printf(" %11s", column.name.c_str());
    std::printf(" %11s  %s\n", "decode:peer", "best peer");
    for (const Input& input : inputs) {
        // An input with no run gets no row at all, while a single missing figure within a row
        // prints a dash.
        if (!ran_on(results, input)) continue;
        std::printf("%-7s %9zu", input.name, input.text.size());
        double best_peer = 0;
        const char* best_peer_name = "-";
        for (const Column& column : columns) {
            const double seconds = best_seconds(results, input, kDecoderKind, column.name);
            if (seconds > 0) {
                std::printf(" %11.2f", gb_per_second(input, seconds));
            } else {
                std::printf(" %11s", "-");
            }
            // The shortest time wins, 0 standing for no peer yet. Peers at 3 s, then 2 s, leave 2
            // s and the second one's name; a tie keeps the earlier column.
            if (column.role == Role::peer && seconds > 0 &&
                (best_peer == 0 || seconds < best_peer)) {
                best_peer = seconds;
                // Points into the column's own string, so it holds as long as columns does.
                best_peer_name = column.name.c_str();
            }
        }
        print_ratio(seconds_of_role(results, input, columns, Role::ours), best_peer);
        std::printf("  %s\n", best_peer_name);
    }
    // A pass of its own, so that this line comes after the whole table.
    for (const Input& input : inputs) {
        if (std::strcmp(input.name, "plain") != 0 || !ran_on(results, input)) continue;
        std::printf("plain text, decode_into's time / memcpy's time:");
        print_ratio(seconds_of_role(results, input, columns, Role::ours),
                    seconds_of_role(results, input, columns, Role::floor));
        std::printf("\n");
    }
    std::printf(
        "ratio: time / the best peer decoder's time on that input (below 1.0x is faster)\n");
    for (const Column& column : columns) {
        std::printf("  %-11s %s%s\n", column.name.c_str(), column.what.c_str(),
                    column.role == Role::peer ? " (peer)" : "");
    }
}

}  // namespace bench
