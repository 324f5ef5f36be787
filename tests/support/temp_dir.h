#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumvex::testing {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Makes `dir` the working directory until the guard goes away.
class CurrentDirGuard {
 public:
  explicit CurrentDirGuard(const std::filesystem::path& dir);
  ~CurrentDirGuard();
  CurrentDirGuard(const CurrentDirGuard&) = delete;
  CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

 private:
  std::filesystem::path previous_;
};

// A temporary directory that is also the working directory: the usual
// fixture for code that works on "./lumvex.toml" and friends.
class ProjectDir {
 public:
  ProjectDir() : guard_(dir_.Path()) {}
  const std::filesystem::path& Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
  CurrentDirGuard guard_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);
// Names of the entries of a directory tree, relative to it, sorted.
std::vector<std::string> ListTree(const std::filesystem::path& dir);

}  // namespace lumvex::testing
