/*
 * Hashes a fixed list of files on a worker thread while callers ask for the same digests. The
 * constructor fills the map and the order before it starts the worker; after that, a mutex guards
 * the entries and is released only while a file is read. The started flag gives each file to one
 * thread, and hashed_ wakes callers waiting for another thread's result. Two helpers choose the
 * paths worth hashing.
 */
#include "install/digests_ahead.h"

#include <algorithm>
#include <filesystem>

#include "base/ascii.h"
#include "downloader/sha512.h"
#include "project/paths.h"

namespace lumvex::install {

digestsAhead::digestsAhead(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // A repeated path is not new and gets no second place in the order. The map's iterators stay
    // valid through later insertions, so order_ can hold them.
    const auto [added, isNew] = entries_.try_emplace(path);
    if (isNew) order_.push_back(added);
  }
  if (!order_.empty()) worker_ = std::jthread([this](std::stop_token stop) { hashAhead(std::move(stop)); });
}

digestsAhead::entries::iterator digestsAhead::takeNext(const std::unique_lock<std::mutex>&) {
  while (next_ < order_.size() && order_[next_]->second.started) ++next_;
  if (next_ == order_.size()) return entries_.end();
  order_[next_]->second.started = true;
  return order_[next_];
}

void digestsAhead::hash(entries::iterator taken, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  // The entry is already marked started, so no other thread hashes it while the mutex is free. A
  // failure is stored like a digest, so waiting callers wake for it too.
  Result<std::string> digest = downloader::SHA512(taken->first);
  lock.lock();
  taken->second.digest = std::move(digest);
  hashed_.notify_all();
}

void digestsAhead::hashAhead(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    const auto taken = takeNext(lock);
    if (taken == entries_.end()) return;
    hash(taken, lock);
  }
}

Result<bool> digestsAhead::Matches(const std::string& path, std::string_view expected) {
  std::unique_lock lock(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end()) {
    lock.unlock();
    return downloader::MatchesSHA512(path, expected);
  }
  if (!found->second.started) {
    found->second.started = true;
    hash(found, lock);
  }
  // If the worker is hashing A while B is unstarted, the caller hashes B and then looks at A
  // again.
  while (!found->second.digest) {
    const auto other = takeNext(lock);
    if (other == entries_.end()) {
      hashed_.wait(lock, [&] { return found->second.digest.has_value(); });
    } else {
      hash(other, lock);
    }
  }
  const Result<std::string>& digest = *found->second.digest;
  if (!digest) return Fail(digest.error());
  return !expected.empty() && SameDigest(*digest, expected);
}

bool inInstallDirectory(const project::Manifest& manifest, const std::string& path) {
  return std::ranges::any_of(manifest.GetPath().Directories(), [&](const std::string& installDirectory) {
    const std::string directory = project::CleanPath(installDirectory);
    // The slash keeps "mods" from matching "mods-old/a.jar".
    return directory == "." || path.starts_with(directory + "/");
  });
}

std::vector<std::string> installedFiles(const project::Manifest& manifest, const project::Lock& lock,
                                        const project::InstallRecord& record) {
  std::vector<std::string> paths;
  const auto add = [&](const std::string& path) {
    if (inInstallDirectory(manifest, path)) paths.push_back(path);
  };
  for (const project::Package& package : lock.Packages) {
    if (package.Source == project::Source::Modrinth) add(package.Path);
  }
  for (const project::InstalledFile& file : record.Files) add(file.Path);
  return paths;
}

}  // namespace lumvex::install
