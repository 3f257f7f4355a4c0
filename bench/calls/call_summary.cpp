// The whole calls' summary: each plugin's un20 on each input, both ways in, against the best
// peer plugin and the floor; and the same speeds as CSV.
#include <cstdio>
#include <iterator>
#include <string>

#include "bench/calls/call_summary.h"
#include "bench/calls/host_rig.h"
#include "bench/harness/process_counters.h"

namespace bench {
namespace {

const char* way_heading(Way way) {
    return way == Way::file_name ? "as the *XVR FILE NAME item" : "as the input parameter";
}

// The short form of way in the CSV's row names.
const char* way_label(Way way) { return way == Way::file_name ? "name" : "input"; }

// Prints seconds / base, so 2 us against 4 us gives 0.50x. A time of zero stands for a case that
// did not run and gives a dash; both forms are eight characters wide, which keeps the columns in
// line.
void print_ratio(double seconds, double base) {
    if (seconds > 0 && base > 0) {
        std::printf(" %6.2fx", seconds / base);
    } else {
        std::printf(" %7s", "-");
    }
}

// The fastest column with the given role on input, taken that way; null when none ran.
const Column* fastest(const std::vector<Result>& results, const Input& input, Way way,
                      const std::vector<Column>& columns, Role role) {
    // Points into columns, so the result is good only as long as the caller's vector is left
    // alone.
    const Column* found = nullptr;
    double found_seconds = 0;
    for (const Column& column : columns) {
        const double seconds = best_seconds(results, input, way_name(way), column.name);
        // A case that did not run must not win with its zero time. The strict comparison leaves a
        // tie with the earlier column.
        if (column.role == role && seconds > 0 && (found == nullptr || seconds < found_seconds)) {
            found = &column;
            found_seconds = seconds;
        }
    }
    return found;
}

// A null column, as fastest gives when nothing with that role ran, becomes 0, which print_ratio
// shows as a dash.
double seconds_of(const std::vector<Result>& results, const Input& input, Way way,
                  const Column* column) {
    return column != nullptr ? best_seconds(results, input, way_name(way), column->name) : 0;
}

// One table for one input: a row per column, with a block of five cells for each way.
void print_table(const Input& input, const std::vector<Column>& columns,
                 const std::vector<Result>& results) {
    std::printf("\n%s, %zu bytes\n%-14s", input.name, input.text.size(), "");
    for (const Way way : kWays) {
        // A block is 10 + 7 + 8 + 7 + 7 characters and four blanks, 43 in all, so each heading but
        // the last is padded to that width to put the next one over its own block. Change the cell
        // widths below and this one together.
        std::printf(way == kWays[std::size(kWays) - 1] ? "  %s" : "  %-43s", way_heading(way));
    }
    std::printf("\n%-14s", "plugin");
    for (std::size_t i = 0; i < std::size(kWays); ++i) {
        std::printf("  %10s %7s %8s %7s %7s", "per call", "GB/s", "faults", ":peer", ":floor");
    }
    std::printf("\n");
    for (const Column& column : columns) {
        std::printf("%-14s", column.name.c_str());
        for (const Way way : kWays) {
            const Timing* const timing = find_timing(results, input, way_name(way), column.name);
            // A case the filter left out still fills its five cells, so that the next way's block
            // stays under its heading.
            if (timing == nullptr) {
                std::printf("  %10s %7s %8s %7s %7s", "-", "-", "-", "-", "-");
                continue;
            }
            std::printf("  %10s %7.2f", time_text(timing->best, 7, 2).c_str(),
                        gb_per_second(input, timing->best));
            // A negative count means there is no figure to show, while 0.0 is a real result.
            if (timing->faults >= 0) {
                std::printf(" %8.1f", timing->faults);
            } else {
                std::printf(" %8s", "-");
            }
            // The best peer is chosen anew for each input and way, so two blocks of one row may be
            // measured against different plugins. The best peer's own row shows 1.00x under :peer.
            const Column* const peer = fastest(results, input, way, columns, Role::peer);
            const Column* const floor = fastest(results, input, way, columns, Role::floor);
            print_ratio(timing->best, seconds_of(results, input, way, peer));
            print_ratio(timing->best, seconds_of(results, input, way, floor));
        }
        std::printf("\n");
    }
    // Names the plugin behind each way's :peer ratios, since the ratios alone don't tell which one
    // it was.
    std::printf("best peer:");
    for (const Way way : kWays) {
        const Column* const peer = fastest(results, input, way, columns, Role::peer);
        std::printf("%s %s by %s", way == kWays[0] ? "" : ",",
                    peer != nullptr ? peer->name.c_str() : "-", way_label(way));
    }
    std::printf("\n");
}

}  // namespace

void print_call_summary(const char* target, const std::vector<Input>& inputs,
                        const std::vector<Column>& columns, const std::vector<Result>& results) {
    std::printf("\n%s, whole un20 calls through the silent host: best batch of each\n", target);
    for (const Input& input : inputs) {
        // An input gets a table as soon as one case ran on it; one that the filter left out
        // altogether gets none.
        bool ran = false;
        for (const Way way : kWays) {
            for (const Column& column : columns) {
                ran = ran || find_timing(results, input, way_name(way), column.name) != nullptr;
            }
        }
        if (ran) print_table(input, columns, results);
    }
    std::printf(
        "\nper call: the fastest batch's time per call; GB/s: of input\n"
        "faults: page faults per call over every timed batch (%s)\n"
        ":peer, :floor: time / the best peer plugin's time, / the floor's, on that input and way "
        "(below 1.0x is faster)\n",
        page_faults_source());
    // The legend lists every column, also those without a result in this run.
    for (const Column& column : columns) {
        std::printf("  %-13s %s\n", column.name.c_str(), column.what.c_str());
    }
}

bool write_call_csv(const std::string& path, const std::vector<Input>& inputs,
                    const std::vector<Column>& columns, const std::vector<Result>& results) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file, "input");
    // The header and the rows below go through columns in the same order, which is what ties each
    // value to its plugin.
    for (const Column& column : columns) std::fprintf(file, ",%s", column.name.c_str());
    std::fprintf(file, "\n");
    for (const Input& input : inputs) {
        for (const Way way : kWays) {
            // The row is built in full before it is written, because only after the last column is
            // it known whether anything ran.
            std::string row = std::string(input.name) + "/" + way_label(way);
            bool ran = false;
            // A case that did not run is left empty, which plotting takes as missing.
            for (const Column& column : columns) {
                const double seconds = best_seconds(results, input, way_name(way), column.name);
                // The comma goes in whether or not there is a value: with the middle of three
                // cases not run, the row reads like "name,1.2000,,3.4000".
                row += ",";
                if (seconds > 0) {
                    char value[32];
                    std::snprintf(value, sizeof value, "%.4f", gb_per_second(input, seconds));
                    row += value;
                    ran = true;
                }
            }
            if (ran) std::fprintf(file, "%s\n", row.c_str());
        }
    }
    // Closing writes out what is still buffered, so a full disk may show up only here.
    return std::fclose(file) == 0;
}

}  // namespace bench
