#include "base/cache_storage.h"

#include <windows.h>

#include <cstdlib>

#include "base/files.h"
#include "base/windows/system_error.h"

namespace lumvex {
namespace {

// 100-nanosecond steps between 1601 and 1970.
constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000LL;
constexpr std::int64_t kFileTimeStepsPerSecond = 10000000LL;

const wchar_t* variable(const wchar_t* name) {
  const wchar_t* value = ::_wgetenv(name);
  return value != nullptr && *value != L'\0' ? value : nullptr;
}

}  // namespace

Result<std::filesystem::path> UserCacheDirectory() {
  if (const wchar_t* dir = variable(L"LUMVEX_CACHE_DIR")) {
    // A relative folder is taken from the working directory of now.
    std::error_code error;
    std::filesystem::path made = std::filesystem::absolute(std::filesystem::path(dir), error);
    if (error) return Fail(Error::System("find " + std::filesystem::path(dir).string(), error));
    return made;
  }
  if (const wchar_t* local = variable(L"LOCALAPPDATA")) return std::filesystem::path(local) / L"lumvex" / L"cache";
  return Fail("cannot tell where the download cache goes: LOCALAPPDATA is not set (set LUMVEX_CACHE_DIR)");
}

Result<void> MakePrivateDirectory(const std::filesystem::path& dir) {
  LUMVEX_TRY(MakeDirectories(dir));
  return {};
}

// NTFS has no reflinks; ReFS's block cloning is left out.
bool CloneContent(const FileDescriptor& /*from*/, const FileDescriptor& /*to*/) { return false; }

Result<void> HardLink(const std::filesystem::path& existing, const std::filesystem::path& link) {
  if (!::CreateHardLinkW(link.c_str(), existing.c_str(), nullptr)) return Fail(windows::LastError("link", link));
  return {};
}

Result<FileInfo> InfoOf(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return Fail(windows::LastError("stat", path));
  }
  const std::int64_t size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  const std::int64_t written =
      (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return FileInfo{.size = size, .modified = (written - kUnixEpochInFileTime) / kFileTimeStepsPerSecond};
}

Result<void> MarkUsed(const std::filesystem::path& path) {
  const FileDescriptor file(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return Fail(windows::LastError("touch", path));
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  if (!::SetFileTime(file.Get(), nullptr, nullptr, &now)) return Fail(windows::LastError("touch", path));
  return {};
}

}  // namespace lumvex
