#pragma once

#include <cstddef>

namespace lumvex::testing {

// Open file descriptors of this process, counted in /proc/self/fd.
std::size_t OpenDescriptors();

// Bytes of heap currently allocated and not freed by this process. Under
// AddressSanitizer this asks its allocator, so memory held in quarantine
// does not count as growth.
std::size_t LiveHeapBytes();

}  // namespace lumvex::testing
