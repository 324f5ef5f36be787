// A project file saved by another program while a command runs: the
// command must not write back what it read at its start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace lumvex::testing {
namespace {

// Same project as kFabricAPI under a later version, which gives the update cases something to move
// to.
const CatalogueMod kFabricAPINext{kFabricAPI.project, "Fa01010V", "0.101.0+1.21", 272629};

// An editor's save: the new text goes to a file of its own, which then
// takes the name in one rename.
void saveAsAnEditorDoes(const std::filesystem::path& path, const std::string& text) {
  // The swap file lies beside its target, so the rename stays within one file system and a reader
  // meets either the old text or the new, not half of it.
  const std::filesystem::path swap = path.string() + ".swp";
  WriteFile(swap, text);
  std::filesystem::rename(swap, path);
}

// The user's edit: an entry and a comment.
std::string edited(const std::string& text, const std::string& file) {
  // A comment changes the bytes but none of the records, and must still count as an edit.
  if (file == "lumvex.lock") return text + "# checked by hand\n";
  const std::string entry = "# for the shaders\nlithium = \"*\"\n";
  // Text added at the end belongs to the last table of the file, so this counts on [dependencies]
  // being that table when it is present.
  return text.find("[dependencies]") == std::string::npos ? text + "\n[dependencies]\n" + entry : text + entry;
}

// One row of the table below: before and handWritten build the project, then command runs and
// editedFile is saved under it.
struct EditCase {
  std::string name;
  // Commands run before, all with --yes.
  std::vector<std::vector<std::string>> before;
  // Added to lumvex.toml by hand after them.
  std::string handWritten;
  // The first word decides whether a newer version is released, so it has to be the command's
  // name.
  std::vector<std::string> command;
  // Serves as path, as key in the snapshot and as the name in the expected message.
  std::string editedFile;
  // The request during which the file is saved.
  std::string whileAnswering;
};

class ConcurrentEditTest : public CommandTest, public ::testing::WithParamInterface<EditCase> {
 protected:
  // kFabricAPINext is left out here and released later by the test, after the earlier commands
  // have installed the older version.
  ConcurrentEditTest() : CommandTest({kSodium, kFabricAPI}) {}
};

TEST_P(ConcurrentEditTest, TheEditIsKeptAndTheRunChangesNothing) {
  const EditCase& c = GetParam();
  for (const auto& command : c.before) ExpectSuccess(Run(command));
  if (!c.handWritten.empty()) WriteFile("lumvex.toml", ReadFile("lumvex.toml") + c.handWritten);
  if (c.command.front() == "update") {
    const FakeFile file = modrinth_.AddFile(FileName(kFabricAPINext), FileBytes(kFabricAPINext));
    modrinth_.ReleaseVersion(kFabricAPI.project.id, {.id = kFabricAPINext.versionID,
                                                     .versionNumber = kFabricAPINext.versionNumber,
                                                     .gameVersions = {"1.21.1"},
                                                     .loaders = {"fabric"},
                                                     .environment = "client_and_server",
                                                     .files = {file},
                                                     .datePublished = "2024-06-01T00:00:00Z"});
  }
  // Taken before the run and then given the edited text, so the user's save is the one difference
  // allowed.
  auto expected = Snapshot(dir_.Path());
  // A missing record reads as empty text, which lets a project that has installed nothing yet, as
  // in the Add case, be compared the same way.
  const std::string record =
      std::filesystem::exists(".lumvex/installed.toml") ? ReadFile(".lumvex/installed.toml") : "";
  const std::string saved = edited(ReadFile(c.editedFile), c.editedFile);
  expected[c.editedFile] = saved;
  // The save lands while the run waits for this answer. The lambda holds references, so saved and
  // c must outlive the run below.
  modrinth_.WhileAnswering(c.whileAnswering, [&] { saveAsAnEditorDoes(dir_.Path() / c.editedFile, saved); });

  const auto run = Run(c.command);
  // Only the ending is compared, which leaves open what the run prints before it fails.
  EXPECT_THAT(run.out, ::testing::EndsWith("Unexpected error: " + c.editedFile +
                                           " changed while lumvex ran; nothing was changed, run the command again\n"));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(Snapshot(dir_.Path()), expected);
  EXPECT_EQ(std::filesystem::exists(".lumvex/installed.toml") ? ReadFile(".lumvex/installed.toml") : "", record);
  EXPECT_FALSE(std::filesystem::exists(".lumvex-journal"));
}

// Request paths of the two downloads, defined ahead of the table because its rows are built from
// them.
const std::string kSodiumFile = "/files/" + FileName(kSodium);
const std::string kFabricAPIFile = "/files/" + FileName(kFabricAPI);

// Remove is caught at a version lookup, the other cases at a file download. Sync needs its
// handwritten entry so that there is a file to fetch. Names become part of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Commands, ConcurrentEditTest,
    ::testing::Values(EditCase{"Add", {}, "", {"add", "sodium", "--yes"}, "lumvex.toml", kSodiumFile},
                      EditCase{"Update",
                               {{"add", "fabric-api", "--yes"}},
                               "",
                               {"update", "--yes"},
                               "lumvex.toml",
                               "/files/" + FileName(kFabricAPINext)},
                      EditCase{"UpdateWithTheLockEdited",
                               {{"add", "fabric-api", "--yes"}},
                               "",
                               {"update", "--yes"},
                               "lumvex.lock",
                               "/files/" + FileName(kFabricAPINext)},
                      EditCase{"Remove",
                               {{"add", "sodium", "fabric-api", "--yes"}},
                               "",
                               {"remove", "fabric-api", "--yes"},
                               "lumvex.toml",
                               "/v2/versions"},
                      EditCase{"Sync",
                               {{"add", "sodium", "--yes"}},
                               "fabric-api = \"*\"\n",
                               {"sync", "--yes"},
                               "lumvex.toml",
                               kFabricAPIFile}),
    [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace lumvex::testing
