// What the benchmark counts of its own process beside time: the page faults it has taken,
// and the bytes the C runtime's heap holds for it. One implementation file per platform.
#pragma once

#include <cstdint>

namespace bench {

// The page faults this process has taken so far, in *count. False when the system won't say.
bool page_faults_so_far(std::uint64_t* count);

// Where page_faults_so_far's count comes from, for the summary.
const char* page_faults_source();

// The bytes of the C runtime's heap now in use, in *bytes: malloc's, which the plugins'
// memory comes from. False when they can't be counted.
bool heap_bytes_in_use(std::uint64_t* bytes);

}  // namespace bench
