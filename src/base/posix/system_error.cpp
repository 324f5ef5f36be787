/*
 * Turns errno into an Error whose message names the operation and any paths. Each overload copies
 * errno first, so a caller must let nothing that can change it run after the failed call.
 */
#include "base/posix/system_error.h"

#include <fmt/format.h>

#include <cerrno>

namespace lumvex::posix {

Error LastError(std::string_view operation, const std::filesystem::path& path) {
  const int err = errno;
  return Error::FromErrno(fmt::format("{} {}", operation, path.string()), err);
}

Error LastError(std::string_view operation, const std::filesystem::path& from, const std::filesystem::path& to) {
  const int err = errno;
  return Error::FromErrno(fmt::format("{} {} to {}", operation, from.string(), to.string()), err);
}

Error LastError(std::string_view operation) {
  const int err = errno;
  return Error::FromErrno(std::string(operation), err);
}

}  // namespace lumvex::posix
