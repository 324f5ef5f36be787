/*
 * Turns a decoded journal into one whose paths are cleaned and kept to the names a run writes, or
 * refuses it whole at the first entry that breaks a rule. CheckJournal rebuilds the directories
 * and then the steps, and compares removals with recorded digests last. KnownDigests and
 * RecordedFor do that comparison and can also be called on their own for a journal that has
 * passed. The code reads the disk but moves, writes and deletes nothing.
 */
#include "install/journal_check.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "base/files.h"
#include "base/quote.h"
#include "base/temp_names.h"
#include "downloader/sha512.h"
#include "install/transaction.h"
#include "project/install_record.h"
#include "project/lock.h"
#include "project/path_rule.h"

namespace lumvex::install {
namespace {

using Kind = JournalStep::Kind;

constexpr std::string_view kLockFile = "lumvex.lock";
constexpr std::string_view kRecordFile = ".lumvex/installed.toml";
// Compared with cleaned paths by exact match, so an entry has to be spelled the way CleanPath
// returns it.
constexpr std::array<std::string_view, 4> kProjectFiles = {"lumvex.toml", kLockFile, kRecordFile, ".lumvex/.gitignore"};

// A name without a slash has the empty parent, so two files at the project's top count as lying
// beside each other.
std::string parentOf(const std::string& cleaned) {
  const std::size_t slash = cleaned.rfind('/');
  return slash == std::string::npos ? "" : cleaned.substr(0, slash);
}

Error refusal(std::string_view origin, std::string_view what, std::string_view path, std::string_view why) {
  return Error(fmt::format("{} {} in {}: {}", what, quote(path), origin, why));
}

// `path` as a cleaned name starting with `prefix` in the directory of
// `target`, or a refusal.
Result<std::string> besideTarget(std::string_view path, const std::string& target, std::string_view prefix,
                                 std::string_view what, std::string_view origin) {
  const std::string slashed = project::WithForwardSlashes(path);
  const std::string cleaned = project::CleanPath(slashed);
  // When there is no slash, rfind gives npos and adding 1 wraps to 0, so the whole path is taken
  // as the name.
  const std::string name = cleaned.substr(cleaned.rfind('/') + 1);
  // Looked for before cleaning, which could fold `a/../b` into `b` and hide the climb. The added
  // slashes let one search find `..` at the start, middle or end, while a name such as `a..b` does
  // not match.
  const bool climbs = ("/" + slashed + "/").find("/../") != std::string::npos;
  if (climbs || slashed.starts_with('/') || parentOf(cleaned) != parentOf(target) || !name.starts_with(prefix)) {
    return Fail(refusal(origin, what, path, fmt::format("it is no {}* file beside {}", prefix, quote(target))));
  }
  // Only a directory is refused here. A missing file passes, since a run killed halfway may have
  // moved it already.
  LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(cleaned));
  if (kind == EntryKind::Directory) return Fail(refusal(origin, what, path, "it is a directory"));
  return cleaned;
}

Result<std::string> checkTarget(const JournalStep& step, std::string_view origin) {
  if (step.kind == Kind::Write) {
    const std::string cleaned = project::CleanPath(project::WithForwardSlashes(step.target));
    // A project file must be one of the fixed names, so this branch returns without asking
    // CheckTargetPath.
    if (std::ranges::find(kProjectFiles, cleaned) == kProjectFiles.end()) {
      return Fail(refusal(origin, "project file", step.target, "it is none of lumvex's files"));
    }
    return cleaned;
  }
  return project::CheckTargetPath(step.target, origin);
}

Result<JournalStep> checkStep(const JournalStep& step, std::string_view origin) {
  JournalStep checked{.kind = step.kind};
  // The target comes first because the staged and backup paths are compared with its cleaned form.
  LUMVEX_TRY_ASSIGN(checked.target, checkTarget(step, origin));
  if (step.kind == Kind::Remove) {
    if (!step.staged.empty()) return Fail(refusal(origin, "removal of", step.target, "it names new content"));
  } else {
    const std::string_view prefix = TempPrefix(step.kind == Kind::Write ? TempKind::Metadata : TempKind::Download);
    LUMVEX_TRY_ASSIGN(checked.staged, besideTarget(step.staged, checked.target, prefix, "staged file", origin));
  }
  // An empty backup stays empty, as it means that nothing was at the target.
  if (!step.backup.empty()) {
    LUMVEX_TRY_ASSIGN(checked.backup,
                      besideTarget(step.backup, checked.target, TempPrefix(TempKind::Backup), "backup", origin));
  }
  return checked;
}

bool exists(const std::string& path) {
  const auto kind = Inspect(path);
  return kind && *kind != EntryKind::Missing;
}

// The digests the lock and the install record give each path: as the files
// are now, as the run's backups of them hold them and as its new versions
// of them do.
}  // namespace

// Collects a set per path, so a path whose digest differs between the lock, the record and their
// copies keeps each value. Step targets are compared with the two file names as they stand, which
// is why the journal must be in its cleaned form.
RecordedDigests KnownDigests(const Journal& journal) {
  std::vector<std::pair<std::string, std::string_view>> sources{{std::string(kLockFile), kLockFile},
                                                                {std::string(kRecordFile), kRecordFile}};
  for (const JournalStep& step : journal.steps) {
    if (step.kind != Kind::Write || (step.target != kLockFile && step.target != kRecordFile)) continue;
    const std::string_view kind = step.target == kLockFile ? kLockFile : kRecordFile;
    // A copy is decoded in the format of the file it stands for, as its temporary name does not
    // tell which of the two it is.
    for (const std::string& copy : {step.backup, step.staged}) {
      if (!copy.empty()) sources.emplace_back(copy, kind);
    }
  }
  RecordedDigests digests;
  for (const auto& [path, kind] : sources) {
    auto text = ReadWholeFile(path);
    // A source that cannot be read or decoded adds no digests and is no error; RecordedFor then
    // has fewer values to match, not more.
    if (!text) continue;
    if (kind == kLockFile) {
      auto lock = project::DecodeLock(std::move(*text), path);
      if (!lock) continue;
      for (const project::Package& package : lock->Packages) {
        digests[project::CleanPath(project::WithForwardSlashes(package.Path))].insert(package.SHA512);
      }
    } else {
      auto record = project::DecodeInstallRecord(std::move(*text), path);
      if (!record) continue;
      for (const project::InstalledFile& file : record->Files) {
        digests[project::CleanPath(project::WithForwardSlashes(file.Path))].insert(file.SHA512);
      }
    }
  }
  return digests;
}

namespace {

Result<void> checkRemovals(const Journal& journal, std::string_view origin) {
  const RecordedDigests digests = KnownDigests(journal);
  for (const JournalStep& step : journal.steps) {
    if (step.kind != Kind::Remove) continue;
    // Once the step has run, the content lies in the backup; before that it is still at the
    // target. If neither is there, no content is left to compare and the step passes.
    const std::string& file = !step.backup.empty() && exists(step.backup) ? step.backup : step.target;
    if (!exists(file)) continue;
    LUMVEX_TRY_ASSIGN(const bool matches, RecordedFor(digests, step.target, file));
    if (!matches) {
      return Fail(refusal(origin, "removal of", step.target, "neither lumvex.lock nor the install record holds it"));
    }
  }
  return {};
}

}  // namespace

Result<bool> RecordedFor(const RecordedDigests& digests, const std::string& target, const std::string& file) {
  const auto known = digests.find(target);
  if (known == digests.end()) return false;
  for (const std::string& digest : known->second) {
    // An entry recorded without a digest says nothing about the content, so it cannot count as a
    // match.
    if (digest.empty()) continue;
    LUMVEX_TRY_ASSIGN(const bool matches, downloader::MatchesSHA512(file, digest));
    if (matches) return true;
  }
  return false;
}

Result<Journal> CheckJournal(Journal journal, std::string_view origin) {
  Journal checked;
  for (const std::string& dir : journal.createdDirectories) {
    const std::string cleaned = project::CleanPath(project::WithForwardSlashes(dir));
    // The record's own directory is accepted by name, ahead of the general path rule that the
    // other directories must meet.
    if (cleaned == project::CleanPath(project::kRecordDirectory)) {
      checked.createdDirectories.push_back(cleaned);
      continue;
    }
    LUMVEX_TRY_ASSIGN(std::string inside, project::CheckProjectPath(dir, origin));
    checked.createdDirectories.push_back(std::move(inside));
  }
  for (const JournalStep& step : journal.steps) {
    LUMVEX_TRY_ASSIGN(JournalStep one, checkStep(step, origin));
    checked.steps.push_back(std::move(one));
  }
  // Works on `checked`, not `journal`: the digests are keyed by cleaned paths, and the backup and
  // staged names must have been held to their place before KnownDigests opens them.
  LUMVEX_TRY(checkRemovals(checked, origin));
  return checked;
}

}  // namespace lumvex::install
