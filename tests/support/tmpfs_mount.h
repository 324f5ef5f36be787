#pragma once

#include <cstddef>
#include <filesystem>

namespace lumvex::testing {

// A small tmpfs mounted on an existing directory for the life of the
// object, for tests of a full or read-only file system. Mounting needs
// CAP_SYS_ADMIN; without it Mounted() is false and the test should skip.
class TmpfsMount {
 public:
  TmpfsMount(const std::filesystem::path& at, std::size_t sizeBytes);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool Mounted() const { return mounted_; }
  // Makes the file system read-only; returns whether that worked.
  bool RemountReadOnly();
  // Fills the file system until only `freeBytes` remain writable.
  void FillLeaving(std::size_t freeBytes);

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace lumvex::testing
