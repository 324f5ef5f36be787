/*
 * Prints the packages of lumvex.lock as JSON, as a tree or as a table, and writes no file. The
 * first two forms are made from the lock alone; the table also loads the manifest and the install
 * record, so that mod IDs can be read out of the installed jars.
 */
#include "cli/commands.h"
#include "cli/package_listing.h"

#include <algorithm>

#include "jarmeta/read_jar.h"
#include "project/install_record.h"
#include "project/manifest.h"

namespace lumvex::cli {
namespace {

struct ListFlags {
  bool tree = false;
  bool json = false;
};

// The mod IDs the installed files of Modrinth projects declare where they
// differ from the project's slug: the name the loader and its crash logs
// use. A file that cannot be read shows none.
ModIDs modIDsBesideSlugs(const project::Lock& lock, const project::InstallRecord& record, std::string_view platform) {
  ModIDs modIDs;
  // Lock and install record are joined by path. A package without a record entry, or whose entry
  // has no slug, has nothing to compare and is skipped.
  for (const project::Package& package : lock.Packages) {
    const auto file = std::ranges::find(record.Files, package.Path, &project::InstalledFile::Path);
    if (file == record.Files.end() || file->Slug.empty()) continue;
    auto metadata = jarmeta::ReadJarMetadata(package.Path, platform);
    if (!metadata || metadata->mods.empty()) continue;
    // Only the first mod a jar declares is compared with the slug.
    const std::string& id = metadata->mods.front().id;
    if (id != file->Slug) modIDs[package.Path] = id;
  }
  return modIDs;
}

Result<void> listCmdExecutor(CommandContext& context, const ListFlags& flags) {
  LUMVEX_TRY_ASSIGN(const project::Lock lock, project::LoadLock());
  // --json is tested first, so it wins when --tree is given too.
  if (flags.json) {
    context.console.Out() << PackageJson(lock);
  } else if (flags.tree) {
    context.console.Out() << PackageTree(lock);
  } else {
    LUMVEX_TRY_ASSIGN(const project::Manifest manifest, project::LoadManifest());
    LUMVEX_TRY_ASSIGN(const project::InstallRecordFile record, project::ReadInstallRecord());
    const ModIDs modIDs = modIDsBesideSlugs(lock, record.record, manifest.Project.Platform);
    // Without a known width the table is printed in full, neither shortened nor cut.
    const std::optional<std::size_t> columns = context.console.Columns();
    context.console.Out() << (columns ? FittedPackageTable(lock, *columns, modIDs) : PackageTable(lock, modIDs));
  }
  return {};
}

}  // namespace

void RegisterListCommand(CommandTree& tree) {
  // The options below bind to these fields and the callback reads them after parsing; its copy of
  // the pointer keeps them alive once registration returns.
  auto flags = std::make_shared<ListFlags>();
  CLI::App& app = tree.Add({.use = "list",
                            .shortText = "List the installed packages",
                            .longText = "List the packages lumvex.lock records, with what requires each one, "
                                        "without the network.",
                            .example = "  lumvex list\n  lumvex list --tree\n  lumvex list --json",
                            .preRun = requireManifest,
                            .run = [flags](CommandContext& context) { return listCmdExecutor(context, *flags); }});
  app.add_flag("--tree", flags->tree, "show the dependency tree");
  app.add_flag("--json", flags->json, "print one JSON document");
}

}  // namespace lumvex::cli
