#include "install/recovery.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "base/files.h"
#include "base/quote.h"
#include "base/temp_names.h"
#include "install/foreign_files.h"
#include "install/journal.h"
#include "install/journal_check.h"
#include "project/install_record.h"
#include "project/manifest.h"
#include "project/path_rule.h"

namespace lumvex::install {
namespace {

using Kind = JournalStep::Kind;

bool exists(const std::string& path) {
  const auto kind = Inspect(path);
  return !path.empty() && (!kind || *kind != EntryKind::Missing);
}

// A step whose new content is still waiting has not been carried out.
bool carriedOut(const JournalStep& step) { return step.kind == Kind::Remove || !exists(step.staged); }

// Deletes the backups, in step order as the run would have; the file a run
// replaced that lumvex did not install is kept, not deleted.
void forward(const Journal& journal, std::ostream& notices) {
  for (const JournalStep& step : journal.steps) {
    if (step.backup.empty() || !exists(step.backup)) continue;
    if (step.kind != Kind::Replace) {
      (void)RemoveFile(step.backup);
    } else if (auto kept = KeepReplaced(step.backup, step.target)) {
      notices << fmt::format("Kept the previous {} as {}.\n", PrintablePath(step.target), PrintablePath(*kept));
    }
  }
}

// Undoes a file the run moved to a place where nothing was. A download is
// deleted only when the lock or the record gives the run its bytes; any
// other file there (a journal may say anything) is kept aside instead.
void removeMovedIn(const RecordedDigests& digests, const JournalStep& step, std::ostream& notices) {
  if (step.kind == Kind::Write) {
    (void)RemoveFile(step.target);
    return;
  }
  if (!exists(step.target)) return;
  if (const auto recorded = RecordedFor(digests, step.target, step.target); recorded && *recorded) {
    (void)RemoveFile(step.target);
  } else if (auto kept = KeepReplaced(step.target, step.target)) {
    notices << fmt::format("Kept {} as {}.\n", PrintablePath(step.target), PrintablePath(*kept));
  }
}

// Puts every file back as it was before the run, last change first. A
// backup that is gone was put back already; for a target that had none,
// whatever moved in goes.
void backward(const Journal& journal, std::ostream& notices) {
  // Read before any step is undone: undoing removes the new lock and record.
  const RecordedDigests digests = KnownDigests(journal);
  for (auto step = journal.steps.rbegin(); step != journal.steps.rend(); ++step) {
    const bool movedIn = carriedOut(*step);
    if (!step->staged.empty()) (void)RemoveFile(step->staged);
    if (step->backup.empty()) {
      if (movedIn && step->kind != Kind::Remove) removeMovedIn(digests, *step, notices);
      continue;
    }
    if (!exists(step->backup)) continue;
    // A project file not yet replaced still has the bytes its copy holds.
    if (step->kind == Kind::Write && !movedIn) {
      (void)RemoveFile(step->backup);
      continue;
    }
    if (auto restored = Rename(step->backup, step->target); !restored) {
      notices << RestoreFailedNotice(step->target, restored.error(), step->backup);
    }
  }
  for (auto dir = journal.createdDirectories.rbegin(); dir != journal.createdDirectories.rend(); ++dir) {
    (void)RemoveDirectory(*dir);
  }
}

}  // namespace

std::set<std::string> TemporaryFileDirectories(const project::Paths& paths) {
  std::set<std::string> dirs{".", std::string(project::kRecordDirectory)};
  // Only the directories this project may write: a manifest that names
  // another place gives lumvex nothing to clean there.
  for (const std::string& dir : paths.Directories()) {
    if (auto inside = project::CheckInstallDirectory(dir)) dirs.insert(*inside);
  }
  return dirs;
}

std::vector<std::string> FindLeftoverFiles(const project::Paths& paths) {
  std::vector<std::string> leftovers;
  for (const std::string& dir : TemporaryFileDirectories(paths)) {
    auto names = ListDirectory(dir);
    if (!names) continue;
    for (const std::string& name : *names) {
      if (IsLeftover(name)) {
        leftovers.push_back(project::CleanPath((std::filesystem::path(dir) / name).generic_string()));
      }
    }
  }
  return leftovers;
}

Result<std::optional<FoundJournal>> FindJournal() {
  for (const std::string_view path : {kJournalPath, kOldJournalPath}) {
    auto text = ReadWholeFile(path);
    if (!text && text.error().IsNotExist()) continue;
    if (!text) return Fail(std::move(text).error());
    const std::string origin = project::CleanPath(path);
    FoundJournal found{.path = std::string(path)};
    // A journal is flushed before anything it names moves, so an empty one
    // is a run cut off by a power loss before that flush: nothing moved.
    if (text->empty()) return found;
    auto journal = DecodeJournal(*text);
    if (!journal) return Fail(Error::Wrap(fmt::format("read {}", origin), std::move(journal).error()));
    auto checked = CheckJournal(std::move(*journal), origin);
    if (!checked) {
      return Fail(Error::Wrap(fmt::format("the journal {} is not acted on", origin), std::move(checked).error()));
    }
    found.journal = std::move(*checked);
    return found;
  }
  return std::nullopt;
}

Result<void> RecoverInterruptedRun(std::ostream& notices) {
  LUMVEX_TRY_ASSIGN(const std::optional<FoundJournal> found, FindJournal());
  if (found && found->journal) {
    const Journal& journal = *found->journal;
    const bool complete = std::all_of(journal.steps.begin(), journal.steps.end(), carriedOut);
    if (complete) {
      forward(journal, notices);
      notices << "Completed an interrupted lumvex run.\n";
    } else {
      backward(journal, notices);
      notices << "Rolled back an interrupted lumvex run; the project is as it was before it.\n";
    }
  }
  if (found) LUMVEX_TRY(RemoveFile(found->path));
  // Read once the run is finished or undone. Without a readable manifest (an
  // import killed before it wrote one) the default install directories,
  // where such an import downloads to.
  const auto manifest = project::LoadManifest();
  for (const std::string& leftover : FindLeftoverFiles(manifest ? manifest->GetPath() : project::Paths{})) {
    (void)RemoveFile(leftover);
  }
  // A run killed before its journal existed leaves the record's folder it
  // made, empty once its temporary files are gone; a folder in use is not
  // empty and stays.
  (void)RemoveDirectory(project::kRecordDirectory);
  return {};
}

}  // namespace lumvex::install
