// A journal that reads encodes to text that reads back to the same journal;
// one that passes its check names only paths inside the project, none in
// .git, and staged files and backups beside their targets.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/require.h"
#include "install/journal.h"
#include "install/journal_check.h"
#include "project/path_rule.h"

using lumvex::fuzz::Require;
namespace fs = std::filesystem;
namespace install = lumvex::install;

namespace {

// The project is made in a new temporary folder, which becomes the working directory, so relative
// paths in a journal are resolved there. mkdtemp replaces the X's in place, so name holds the real
// folder only after that call.
void enterProject() {
  std::string name = (fs::temp_directory_path() / "lumvex-fuzz-journal-XXXXXX").string();
  Require(::mkdtemp(name.data()) != nullptr, "a temporary project can be made");
  fs::create_directories(fs::path(name) / "mods");
  // A path through this link reads as relative but leads to the file system's root, which a check
  // of the spelling alone would not notice.
  fs::create_directory_symlink("/", fs::path(name) / "out");
  fs::current_path(name);
}

// Judges the spelling only, without following links. The added slashes let one search find ".." as
// a whole element at the start, middle or end: "a/.." becomes "/a/../" and is refused, while
// "a..b" passes.
bool relativeInside(const std::string& path) {
  const std::string slashed = "/" + path + "/";
  return !path.empty() && path.front() != '/' && slashed.find("/../") == std::string::npos &&
         !path.starts_with(".git/");
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initializer runs once per process, so all inputs share one project folder.
  static const bool entered = (enterProject(), true);
  (void)entered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto journal = install::DecodeJournal(text);
  if (!journal) return 0;
  // Records are compared, not texts, because the input may be spelled differently from what the
  // encoder writes.
  auto again = install::DecodeJournal(install::EncodeJournal(*journal));
  Require(again.has_value() && *again == *journal, "an encoded journal reads back the same");

  auto checked = install::CheckJournal(*journal, ".lumvex/journal");
  if (!checked) return 0;
  for (const std::string& dir : checked->createdDirectories) {
    Require(relativeInside(dir), "a checked journal's folders lie inside the project");
  }
  for (const install::JournalStep& step : checked->steps) {
    // relativeInside accepts "out/x", so the link needs its own test.
    Require(relativeInside(step.target) && !step.target.starts_with("out/"),
            "a checked journal's targets lie inside the project");
    for (const std::string& beside : {step.staged, step.backup}) {
      if (beside.empty()) continue;
      Require(folderOf(beside) == folderOf(step.target) && lumvex::project::IsTemporaryFileName(beside),
              "a checked journal's staged files and backups are temporary files beside their targets");
    }
  }
  return 0;
}
