/*
 * Checks the journal's text form and what RecoverInterruptedRun makes of the files a killed run
 * leaves behind. The fixture lays out a half-finished project and the journal steps that match it;
 * a test then changes files or steps, writes the journal and starts recovery. Depending on what is
 * on disk, the run is undone or completed, only temporary files are cleared, or recovery stops
 * with an error and leaves the tree alone. All paths are relative, so the tests rely on the
 * project being the current directory.
 */
#include "install/recovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "install/journal.h"
#include "project/install_record.h"
#include "project/lock.h"
#include "support/install_fixture.h"
#include "support/shown_path.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;
using testing::ReadFile;
using testing::ShownPath;
using testing::WriteFile;
using Kind = JournalStep::Kind;

// The paths hold a space, quotes and a line break, which would split a field or a line if the
// encoding did not escape them.
TEST(Journal, ReadsBackWhatItWrites) {
  const Journal journal{
      .createdDirectories = {"mods", "world/datapacks"},
      .steps = {{Kind::Install, "mods/a \"b\".jar", "mods/.lumvex-download-1", "mods/.lumvex-backup-1"},
                {Kind::Remove, "mods/line\nbreak.jar", "", "mods/.lumvex-backup-2"},
                {Kind::Write, "./lumvex.lock", "./.lumvex-metadata-1", ""}}};
  const auto read = DecodeJournal(EncodeJournal(journal));
  ASSERT_TRUE(read.has_value()) << read.error().Message();
  EXPECT_EQ(*read, journal);

  // Besides text that is no journal, these are a step with too few paths, an unknown step name,
  // and a step that is whole except for its final newline, as when writing was cut off.
  for (const char* bad : {"", "lumvex journal 1\ninstall \"a\"\n", "lumvex journal 1\nmove \"a\" \"b\" \"c\"\n",
                          "lumvex journal 1\nremove \"a\" \"\" \"b\""}) {
    EXPECT_FALSE(DecodeJournal(bad).has_value()) << bad;
  }
}

// A project where a run was killed. Alpha's old file had moved aside and
// the new one in; Beta's download still waits; the old file the lock holds
// was to go; the manifest was not yet replaced.
class RecoveryTest : public ::testing::Test {
 protected:
  // Recovery has no record of how far the run got and must tell it from the files. Alpha's
  // download is gone and its backup exists, so that step was done; Beta's download is still there
  // and mods/beta.jar is not, so that one was not.
  RecoveryTest() {
    WriteFile("lumvex.toml", std::string(kManifestHead));
    WriteFile("mods/alpha.jar", "new alpha");
    WriteFile("mods/.lumvex-backup-a", "old alpha");
    WriteFile("mods/.lumvex-download-b", "new beta");
    WriteFile("mods/old.jar", "old");
    // The lock has to hold mods/old.jar, or the journal's removal of it would be refused, as the
    // last case of AJournalThatFailsItsCheckIsNotActedOn shows.
    const project::Lock lock{.Version = 1,
                             .Packages = {{.Name = "Old",
                                           .Source = project::Source::Modrinth,
                                           .ProjectID = "O",
                                           .Path = "mods/old.jar",
                                           .SHA512 = HexSHA512("old")}}};
    WriteFile("lumvex.lock", project::EncodeLock(lock).value());
    WriteFile("./.lumvex-metadata-m", "new manifest");
    // The manifest's backup is a copy: lumvex.toml is still in place with the same text, unlike
    // Alpha's old file, which was moved aside.
    WriteFile("./.lumvex-backup-m", std::string(kManifestHead));
    journal.createdDirectories = {};
    // A step names the target, the staged file that is to replace it and the backup of what was
    // there. Staged files and backups lie in the target's own directory.
    journal.steps = {{Kind::Install, "mods/alpha.jar", "mods/.lumvex-download-a", "mods/.lumvex-backup-a"},
                     {Kind::Install, "mods/beta.jar", "mods/.lumvex-download-b", ""},
                     {Kind::Remove, "mods/old.jar", "", "mods/.lumvex-backup-o"},
                     {Kind::Write, "./lumvex.toml", "./.lumvex-metadata-m", "./.lumvex-backup-m"}};
  }

  // Writes the journal only now, so a test can edit the steps first, and returns the notices.
  // Tests that need another journal, none at all or a failing recovery call RecoverInterruptedRun
  // themselves.
  std::string recover() {
    WriteFile(kJournalPath, EncodeJournal(journal));
    std::ostringstream notices;
    const auto recovered = RecoverInterruptedRun(notices);
    EXPECT_TRUE(recovered.has_value()) << recovered.error().Message();
    return notices.str();
  }

  // Set up before the constructor's body runs, which already writes files by relative path.
  testing::ProjectDir dir;
  Journal journal;
};

// The waiting download and manifest show that the run did not finish. Alpha's backup goes back
// over the new file, Beta's download is deleted, and old.jar and the manifest, not yet touched,
// stay as they are.
TEST_F(RecoveryTest, AnUnfinishedRunIsUndone) {
  EXPECT_EQ(recover(), "Rolled back an interrupted lumvex run; the project is as it was before it.\n");
  EXPECT_EQ(ReadFile("mods/alpha.jar"), "old alpha");
  EXPECT_FALSE(fs::exists("mods/beta.jar"));
  EXPECT_EQ(ReadFile("mods/old.jar"), "old");
  EXPECT_EQ(ReadFile("lumvex.toml"), kManifestHead);
  EXPECT_THAT(TemporaryLeftovers("."), IsEmpty());
}

// Every file moved; only the backups were left to delete.
TEST_F(RecoveryTest, ARunThatMovedEverythingIsCompleted) {
  // These renames carry out the three steps that were still open. With no staged file left,
  // recovery goes forward: it keeps the new files and deletes the backups, among them the one of
  // old.jar.
  fs::rename("mods/.lumvex-download-b", "mods/beta.jar");
  fs::rename("mods/old.jar", "mods/.lumvex-backup-o");
  fs::rename("./.lumvex-metadata-m", "lumvex.toml");
  EXPECT_EQ(recover(), "Completed an interrupted lumvex run.\n");
  EXPECT_EQ(ReadFile("mods/alpha.jar"), "new alpha");
  EXPECT_EQ(ReadFile("mods/beta.jar"), "new beta");
  EXPECT_FALSE(fs::exists("mods/old.jar"));
  EXPECT_EQ(ReadFile("lumvex.toml"), "new manifest");
  EXPECT_THAT(TemporaryLeftovers("."), IsEmpty());
}

// Without a journal only temporary files go: a backup may be the only copy
// of something, and nothing says it may go.
TEST_F(RecoveryTest, WithoutAJournalOnlyTemporaryFilesGo) {
  // No journal step and no fixture file mentions resourcepacks, so the search for temporary files
  // has to reach it by itself.
  WriteFile("resourcepacks/.lumvex-download-r", "r");
  std::ostringstream notices;
  ASSERT_TRUE(RecoverInterruptedRun(notices).has_value());
  EXPECT_EQ(notices.str(), "");
  EXPECT_EQ(TemporaryLeftovers("."), (std::vector<std::string>{".lumvex-backup-m", "mods/.lumvex-backup-a"}));
}

TEST_F(RecoveryTest, AnEmptyJournalIsARunThatMovedNothing) {
  // Unlike a missing journal, an empty one is a file that must be deleted as well, yet it is no
  // error and gives no notice.
  WriteFile(kJournalPath, "");
  std::ostringstream notices;
  ASSERT_TRUE(RecoverInterruptedRun(notices).has_value());
  EXPECT_EQ(notices.str(), "");
  EXPECT_FALSE(fs::exists(kJournalPath));
  EXPECT_FALSE(fs::exists("mods/.lumvex-download-b"));
  // Backups are only ever deleted through a journal that names them.
  EXPECT_TRUE(fs::exists("mods/.lumvex-backup-a"));
}

TEST_F(RecoveryTest, AnUnreadableJournalStopsTheCommand) {
  WriteFile(kJournalPath, "something else\n");
  std::ostringstream notices;
  const auto recovered = RecoverInterruptedRun(notices);
  ASSERT_FALSE(recovered.has_value());
  EXPECT_EQ(recovered.error().Message(), "read .lumvex/journal: not a lumvex journal");
  // Without a journal this download would have been cleared, so its presence shows that recovery
  // stopped before any cleaning.
  EXPECT_TRUE(fs::exists("mods/.lumvex-download-b"));
}

// Where earlier versions kept the journal, it is still read once, under the
// same checks.
TEST_F(RecoveryTest, AJournalInTheOldPlaceIsRecoveredOnce) {
  WriteFile(kOldJournalPath, EncodeJournal(journal));
  std::ostringstream notices;
  ASSERT_TRUE(RecoverInterruptedRun(notices).has_value());
  EXPECT_EQ(notices.str(), "Rolled back an interrupted lumvex run; the project is as it was before it.\n");
  EXPECT_EQ(ReadFile("mods/alpha.jar"), "old alpha");
  // Deleting the journal is what keeps the next command from recovering the same run again.
  EXPECT_FALSE(fs::exists(kOldJournalPath));
}

// Undoing a run deletes a file it moved in only when the lock or the record
// gives the run those bytes; a journal that says the user's file came in
// with the run gets it kept aside, never deleted.
TEST_F(RecoveryTest, RollingBackKeepsAFileNoRecordGivesTheRun) {
  WriteFile("mods/mine.jar", "the user's own");
  WriteFile("mods/gamma.jar", "new gamma");
  // For mine.jar and gamma.jar the staged file is missing and the target exists, so both look as
  // if the run had moved them in. The install record's own step is still open, so the record has
  // to be read from its staged file.
  journal.steps.insert(journal.steps.begin(),
                       {{Kind::Install, "mods/mine.jar", "mods/.lumvex-download-gone", ""},
                        {Kind::Install, "mods/gamma.jar", "mods/.lumvex-download-g", ""},
                        {Kind::Write, "./.lumvex/installed.toml", "./.lumvex/.lumvex-metadata-r", ""}});
  // The record holds gamma.jar with the hash of its present bytes, so rolling back may delete it.
  // Neither the record nor the lock mentions mine.jar, so that one is renamed to
  // mods/mine.jar.lumvex-old.
  const project::InstallRecord record{{{.Path = "mods/gamma.jar", .SHA512 = HexSHA512("new gamma"), .ProjectID = "G"}}};
  WriteFile(".lumvex/.lumvex-metadata-r", project::EncodeInstallRecord(record).value());
  EXPECT_EQ(recover(), "Kept " + ShownPath("mods/mine.jar") + " as " + ShownPath("mods/mine.jar.lumvex-old") +
                           ".\nRolled back an interrupted lumvex run; the project is as it was before it.\n");
  EXPECT_EQ(ReadFile("mods/mine.jar.lumvex-old"), "the user's own");
  EXPECT_FALSE(fs::exists("mods/mine.jar"));
  EXPECT_FALSE(fs::exists("mods/gamma.jar"));
  EXPECT_EQ(ReadFile("mods/alpha.jar"), "old alpha");
}

// A journal arrives with the project like any other file: one that names a
// step no run of lumvex writes is not acted on at all.
TEST_F(RecoveryTest, AJournalThatFailsItsCheckIsNotActedOn) {
  WriteFile("mods/mine.jar", "the user's own");
  // Targets are checked for leaving the project, lying inside .git or being a directory. A staged
  // file or backup must have both the right name and the target's directory: for config/beta.jar
  // the name .lumvex-download-b fits, but it lies in mods. Write steps may replace only lumvex's
  // own files, and a removal needs an entry in the lock or the record.
  const struct {
    JournalStep step;
    std::string why;
  } cases[] = {
      {{Kind::Remove, "../outside/notes.txt", "", ""},
       "unsafe path \"../outside/notes.txt\" in .lumvex/journal: it holds \"..\""},
      {{Kind::Remove, "/etc/passwd", "", ""},
       "unsafe path \"/etc/passwd\" in .lumvex/journal: it starts with a separator"},
      {{Kind::Install, ".git/hooks/pre-commit", "mods/.lumvex-download-b", ""},
       "unsafe path \".git/hooks/pre-commit\" in .lumvex/journal: it lies inside .git"},
      {{Kind::Install, "mods/beta.jar", "mods/.payload", ""},
       "staged file \"mods/.payload\" in .lumvex/journal: it is no .lumvex-download-* file beside \"mods/beta.jar\""},
      {{Kind::Install, "config/beta.jar", "mods/.lumvex-download-b", ""},
       "staged file \"mods/.lumvex-download-b\" in .lumvex/journal: it is no .lumvex-download-* file beside "
       "\"config/beta.jar\""},
      {{Kind::Install, "mods/alpha.jar", "mods/.lumvex-download-a", "mods/mine.jar"},
       "backup \"mods/mine.jar\" in .lumvex/journal: it is no .lumvex-backup-* file beside \"mods/alpha.jar\""},
      {{Kind::Install, "mods", "./.lumvex-download-m", ""},
       "unsafe path \"mods\" in .lumvex/journal: it is a directory"},
      {{Kind::Write, "mods/mine.jar", "mods/.lumvex-metadata-m", ""},
       "project file \"mods/mine.jar\" in .lumvex/journal: it is none of lumvex's files"},
      {{Kind::Remove, "mods/mine.jar", "", ""},
       "removal of \"mods/mine.jar\" in .lumvex/journal: neither lumvex.lock nor the install record holds it"},
  };
  for (const auto& c : cases) {
    // The bad step comes after the fixture's four valid ones. An unchanged tree therefore shows
    // that the whole journal is checked before the first step is acted on.
    journal.steps.push_back(c.step);
    WriteFile(kJournalPath, EncodeJournal(journal));
    // Taken after the journal is written, so the comparison also requires the refused journal to
    // stay where it is.
    const TreeSnapshot before = SnapshotTree(".");
    std::ostringstream notices;
    const auto recovered = RecoverInterruptedRun(notices);
    ASSERT_FALSE(recovered.has_value()) << c.why;
    EXPECT_EQ(recovered.error().Message(), "the journal .lumvex/journal is not acted on: " + c.why);
    EXPECT_EQ(notices.str(), "");
    EXPECT_EQ(SnapshotTree("."), before) << c.why;
    journal.steps.pop_back();
  }
}

}  // namespace
}  // namespace lumvex::install
