/*
 * Reads the process's current descriptor count and allocated heap bytes.
 */
#include "support/process_usage.h"

#include <malloc.h>

#include <filesystem>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace lumvex::testing {

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  // The iteration's own open directory is counted too: three open descriptors give 4.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

std::size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // Excludes large blocks that malloc gets directly through mmap.
  return ::mallinfo2().uordblks;
#endif
}

}  // namespace lumvex::testing
