#include "install/digests_ahead.h"

#include <algorithm>
#include <filesystem>

#include "downloader/sha512.h"
#include "project/paths.h"

namespace lumvex::install {

digestsAhead::digestsAhead(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::string clean = project::CleanPath(path);
    if (entries_.try_emplace(clean).second) order_.push_back(std::move(clean));
  }
  if (!order_.empty()) worker_ = std::jthread([this](std::stop_token stop) { hashAhead(std::move(stop)); });
}

digestsAhead::~digestsAhead() {
  if (worker_.joinable()) {
    worker_.request_stop();
    worker_.join();
  }
}

void digestsAhead::hashAhead(std::stop_token stop) {
  for (const std::string& path : order_) {
    if (stop.stop_requested()) return;
    std::unique_lock lock(mutex_);
    const auto found = entries_.find(path);
    if (found->second.started) continue;
    found->second.started = true;
    lock.unlock();
    hash(found);
  }
}

void digestsAhead::hash(std::map<std::string, entry>::iterator found) {
  Result<std::string> digest = downloader::SHA512(found->first);
  {
    std::lock_guard lock(mutex_);
    found->second.digest = std::move(digest);
  }
  hashed_.notify_all();
}

Result<bool> digestsAhead::Matches(const std::string& path, std::string_view expected) {
  std::unique_lock lock(mutex_);
  const auto found = entries_.find(project::CleanPath(path));
  if (found == entries_.end()) {
    lock.unlock();
    return downloader::MatchesSHA512(path, expected);
  }
  if (!found->second.started) {
    found->second.started = true;
    lock.unlock();
    hash(found);
    lock.lock();
  }
  hashed_.wait(lock, [&] { return found->second.digest.has_value(); });
  const Result<std::string>& digest = *found->second.digest;
  if (!digest) return Fail(digest.error());
  return !expected.empty() && downloader::SameDigest(*digest, expected);
}

bool inInstallDirectory(const project::Manifest& manifest, const std::string& path) {
  const std::string directory = project::CleanPath(std::filesystem::path(path).parent_path().generic_string());
  return std::ranges::any_of(manifest.GetPath().Directories(),
                             [&](const std::string& installDirectory) {
                               return project::CleanPath(installDirectory) == directory;
                             });
}

std::vector<std::string> installedFiles(const project::Manifest& manifest, const project::Lock& lock,
                                        const project::InstallRecord& record) {
  std::vector<std::string> paths;
  const auto add = [&](const std::string& path) {
    std::string clean = project::CleanPath(path);
    if (inInstallDirectory(manifest, clean)) paths.push_back(std::move(clean));
  };
  for (const project::Package& package : lock.Packages) {
    if (package.Source == "modrinth") add(package.Path);
  }
  for (const project::InstalledFile& file : record.Files) add(file.Path);
  return paths;
}

}  // namespace lumvex::install
