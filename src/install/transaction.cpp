#include "install/transaction.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/files.h"
#include "base/quote.h"
#include "base/temp_names.h"
#include "install/foreign_files.h"
#include "project/paths.h"

namespace lumvex::install {
namespace {

using Kind = JournalStep::Kind;

constexpr unsigned kProjectFileMode = 0644;

// Files move in first, then others move out, then the manifest and the lock
// are replaced: the lock is the last file to change, so a run whose lock
// is in place has done everything.
int order(Kind kind) {
  switch (kind) {
    case Kind::Install:
    case Kind::Replace:
      return 0;
    case Kind::Remove:
      return 1;
    case Kind::Write:
      return 2;
  }
  return 3;
}

// A fresh name in the directory of `path` that nothing has.
Result<std::filesystem::path> freeBackupName(const std::filesystem::path& path) {
  for (;;) {
    std::filesystem::path name = DirectoryOf(path) / (std::string(TempPrefix(TempKind::Backup)) + RandomSuffix());
    LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(name));
    if (kind == EntryKind::Missing) return name;
  }
}

// A project file's content in `file`, written but not yet flushed.
Result<TempFile> fill(Result<TempFile> file, std::string_view bytes, unsigned mode = kProjectFileMode) {
  LUMVEX_TRY(file);
  LUMVEX_TRY(file->Chmod(mode));
  LUMVEX_TRY(file->Write(bytes));
  LUMVEX_TRY(file->Close());
  return std::move(*file);
}

// Fails unless the project file at `target` holds `original` (none: no
// file there), the bytes the run read at its start.
Result<void> requireContent(const std::filesystem::path& target, std::string_view shown,
                            const std::optional<std::string>& original) {
  LUMVEX_TRY_ASSIGN(const EntryKind kind, Inspect(target));
  bool same = kind == EntryKind::Missing && !original;
  if (kind == EntryKind::RegularFile && original) {
    LUMVEX_TRY_ASSIGN(const std::string present, ReadWholeFile(target));
    same = present == *original;
  }
  if (!same) return Fail(fmt::format("{} changed while lumvex ran; nothing was changed, run the command again", shown));
  return {};
}

}  // namespace

Transaction::~Transaction() {
  if (committed_) return;
  for (Step& step : steps_) {
    step.staged.Discard();
    step.originalCopy.Discard();
  }
  if (journaled_) (void)RemoveFile(kJournalPath);
  removeCreatedDirectories();
}

Result<void> Transaction::PrepareDirectory(const std::filesystem::path& dir) {
  const std::filesystem::path where = dir.empty() ? std::filesystem::path(".") : dir;
  LUMVEX_TRY(storage_.Watch(where));
  LUMVEX_TRY_ASSIGN(std::vector<std::filesystem::path> created, MakeDirectories(where));
  createdDirectories_.insert(createdDirectories_.end(), created.begin(), created.end());
  return {};
}

void Transaction::Install(downloader::StagedFile file, bool keepReplaced) {
  steps_.push_back({.kind = keepReplaced ? Kind::Replace : Kind::Install,
                    .target = file.Path,
                    .staged = file.TakeFile(),
                    .stagedSHA512 = std::move(file.SHA512)});
}

std::string Transaction::StagedSHA512(const std::filesystem::path& target) const {
  const auto step = std::ranges::find_if(steps_, [&](const Step& candidate) {
    return (candidate.kind == Kind::Install || candidate.kind == Kind::Replace) && candidate.target == target;
  });
  return step == steps_.end() ? std::string() : step->stagedSHA512;
}

void Transaction::Remove(const std::string& path) { steps_.push_back({.kind = Kind::Remove, .target = path}); }

Result<void> Transaction::Write(const std::filesystem::path& path, std::string_view text,
                                std::optional<std::string_view> original, std::string name) {
  LUMVEX_TRY_ASSIGN(std::filesystem::path target, FollowLinks(path));
  std::string shown = project::CleanPath(path.generic_string());
  if (original && *original == text) {
    unchangedFiles_.push_back({std::move(target), std::move(shown), std::string(*original)});
    return {};
  }
  LUMVEX_TRY(storage_.Watch(DirectoryOf(target)));
  unsigned mode = kProjectFileMode;
  if (original) {
    // A file gone meanwhile keeps the default; the check before the
    // replacement reports it.
    auto present = PermissionsOf(target);
    if (!present && !present.error().IsNotExist()) return Fail(std::move(present).error());
    if (present) mode = *present;
  }
  Step step{.kind = Kind::Write,
            .target = std::move(target),
            .original = original ? std::optional<std::string>(*original) : std::nullopt,
            .name = std::move(name),
            .shown = std::move(shown),
            .mode = mode};
  LUMVEX_TRY_ASSIGN(step.staged, fill(TempFile::Create(DirectoryOf(step.target), TempKind::Metadata), text, mode));
  steps_.push_back(std::move(step));
  return {};
}

Result<void> Transaction::chooseBackupNames() {
  for (Step& step : steps_) {
    // A project file's previous bytes are copied, not moved: the file stays
    // in place until the new one replaces it in one rename.
    bool somethingThere = step.kind == Kind::Write && step.original;
    if (step.kind != Kind::Write) {
      LUMVEX_TRY_ASSIGN(const EntryKind present, Inspect(step.target));
      somethingThere = present != EntryKind::Missing;
    }
    if (somethingThere) {
      LUMVEX_TRY_ASSIGN(step.backup, freeBackupName(step.target));
    }
  }
  return {};
}

Result<void> Transaction::writeJournal() {
  const std::filesystem::path journalPath(kJournalPath);
  LUMVEX_TRY(PrepareDirectory(DirectoryOf(journalPath)));
  Journal journal;
  for (const auto& dir : createdDirectories_) journal.createdDirectories.push_back(dir.string());
  for (const Step& step : steps_) {
    journal.steps.push_back({step.kind, step.target.string(), step.staged.Path().string(), step.backup.string()});
  }
  LUMVEX_TRY_ASSIGN(TempFile file,
                    fill(TempFile::Create(DirectoryOf(journalPath), TempKind::Metadata), EncodeJournal(journal)));
  LUMVEX_TRY(file.CommitOver(journalPath));
  journaled_ = true;
  return {};
}

// Written after the journal names them: a run killed before its journal
// leaves only temporary files, which any later run may delete, and no
// backup, which only a journal may.
Result<void> Transaction::writeOriginalCopies() {
  for (Step& step : steps_) {
    if (step.kind != Kind::Write || !step.original) continue;
    LUMVEX_TRY_ASSIGN(step.originalCopy, fill(TempFile::CreateAt(step.backup), *step.original, step.mode));
  }
  return {};
}

Result<void> Transaction::Commit() {
  std::stable_sort(steps_.begin(), steps_.end(),
                   [](const Step& a, const Step& b) { return order(a.kind) < order(b.kind); });
  LUMVEX_TRY(chooseBackupNames());
  LUMVEX_TRY(writeJournal());
  LUMVEX_TRY(writeOriginalCopies());

  // Nothing moves into place before all of it is on stable storage.
  std::vector<std::filesystem::path> prepared{std::filesystem::path(kJournalPath)};
  std::vector<std::filesystem::path> changed;
  for (const Step& step : steps_) {
    if (!step.staged.Path().empty()) prepared.push_back(step.staged.Path());
    if (!step.originalCopy.Path().empty()) prepared.push_back(step.originalCopy.Path());
    // A removal leaves its file under the backup name, in the same folder
    // (or nothing, when the file had gone already).
    if (step.kind != Kind::Remove) {
      changed.push_back(step.target);
    } else if (!step.backup.empty()) {
      changed.push_back(step.backup);
    }
  }
  LUMVEX_TRY(storage_.Wait(prepared));

  bool projectFilesChecked = false;
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    // As late as can be, just before the first project file is replaced.
    if (steps_[i].kind == Kind::Write && !projectFilesChecked) {
      projectFilesChecked = true;
      if (auto same = requireProjectFilesUnchanged(); !same) return Fail(rollBack(i, std::move(same).error()));
    }
    if (auto applied = apply(steps_[i]); !applied) return Fail(rollBack(i, std::move(applied).error()));
  }
  if (!projectFilesChecked) {
    if (auto same = requireProjectFilesUnchanged(); !same) {
      return Fail(steps_.empty() ? std::move(same).error() : rollBack(steps_.size() - 1, std::move(same).error()));
    }
  }
  // The moves reach the disk before the backups that could undo them go.
  if (auto stored = storage_.Wait(changed); !stored) {
    return Fail(rollBack(steps_.size() - 1, std::move(stored).error()));
  }
  committed_ = true;
  // A backup that cannot be deleted keeps the journal, so the next run
  // deletes it.
  if (deleteBackups()) (void)RemoveFile(kJournalPath);
  return {};
}

// Another program (an editor saving lumvex.toml) may have changed a
// project file since the run read it; replacing it would lose that edit.
Result<void> Transaction::requireProjectFilesUnchanged() const {
  for (const Step& step : steps_) {
    if (step.kind == Kind::Write) LUMVEX_TRY(requireContent(step.target, step.shown, step.original));
  }
  for (const UnchangedFile& file : unchangedFiles_) LUMVEX_TRY(requireContent(file.target, file.shown, file.original));
  return {};
}

Result<void> Transaction::apply(Step& step) {
  if (!step.backup.empty() && step.kind != Kind::Write) {
    LUMVEX_TRY(Rename(step.target, step.backup));
    step.movedAside = true;
  }
  if (step.kind == Kind::Remove) return {};
  if (auto moved = step.staged.CommitOver(step.target); !moved) {
    if (step.kind == Kind::Write) return Fail(std::move(moved).error());
    return Fail(Error::Wrap(fmt::format("install {}", step.target.string()), std::move(moved).error()));
  }
  step.movedIn = true;
  return {};
}

Error Transaction::rollBack(std::size_t failed, Error error) {
  std::optional<Error> restoreError;
  bool lostTrack = false;
  for (std::size_t i = failed + 1; i-- > 0;) {
    auto undone = undo(steps_[i]);
    if (undone) continue;
    lostTrack = true;
    if (i != failed && steps_[i].kind == Kind::Write && steps_[failed].kind == Kind::Write && !restoreError) {
      restoreError = Error::WithCause(fmt::format("save {}: {}; restore {}: {}", steps_[failed].name, error.Message(),
                                                  steps_[i].name, undone.error().Message()),
                                      undone.error());
    }
  }
  // A backup that could not be put back must outlive the journal: the next
  // run would otherwise take the run for finished and delete it.
  lostTrack_ = lostTrack_ || lostTrack;
  if (lostTrack && journaled_) {
    (void)RemoveFile(kJournalPath);
    journaled_ = false;
  }
  return restoreError ? std::move(*restoreError) : std::move(error);
}

Result<void> Transaction::undo(Step& step) {
  Result<void> restored;
  std::filesystem::path kept = step.backup;
  if (step.kind == Kind::Write) {
    if (!step.movedIn) return {};
    restored = step.originalCopy.Path().empty() ? RemoveFile(step.target) : step.originalCopy.CommitOver(step.target);
  } else if (step.movedIn && !step.movedAside) {
    (void)RemoveFile(step.target);
  } else if (step.movedAside) {
    restored = Rename(step.backup, step.target);
  }
  step.movedIn = step.movedAside = false;
  if (!restored && !kept.empty()) {
    // The backup now holds the only copy: it outlives the transaction.
    if (step.kind == Kind::Write) step.originalCopy.Release();
    notices_ << RestoreFailedNotice(step.target.string(), restored.error(), kept.string());
  }
  return restored;
}

// In step order, so the copies of the project files go last, and none after
// the first that fails: while a removed file's backup waits, the previous
// lock and record that give it to lumvex wait too, for the next run's check
// of the journal.
bool Transaction::deleteBackups() {
  bool deleted = true;
  for (Step& step : steps_) {
    const std::filesystem::path backup =
        step.kind == Kind::Write ? step.originalCopy.Release() : (step.movedAside ? step.backup : "");
    if (!deleted || backup.empty()) continue;
    if (step.kind == Kind::Replace) {
      const auto kept = KeepReplaced(backup.string(), step.target.string());
      if (kept)
        notices_ << fmt::format("Kept the previous {} as {}.\n", PrintablePath(step.target.string()),
                                PrintablePath(*kept));
      deleted = kept.has_value();
    } else {
      deleted = RemoveFile(backup).has_value();
    }
  }
  return deleted;
}

void Transaction::removeCreatedDirectories() {
  for (auto dir = createdDirectories_.rbegin(); dir != createdDirectories_.rend(); ++dir) (void)RemoveDirectory(*dir);
}

}  // namespace lumvex::install
