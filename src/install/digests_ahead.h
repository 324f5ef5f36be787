#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "project/install_record.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// The SHA-512 digests of the files a run will check, worked out on a thread
// of their own from the moment the run starts, so that the files lumvex
// installed before are hashed while the resolver waits for the service. A
// check of a file not hashed yet hashes it on the caller's thread; one of a
// file the other thread is hashing hashes the next file not started while it
// waits, so once the resolver is done both threads hash. Each file is read
// once, when the run plans; a check answers as downloader::MatchesSHA512
// would at that moment.
class digestsAhead {
 public:
  // Starts hashing `paths` in their order (each once). Paths are project
  // paths in their one form (project::NormalPath), as the lock, the install
  // record and the plans hold them.
  explicit digestsAhead(const std::vector<std::string>& paths);
  digestsAhead(const digestsAhead&) = delete;
  digestsAhead& operator=(const digestsAhead&) = delete;

  // Whether the file at `path` has the digest `expected` (letter case
  // ignored; an empty `expected` never matches). Errors are those of
  // downloader::SHA512, so a missing file answers IsNotExist().
  Result<bool> Matches(const std::string& path, std::string_view expected);

 private:
  struct entry {
    bool started = false;
    std::optional<Result<std::string>> digest;
  };

  using entries = std::map<std::string, entry>;

  void hashAhead(std::stop_token stop);
  // The next file nobody hashes yet, marked started, or the end; `lock`
  // holds mutex_.
  entries::iterator takeNext(const std::unique_lock<std::mutex>& lock);
  // Hashes the file of `taken` with mutex_ held by `lock`, which it lets go
  // meanwhile.
  void hash(entries::iterator taken, std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable hashed_;
  std::vector<entries::iterator> order_;
  std::size_t next_ = 0;  // every file of order_ before it is started; guarded by mutex_
  entries entries_;       // by path; the entries guarded by mutex_
  // Last, so it goes first: it stops after the file being hashed, before
  // anything it uses goes.
  std::jthread worker_;
};

// The files a plan of this project may check against their digests: those
// of the lock's "modrinth" packages and of the machine's install record, in
// the manifest's install directories.
std::vector<std::string> installedFiles(const project::Manifest& manifest, const project::Lock& lock,
                                        const project::InstallRecord& record);

// Whether `path` (in its one form) lies in one of the manifest's install
// directories, or a folder below one (where the path rule lets the lock put
// a file): the only files a run removes.
bool inInstallDirectory(const project::Manifest& manifest, const std::string& path);

}  // namespace lumvex::install
