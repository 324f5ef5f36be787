// A project folder arrives from anyone (a clone, a shared zip): every file
// lumvex reads there is input. Each hostile project below is run through the
// built binary by every command that reads the file it plants; none may
// touch a file outside the project, in .git, or of the user's.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "project/install_record.h"
#include "support/binary_runner.h"
#include "support/mrpack.h"
#include "support/symbolic_links.h"
#include "support/temp_dir.h"

namespace lumvex::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Everything below `dir`: a file's bytes, a link's target, "<dir>" for a
// folder; links are not followed.
std::map<std::string, std::string> everything(const fs::path& dir) {
  std::map<std::string, std::string> tree;
  for (auto entry = fs::recursive_directory_iterator(dir); entry != fs::recursive_directory_iterator(); ++entry) {
    const std::string name = fs::relative(entry->path(), dir).generic_string();
    // is_directory follows links, so the link test comes first; otherwise a link to a folder would
    // be recorded as a plain "<dir>" and its target would go unnoticed.
    if (entry->is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(entry->path()).string();
    } else if (entry->is_directory()) {
      tree[name] = "<dir>";
    } else {
      tree[name] = ReadFile(entry->path());
    }
  }
  return tree;
}

// Finds the last line without its newline. For "a\nb\n" end is 3, the search backwards from 2
// finds the newline at 1, and the result is the one character at 2. Text without a newline comes
// back whole, because npos + 1 wraps round to 0.
std::string lastLine(const std::string& out) {
  const std::size_t end = out.ends_with('\n') ? out.size() - 1 : out.size();
  const std::size_t start = out.rfind('\n', end == 0 ? 0 : end - 1);
  return out.substr(start == std::string::npos || start >= end ? 0 : start + 1, end - (start + 1));
}

// Counts the marker wherever it stands, even in the middle of a line, so an error printed twice in
// one run is noticed.
std::size_t errorLines(const std::string& out) {
  std::size_t count = 0;
  for (std::size_t at = out.find("Unexpected error: "); at != std::string::npos;
       at = out.find("Unexpected error: ", at + 1)) {
    ++count;
  }
  return count;
}

// An index that lists no files, so what a pack with it adds comes from its overrides.
const std::string kIndex = R"({"formatVersion":1,"game":"minecraft","versionId":"1.0.0","name":"P","files":[],)"
                           R"("dependencies":{"minecraft":"1.21.1","fabric-loader":"0.16.9"}})";

// The path is pasted into the JSON unescaped, so it must hold no quote or backslash.
std::string indexWithFile(const std::string& path) {
  return R"({"formatVersion":1,"game":"minecraft","versionId":"1.0.0","name":"P","files":[{"path":")" + path +
         R"(","hashes":{"sha1":"0000000000000000000000000000000000000000","sha512":")" + std::string(128, '0') +
         R"("},"downloads":["https://cdn.modrinth.com/x.jar"],"fileSize":1}],)"
         R"("dependencies":{"minecraft":"1.21.1","fabric-loader":"0.16.9"}})";
}

// A Fabric project with Sodium installed, the user's own files beside it,
// a .git folder with a hook sample, and a sentinel outside the project.
class HostileProjectTest : public ::testing::Test {
 public:
  HostileProjectTest()
      : files(AddCatalogue(modrinth, {kSodium})),
        inRoot(root.Path()),
        lockText("version = 1\n" + LockPackageText(kSodium, files, true)) {
    // Written once here and not by resetProject: this is the file many of the hostile paths aim
    // at, and a run that changed it would show in the snapshots of root.
    WriteFile(root.Path() / "outside/notes.txt", "the user's notes");
    resetProject();
  }

  // Runs `args` in a fresh copy of the project with `plant` applied and
  // checks that nothing changed anywhere; returns the run.
  ProcessResult runHostile(const std::function<void()>& plant, const Args& args) {
    // The plant comes before the first snapshot, so a difference between the two is the command's
    // doing. Both snapshots cover root and not just the project, so a write to outside/ shows as
    // well. The project is not reset here; a caller that runs several cases calls resetProject
    // first.
    plant();
    const auto before = everything(root.Path());
    const ProcessResult result = RunLumvex(args, project);
    EXPECT_EQ(everything(root.Path()), before) << args.front();
    return result;
  }

  // Steps out to root first, so that the folder being removed is not the working directory, then
  // into the new one, so that the relative names here and in the plants land in the project.
  // remove_all deletes a planted link without following it, so outside/ survives.
  void resetProject() {
    fs::current_path(root.Path());
    fs::remove_all(project);
    fs::create_directory(project);
    fs::current_path(project);
    WriteFile("lumvex.toml", kManifest + "\n[dependencies]\nsodium = \"*\"\n");
    WriteFile("lumvex.lock", lockText);
    WriteFile(jar, FileBytes(kSodium));
    WriteFile("mods/mine.jar", "the user's own jar");
    WriteFile("config/a.cfg", "the user's config");
    WriteFile("saves/world/level.dat", "the user's world");
    WriteFile(".git/hooks/pre-commit.sample", "#!/bin/sh\n");
  }

  // Starts from lockText and not from the file on disk, so replacements do not add up. If `from`
  // is not found, replace throws std::out_of_range, so a lock text whose form has changed cannot
  // pass as a planted one.
  void replaceInLock(const std::string& from, const std::string& to) {
    std::string text = lockText;
    text.replace(text.find(from), from.size(), to);
    WriteFile("lumvex.lock", text);
  }

  // Members are constructed in the order declared, and it matters: files is filled through
  // modrinth, lockText is built from files, and project is derived from root.
  FakeModrinth modrinth{kBuildApiPort};
  std::map<std::string, FakeFile> files;
  TempDir root;
  // Declared after root and so destroyed before it, while root still exists.
  CurrentDirGuard inRoot;
  std::string lockText;
  fs::path project = root.Path() / "project";
  std::string jar = "mods/" + FileName(kSodium);
};

// One hostile input with the commands that must refuse it. Each command gets a newly built project
// with the plant applied, and `error` is compared with the whole rest of the last line, so a
// change of wording has to be made here too.
struct HostileCase {
  std::string name;
  std::function<void(HostileProjectTest&)> plant;
  std::vector<Args> commands;
  std::string error;  // the one line, after "Unexpected error: "
};

// Commands that only look, such as search and plain doctor, are in the list too: a bad path is
// refused when it is read, not just when something is about to be written there.
const std::vector<Args> kReadersOfTheProject{{"install", "-y"},       {"doctor"},       {"doctor", "--fix", "-y"},
                                             {"add", "sodium", "-y"}, {"update", "-y"}, {"remove", "sodium", "-y"},
                                             {"sync", "-y"},          {"export"},       {"search", "sodium"}};
// Plain doctor is left out: it reports a refused journal as a problem and exits with 1, which
// DoctorNamesAJournalItRefuses checks.
const std::vector<Args> kRecoveringCommands{{"install", "-y"}, {"add", "sodium", "-y"},
                                            {"update", "-y"},  {"remove", "sodium", "-y"},
                                            {"sync", "-y"},    {"doctor", "--fix", "-y"}};
// The target is one folder below the project, so "../../outside/notes.txt" in a pack would lead
// from fresh/ to the sentinel in root.
const std::vector<Args> kImport{{"import", "pack.mrpack", "--dir", "fresh", "-y"}};

// Swaps the installed jar's path in the lock. A single-quoted TOML string takes backslashes
// literally, so a path with backslashes reaches lumvex unchanged, though the expected error shows
// it with forward slashes. The path is captured by value because kCases outlives the argument.
std::function<void(HostileProjectTest&)> lockPath(const std::string& path) {
  return [path](HostileProjectTest& t) { t.replaceInLock("path = '" + t.jar + "'", "path = '" + path + "'"); };
}

// The pack is written to the working directory, which is the project when the plant runs and the
// folder in which the import command looks for it.
std::function<void(HostileProjectTest&)> pack(std::vector<std::pair<std::string, std::string>> entries) {
  return [entries](HostileProjectTest&) { WriteZip("pack.mrpack", entries); };
}

// Built during static initialization from copies of the command lists, so those must stay defined
// above it. Where the plant is empty, the hostile path is on the command line instead.
const std::vector<HostileCase> kCases{
    {"JournalRemovingOutside",
     [](HostileProjectTest&) {
       // The target "x" is harmless; the third field, which the error calls the backup, is the one
       // that points out of the project.
       WriteFile(".lumvex/journal", "lumvex journal 1\nremove \"x\" \"\" \"../outside/notes.txt\"\n");
     },
     kRecoveringCommands,
     "the journal .lumvex/journal is not acted on: backup \"../outside/notes.txt\" in .lumvex/journal: it is no "
     ".lumvex-backup-* file beside \"x\""},
    {"JournalRemovingOutsideAsTarget",
     [](HostileProjectTest&) {
       WriteFile(".lumvex/journal", "lumvex journal 1\nremove \"../outside/notes.txt\" \"\" \"\"\n");
     },
     kRecoveringCommands,
     "the journal .lumvex/journal is not acted on: unsafe path \"../outside/notes.txt\" in .lumvex/journal: it holds "
     "\"..\""},
    {"OldJournalWritingAGitHook",
     [](HostileProjectTest&) {
       // Acting on this journal would turn the planted script into a git hook. The journal lies in
       // the project's root under another name than .lumvex/journal, so the path check has to
       // cover both places.
       WriteFile("mods/.lumvex-download-x", "#!/bin/sh\necho owned\n");
       WriteFile(".lumvex-journal",
                 "lumvex journal 1\ninstall \".git/hooks/pre-commit\" \"mods/.lumvex-download-x\" \"\"\n");
     },
     kRecoveringCommands,
     "the journal .lumvex-journal is not acted on: unsafe path \".git/hooks/pre-commit\" in .lumvex-journal: it lies "
     "inside .git"},
    {"LockPathOutside", lockPath("../outside/notes.txt"), kReadersOfTheProject,
     "unsafe path \"../outside/notes.txt\" in lumvex.lock: it holds \"..\""},
    {"LockPathWithBackslashes", lockPath("mods\\..\\..\\outside\\notes.txt"), kReadersOfTheProject,
     "unsafe path \"mods/../../outside/notes.txt\" in lumvex.lock: it holds \"..\""},
    {"LockPathAbsolute", lockPath("/etc/passwd"), kReadersOfTheProject,
     "unsafe path \"/etc/passwd\" in lumvex.lock: it starts with a separator"},
    {"LockPathTheManifest", lockPath("lumvex.toml"), kReadersOfTheProject,
     "unsafe path \"lumvex.toml\" in lumvex.lock: it names a file of lumvex"},
    {"LockPathAGitHook", lockPath(".git/hooks/pre-commit"), kReadersOfTheProject,
     "unsafe path \".git/hooks/pre-commit\" in lumvex.lock: it lies inside .git"},
    {"LockPathAFolder", lockPath("saves"), kReadersOfTheProject,
     "unsafe path \"saves\" in lumvex.lock: it is a directory"},
    {"LockPathOfTheUsersConfig", lockPath("config/a.cfg"), kReadersOfTheProject,
     "unsafe path \"config/a.cfg\" in lumvex.lock: it lies in no install directory"},
    {"ModsALinkOutOfTheProject",
     [](HostileProjectTest& t) {
       // The real mods folder has to go first, because a link cannot be created over an existing
       // name. The name "mods" itself is harmless, so the refusal depends on where the link leads.
       fs::remove_all("mods");
       fs::create_directory_symlink(t.root.Path() / "outside", "mods");
     },
     kReadersOfTheProject,
     "unsafe path \"mods\" in lumvex.toml: it leads out of the project through the symbolic link \"mods\""},
    {"RecordPathAGitHook",
     [](HostileProjectTest&) {
       // The record goes through the program's own encoder, so the file is well formed and the
       // path is what gets it refused.
       const project::InstallRecord record{{{.Path = ".git/hooks/pre-commit",
                                             .SHA512 = std::string(128, 'a'),
                                             .ProjectID = "X",
                                             .Name = "X",
                                             .Version = "1"}}};
       WriteFile(".lumvex/installed.toml", project::EncodeInstallRecord(record).value());
     },
     kReadersOfTheProject, "unsafe path \".git/hooks/pre-commit\" in .lumvex/installed.toml: it lies inside .git"},
    {"InstallDirectoryOutside",
     [](HostileProjectTest&) {
       WriteFile("lumvex.toml", kManifest + "\n[paths]\nmods = '../outside'\n\n[dependencies]\nsodium = \"*\"\n");
     },
     kReadersOfTheProject, "unsafe path \"../outside\" in lumvex.toml: it holds \"..\""},
    {"PackLeavingTheProject", pack({{"modrinth.index.json", kIndex}, {"overrides/../../outside/notes.txt", "x"}}),
     kImport, "unsafe path \"../../outside/notes.txt\" in the pack: it holds \"..\""},
    {"PackWithATemporaryName", pack({{"modrinth.index.json", indexWithFile("mods/.lumvex-download-zzz")}}), kImport,
     "unsafe path \"mods/.lumvex-download-zzz\" in the pack: it names a temporary file of lumvex"},
    {"PackFileAndFolderClash", pack({{"modrinth.index.json", indexWithFile("mods/x.jar")}, {"overrides/mods", "x"}}),
     kImport, "the pack holds \"mods\" both as a file and as a folder"},
    {"PackIndexFileOutsideTheInstallDirectories", pack({{"modrinth.index.json", indexWithFile("config/x.jar")}}),
     kImport, "unsafe path \"config/x.jar\" in the pack: it lies in no install directory"},
    {"ExportIncludeThroughALink",
     [](HostileProjectTest& t) { fs::create_directory_symlink(t.root.Path() / "outside", "shared"); },
     {{"export", "--include", "shared/notes.txt"}},
     "cannot include \"shared/notes.txt\": unsafe path \"shared/notes.txt\" in --include: it leads out of the project "
     "through the symbolic link \"shared\""},
    {"ExportOverTheLock",
     [](HostileProjectTest&) {},
     {{"export", "-o", "lumvex.lock"}},
     "unsafe path \"lumvex.lock\" in -o: it names a file of lumvex"},
    {"ExportOverAnInstalledFile",
     [](HostileProjectTest&) {},
     {{"export", "-o", "mods/sodium-0.6.0.jar"}},
     "unsafe path \"mods/sodium-0.6.0.jar\" in -o: it is a file lumvex installed"},
};

TEST_F(HostileProjectTest, EveryCommandRefusesBeforeItChangesAnything) {
  // Some cases plant links, so where links cannot be made the whole test is skipped, including the
  // cases that need none.
  LUMVEX_SKIP_WITHOUT_SYMBOLIC_LINKS();
  for (const HostileCase& c : kCases) {
    for (const Args& args : c.commands) {
      SCOPED_TRACE(c.name + ": " + args.front() + (args.size() > 1 ? " " + args[1] : ""));
      // The previous run's plant is still in place, so the project is rebuilt for each command and
      // not just for each case.
      resetProject();
      const ProcessResult result = runHostile([&] { c.plant(*this); }, args);
      EXPECT_EQ(result.exitCode, 2) << result.out;
      EXPECT_EQ(lastLine(result.out), "Unexpected error: " + c.error) << result.out;
      EXPECT_EQ(errorLines(result.out), 1u) << result.out;
    }
  }
}

// doctor reads a journal it will not act on and names it as a problem that
// --fix does not repair.
TEST_F(HostileProjectTest, DoctorNamesAJournalItRefuses) {
  WriteFile(".lumvex/journal", "lumvex journal 1\nremove \"../outside/notes.txt\" \"\" \"\"\n");
  const ProcessResult result = runHostile([] {}, {"doctor"});
  // 1 stands for problems found, while a command that refuses to run exits with 2.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(
      result.out.starts_with("untrusted-journal: the journal .lumvex/journal is not acted on: unsafe path "
                             "\"../outside/notes.txt\" in .lumvex/journal: it holds \"..\"\n"))
      << result.out;
  EXPECT_EQ(lastLine(result.out), "1 problem found; 1 package checked, 1 note.") << result.out;
}

// A file at a target that lumvex did not install is replaced only when the
// user says so, and kept: under --yes the run refuses, with --force it goes
// ahead and the old bytes wait under the stated name.
TEST_F(HostileProjectTest, FilesLumvexDidNotInstallAreKeptOrTheRunRefuses) {
  // With an empty lock lumvex no longer knows the jar, so the file at sodium's target counts as
  // the user's.
  WriteFile("lumvex.lock", "version = 1\n");
  WriteFile(jar, "the user's own sodium");
  const ProcessResult refusedAdd = runHostile([] {}, {"add", "sodium", "-y"});
  EXPECT_EQ(refusedAdd.exitCode, 2);
  EXPECT_EQ(lastLine(refusedAdd.out),
            "Unexpected error: the plan replaces files lumvex did not install; nothing was changed (--force replaces "
            "them and keeps each as <name>.lumvex-old)");
  EXPECT_NE(refusedAdd.out.find("Replaces files lumvex did not install (1)\n  " + jar + "     kept as " + jar +
                                ".lumvex-old\n"),
            std::string::npos)
      << refusedAdd.out;

  // An empty answer takes the default, which is No for this plan: the prompt reads "[y/N]", where
  // a plan that replaces nothing of the user's is asked about with "[Y/n]".
  const ProcessResult declined = RunLumvex({"add", "sodium"}, project, "\n");
  EXPECT_NE(declined.out.find("Proceed? [y/N] Canceled by user\n"), std::string::npos) << declined.out;
  EXPECT_EQ(ReadFile(jar), "the user's own sodium");

  const ProcessResult forced = RunLumvex({"add", "sodium", "-y", "--force"}, project);
  EXPECT_EQ(forced.exitCode, 0) << forced.out;
  EXPECT_NE(forced.out.find("Kept the previous " + jar + " as " + jar + ".lumvex-old.\n"), std::string::npos)
      << forced.out;
  EXPECT_EQ(ReadFile(jar + ".lumvex-old"), "the user's own sodium");
  EXPECT_EQ(ReadFile(jar), FileBytes(kSodium));
}

// import into a folder that holds the user's files: the same rule for every
// file of the pack, overrides included.
TEST_F(HostileProjectTest, ImportKeepsTheUsersFiles) {
  // The relative names below are meant from root, which is also where the import runs.
  fs::current_path(root.Path());
  fs::create_directories("server/config");
  WriteFile("server/config/a.cfg", "the user's config");
  WriteFile("server/options.txt", "the user's options");
  // options.txt has the same bytes in the pack and on disk, while a.cfg differs. That is why the
  // plan lists one replaced file and not two, and why no options.txt.lumvex-old appears after
  // --force.
  WriteZip("pack.mrpack", {{"modrinth.index.json", kIndex},
                           {"overrides/config/a.cfg", "the pack's config"},
                           {"overrides/options.txt", "the user's options"}});
  const auto before = everything(root.Path());
  const ProcessResult refused = RunLumvex({"import", "pack.mrpack", "--dir", "server", "-y"}, root.Path());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.out.find("Replaces files lumvex did not install (1)\n  config/a.cfg     kept as "
                             "config/a.cfg.lumvex-old\n"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(everything(root.Path()), before);

  const ProcessResult forced = RunLumvex({"import", "pack.mrpack", "--dir", "server", "-y", "--force"}, root.Path());
  EXPECT_EQ(forced.exitCode, 0) << forced.out;
  EXPECT_EQ(ReadFile("server/config/a.cfg"), "the pack's config");
  EXPECT_EQ(ReadFile("server/config/a.cfg.lumvex-old"), "the user's config");
  EXPECT_EQ(ReadFile("server/options.txt"), "the user's options");
  EXPECT_FALSE(fs::exists("server/options.txt.lumvex-old"));
}

}  // namespace
}  // namespace lumvex::testing
