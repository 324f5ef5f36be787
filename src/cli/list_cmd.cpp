#include "cli/commands.h"
#include "cli/package_listing.h"

namespace lumvex::cli {
namespace {

struct ListFlags {
  bool tree = false;
  bool json = false;
};

Result<void> listCmdExecutor(CommandContext& context, const ListFlags& flags) {
  LUMVEX_TRY_ASSIGN(const project::Lock lock, project::LoadLock());
  if (flags.json) {
    context.console.Out() << PackageJson(lock);
  } else {
    const std::optional<std::size_t> columns = context.console.Columns();
    if (flags.tree) {
      context.console.Out() << PackageTree(lock);
    } else {
      context.console.Out() << (columns ? FittedPackageTable(lock, *columns) : PackageTable(lock));
    }
  }
  return {};
}

}  // namespace

void RegisterListCommand(CommandTree& tree) {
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
