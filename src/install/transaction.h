#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/stable_storage.h"
#include "base/temp_file.h"
#include "downloader/stage.h"
#include "install/journal.h"

namespace lumvex::install {

// Every change one run makes to a project directory, done together or not
// at all. The new content is prepared first, each file beside its target:
// verified downloads and the project files. Commit() then records the plan
// in the journal, copies the project files' present bytes to backups,
// waits once for all of it to reach stable storage, moves the files in (a
// file in the way, or one to remove, first moves aside under a
// ".lumvex-backup-*" name), makes sure the project files still hold what
// the run read, replaces them, waits again, and deletes the backups. A
// failure on the way undoes what was done, last first; a transaction that
// is never committed removes everything it prepared and the directories it
// created. If the process dies instead, the journal lets the next run
// finish the job (recovery.h).
//
// States: preparing -> journaled -> moving -> moved -> committed; a failure
// in "moving" rolls back to the state before the run.
class Transaction {
 public:
  // Lines about rollback steps that fail go to `notices`.
  explicit Transaction(std::ostream& notices) : notices_(notices) {}
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Makes the directory for files about to be prepared there, with its
  // parents; those it creates are removed again unless the run commits.
  Result<void> PrepareDirectory(const std::filesystem::path& dir);
  // A verified download, to be moved to its destination. A file there that
  // lumvex did not install (`keepReplaced`) is kept under its KeptName
  // (foreign_files.h) instead of being deleted with the backups.
  void Install(downloader::StagedFile file, bool keepReplaced = false);
  // The SHA-512 of the verified download to be moved to `target` (what the
  // lock keeps of a file whose source gave another digest); empty when
  // there is none.
  std::string StagedSHA512(const std::filesystem::path& target) const;
  // A file to move aside now and delete once the run is done.
  void Remove(const std::string& path);
  // Replaces the project file `path` (or the file a symbolic link there
  // leads to) with `text`, keeping the file's mode (0644 for a new file).
  // `original` is its content as the run read it at its start, put back if
  // the run is undone; none when the file did not exist. A file whose text
  // stays the same is not rewritten. Either way the file must still hold
  // `original` when the project files are replaced, else the run is undone:
  // another program may have saved it meanwhile. `name` names it in the
  // error of a double failure ("save lock: ...; restore manifest: ...").
  Result<void> Write(const std::filesystem::path& path, std::string_view text, std::optional<std::string_view> original,
                     std::string name);

  Result<void> Commit();
  // False once a failed run could not be undone completely.
  bool Unchanged() const { return !lostTrack_; }

 private:
  struct Step {
    JournalStep::Kind kind;
    std::filesystem::path target;
    TempFile staged;           // the new content, until it is moved in
    std::string stagedSHA512;  // Install, Replace: its digest, when known
    // Install, Remove: where the file in the way waits. Write: the copy of
    // the previous bytes.
    std::filesystem::path backup;
    std::optional<std::string> original;  // Write: the previous bytes
    TempFile originalCopy;                // Write: owns `backup` once written
    std::string name;                     // Write: the file's name in errors
    std::string shown;                    // Write: its path as the user knows it
    unsigned mode = 0;                    // Write: of the new file and the copy
    bool movedAside = false;
    bool movedIn = false;
  };

  // A project file the run leaves as it read it at its start.
  struct UnchangedFile {
    std::filesystem::path target;
    std::string shown;
    std::string original;
  };

  Result<void> chooseBackupNames();
  Result<void> writeJournal();
  Result<void> writeOriginalCopies();
  Result<void> requireProjectFilesUnchanged() const;
  Result<void> apply(Step& step);
  Error rollBack(std::size_t failed, Error error);
  // Puts back what `step` changed; on failure names the backup in a notice.
  Result<void> undo(Step& step);
  bool deleteBackups();
  void removeCreatedDirectories();

  std::ostream& notices_;
  StableStorage storage_;
  std::vector<Step> steps_;
  std::vector<UnchangedFile> unchangedFiles_;
  std::vector<std::filesystem::path> createdDirectories_;
  bool journaled_ = false;
  bool committed_ = false;
  bool lostTrack_ = false;
};

}  // namespace lumvex::install
