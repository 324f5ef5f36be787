/*
 * Translates Win32 error codes into errno-based errors, and text between UTF-8 and UTF-16.
 * LastError fetches the code of the failed call and passes it to ErrorOf, which builds the message
 * and takes the number from ErrnoOf. The two text functions work apart from these and keep no
 * state.
 */
#include "base/windows/system_error.h"

#include <cerrno>

#include <fmt/format.h>

namespace lumvex::windows {

int ErrnoOf(DWORD error) {
  switch (error) {
    // Inspect and PathExists answer "missing" for these codes instead of failing, so a code added
    // here changes their results.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_OPERATION_ABORTED:
      return EINTR;
    default:
      // A code not listed above is reported as a plain input/output error, and its own number is
      // lost.
      return EIO;
  }
}

Error ErrorOf(DWORD error, std::string_view operation, const std::filesystem::path& path) {
  // Shown with the separator of the system, whichever the path was built with.
  const std::string context = fmt::format("{} {}", operation, std::filesystem::path(path).make_preferred().string());
  // The same three codes that ErrnoOf maps to EBUSY, caught first to give a clearer message; keep
  // both lists in step.
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE) {
    return Error::WithCode(context + ": the file is open in another program (is the game running?)",
                           std::error_code(EBUSY, std::generic_category()));
  }
  return Error::FromErrno(context, ErrnoOf(error));
}

Error LastError(std::string_view operation, const std::filesystem::path& path) {
  const DWORD error = ::GetLastError();
  return ErrorOf(error, operation, path);
}

std::wstring Widen(std::string_view utf8) {
  // The system call rejects a length of 0, so empty text never reaches it.
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// Converts in two passes, first to learn the size and then to fill the string: L"é" is one UTF-16
// unit and becomes 2 bytes. The explicit length keeps a terminator out of the count.
std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), narrow.data(), size, nullptr,
                        nullptr);
  return narrow;
}

}  // namespace lumvex::windows
