#include "base/stable_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "base/files.h"
#include "base/posix/system_error.h"

namespace lumvex {
namespace {

// Whether syncfs(2) reports writeback errors: Linux 5.8 and later.
bool syncfsReportsErrors() {
  static const bool reports = [] {
    struct utsname name {};
    int major = 0;
    int minor = 0;
    if (::uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return false;
    return major > 5 || (major == 5 && minor >= 8);
  }();
  return reports;
}

Result<void> flushOne(const std::filesystem::path& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.IsOpen() || ::fsync(file.Get()) != 0) {
    return Fail(posix::LastError("sync", path));
  }
  return {};
}

// Hints waiting beyond this mean the device is slower than the files
// arrive; later ones are dropped, and the wait writes their bytes.
constexpr std::size_t kMaxPendingHints = 16;

// The writeback requests of the process, made one after another on a thread
// of its own, which starts with the first of them.
class WritebackThread {
 public:
  static WritebackThread& Get() {
    static WritebackThread thread;
    return thread;
  }

  ~WritebackThread() {
    {
      const std::lock_guard lock(mu_);
      stopping_ = true;
      pending_.clear();
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
  }

  void Add(FileDescriptor file, std::int64_t offset, std::int64_t length) {
    {
      const std::lock_guard lock(mu_);
      if (pending_.size() >= kMaxPendingHints) return;
      pending_.push_back({std::move(file), offset, length});
      if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

  // Drops the hints not yet made and waits for the one being made, if any:
  // after it, no hint holds a file open.
  void Settle() {
    std::deque<Hint> dropped;  // their descriptors close after the lock is released
    std::unique_lock lock(mu_);
    dropped.swap(pending_);
    idle_.wait(lock, [this] { return !busy_; });
  }

 private:
  // The hint holds an open file of its own: the file's owner may close its
  // descriptor before the hint is made, and waiting for writeback through an
  // open file takes its errors for seen there, while the owner must still
  // hear of them when it flushes.
  struct Hint {
    FileDescriptor file;
    std::int64_t offset;
    std::int64_t length;
  };

  void run() {
    std::unique_lock lock(mu_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (stopping_) return;
      Hint hint = std::move(pending_.front());
      pending_.pop_front();
      busy_ = true;
      lock.unlock();
      // Only a hint: errors show when the file is flushed. Where that is
      // one syncfs, each hint is waited for before the next, so that little
      // of ours is ever queued at a device that takes requests slowly (a
      // throttled one): the flush would wait for that queue, while the
      // kernel's own writeback does what is left.
      ::sync_file_range(
          hint.file.Get(), static_cast<off_t>(hint.offset), static_cast<off_t>(hint.length),
          syncfsReportsErrors() ? SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER : SYNC_FILE_RANGE_WRITE);
      hint.file = FileDescriptor();
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Hint> pending_;  // guarded by mu_
  bool busy_ = false;         // a hint is being made; guarded by mu_
  bool stopping_ = false;     // guarded by mu_
  std::thread worker_;
};

}  // namespace

// Beside the wait that drops the hints it queues.
void StartWriteback(const FileDescriptor& file, std::int64_t offset, std::int64_t length) {
  const std::string path = "/proc/self/fd/" + std::to_string(file.Get());
  FileDescriptor own(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (own.IsOpen()) WritebackThread::Get().Add(std::move(own), offset, length);
}

Result<void> StableStorage::Watch(const std::filesystem::path& path) {
  std::filesystem::path existing = path.empty() ? std::filesystem::path(".") : path;
  struct stat status {};
  while (::stat(existing.c_str(), &status) != 0) {
    if (errno != ENOENT || existing == ".") {
      return Fail(posix::LastError("stat", existing));
    }
    existing = DirectoryOf(existing);
  }
  for (const auto& [device, descriptor] : fileSystems_) {
    if (device == status.st_dev) return {};
  }
  FileDescriptor file(::open(existing.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.IsOpen()) {
    return Fail(posix::LastError("open", existing));
  }
  fileSystems_.emplace_back(status.st_dev, std::move(file));
  return {};
}

Result<void> StableStorage::Wait(const std::vector<std::filesystem::path>& files) const {
  WritebackThread::Get().Settle();
  if (syncfsReportsErrors()) {
    for (const auto& [device, descriptor] : fileSystems_) {
      if (::syncfs(descriptor.Get()) != 0) {
        return Fail(posix::LastError("sync file system"));
      }
    }
    return {};
  }
  for (const std::filesystem::path& file : files) {
    LUMVEX_TRY(flushOne(file));
    LUMVEX_TRY(flushOne(DirectoryOf(file)));
  }
  return {};
}

}  // namespace lumvex
