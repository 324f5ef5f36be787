#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace lumvex::windows {

// The errno value that stands for a Windows error, so that callers ask an
// error the same questions on every platform (IsNotExist(), EEXIST) and see
// the same messages.
int ErrnoOf(DWORD error);

// The error of the failed call just made, for `operation` on `path`: the
// system's error is taken before the message is built. A file that another
// program holds open (a running game holds its jars) is said so.
Error LastError(std::string_view operation, const std::filesystem::path& path);
Error ErrorOf(DWORD error, std::string_view operation, const std::filesystem::path& path);

// UTF-16 and UTF-8, as the system's wide calls and our texts speak.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace lumvex::windows
