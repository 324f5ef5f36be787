#include <fmt/format.h>

#include <filesystem>

#include "base/files.h"
#include "base/working_directory.h"
#include "cli/commands.h"
#include "modpack/import.h"

namespace lumvex::cli {
namespace {

struct importFlags {
  std::string dir;
  std::string side = "client";
};

Result<void> refuseExistingManifest(const std::filesystem::path& dir) {
  const std::filesystem::path manifest = dir / "lumvex.toml";
  LUMVEX_TRY_ASSIGN(const bool exists, PathExists(manifest));
  if (exists) return Fail(fmt::format("{} already exists; import creates a new project", manifest.string()));
  return {};
}

// An import killed in `dir` may have left its work half done, lumvex.toml
// in place among it: that run is finished or undone before the folder is
// looked at, as every command that takes a project does.
Result<void> recoverKilledRun(CommandContext& context, const std::filesystem::path& dir) {
  LUMVEX_TRY_ASSIGN(const bool exists, PathExists(dir));
  if (!exists) return {};
  LUMVEX_TRY_ASSIGN(const WorkingDirectoryScope inDir, WorkingDirectoryScope::Enter(dir));
  LUMVEX_TRY_ASSIGN(const RunLock lock, takeProjectHere(context.console));
  return {};
}

// The import itself, in the project directory and holding it.
Result<bool> importInto(CommandContext& context, const modpack::PackImport& pack, const std::filesystem::path& dir) {
  LUMVEX_TRY_ASSIGN(const WorkingDirectoryScope inDir, WorkingDirectoryScope::Enter(dir));
  LUMVEX_TRY_ASSIGN(const RunLock lock, takeProjectHere(context.console));
  LUMVEX_TRY(refuseExistingManifest("."));
  LUMVEX_TRY_ASSIGN(install::Environment env, installEnvironment(context));
  return modpack::ImportPack(env, pack);
}

Result<void> importCmdExecutor(CommandContext& context, const importFlags& flags) {
  // The pack is checked whole before anything is written.
  LUMVEX_TRY_ASSIGN(const modpack::PackImport pack, modpack::ReadPackForImport(context.args.front(), flags.side));
  const std::filesystem::path dir = flags.dir.empty() ? std::filesystem::path(".") : std::filesystem::path(flags.dir);
  LUMVEX_TRY(recoverKilledRun(context, dir));
  LUMVEX_TRY(refuseExistingManifest(dir));
  LUMVEX_TRY_ASSIGN(const std::vector<std::filesystem::path> created, MakeDirectories(dir));
  auto imported = importInto(context, pack, dir);
  // A project that was not made leaves no folder for it behind.
  if (!imported || !*imported) {
    for (auto made = created.rbegin(); made != created.rend(); ++made) (void)RemoveDirectory(*made);
  }
  if (!imported) return Fail(std::move(imported).error());
  return {};
}

}  // namespace

void RegisterImportCommand(CommandTree& tree) {
  auto flags = std::make_shared<importFlags>();
  CLI::App& app = tree.Add(
      {.use = "import FILE.mrpack",
       .shortText = "Create a project from a Modrinth pack (.mrpack)",
       .longText = "Create a project from a Modrinth pack: lumvex.toml and lumvex.lock from the pack's index, its "
                   "files downloaded and verified, then its overrides put in place.\n"
                   "With --offline, the pack's files come from the download cache and, since Modrinth cannot be "
                   "asked which projects they are of, become local packages.",
       .example = "  lumvex import pack.mrpack\n  lumvex import pack.mrpack --dir server --side server --yes",
       .minArgs = 1,
       .asks = true,
       .fetchesFiles = true,
       .worksOffline = true,
       .run = [flags](CommandContext& context) { return importCmdExecutor(context, *flags); },
       .arguments = {.files = "mrpack"},
       .flagWords = {{"side", {"client", "server"}}}});
  app.add_option("--dir", flags->dir, "the folder of the new project (default the current one)")->type_name("a folder");
  app.add_option("--side", flags->side, "the side the project is for: client or server (default client)");
}

}  // namespace lumvex::cli
