#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace lumvex::install {

// The record a run writes, and flushes, before it moves the first file:
// enough for the next run to finish the change when this one is killed
// halfway. It is removed once the run has ended either way. It belongs to
// this machine, so it lies in the install record's folder, which its ignore
// file keeps out of repositories; earlier versions wrote it beside the
// project files, where recovery still looks for it once.
inline constexpr std::string_view kJournalPath = "./.lumvex/journal";
inline constexpr std::string_view kOldJournalPath = "./.lumvex-journal";

// One file the run changes, in the order the run changes them.
struct JournalStep {
  enum class Kind {
    // A downloaded file goes to `target`; a file there first moves to `backup`.
    Install,
    // As Install, over a file lumvex did not install: once the run is done
    // `backup` is kept under the target's KeptName, not deleted.
    Replace,
    // A project file is replaced with `staged`; `backup` holds its previous bytes.
    Write,
    // The file at `target` moves to `backup`, deleted once the run is done.
    Remove,
  };
  Kind kind = Kind::Install;
  std::string target;
  std::string staged;  // the new content; empty for a removal
  std::string backup;  // empty when nothing was at `target`
  friend bool operator==(const JournalStep&, const JournalStep&) = default;
};

struct Journal {
  // Directories the run created, parents first.
  std::vector<std::string> createdDirectories;
  std::vector<JournalStep> steps;
  friend bool operator==(const Journal&, const Journal&) = default;
};

// The line that says a backup could not be put back over `target`, so
// that the user knows where the content is.
std::string RestoreFailedNotice(const std::string& target, const Error& error, const std::string& backup);

// One line a directory or step, paths written as quoted texts.
std::string EncodeJournal(const Journal& journal);
Result<Journal> DecodeJournal(std::string_view text);

}  // namespace lumvex::install
