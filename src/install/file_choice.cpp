/*
 * Settles which file of a version gets installed. A sole primary file wins, then a sole file; when
 * several files leave the matter open, selectApplicableFile turns to a numbered question on the
 * console and writes the answer into the plan.
 */
#include "install/file_choice.h"

#include <fmt/format.h>

#include "base/quote.h"
#include "prompt/prompt.h"

namespace lumvex::install {

Result<modrinth::VersionFiles> applicableFile(const modrinth::Version& version) {
  const modrinth::VersionFiles* primary = nullptr;
  for (const modrinth::VersionFiles& file : version.Files) {
    if (!file.Primary) continue;
    if (primary != nullptr) {
      return Fail(fmt::format("version {} has multiple primary files", quote(version.VersionNumber)));
    }
    // The loop goes on after the first primary so that a second one is noticed.
    primary = &file;
  }
  if (primary != nullptr) return *primary;
  if (version.Files.size() == 1) return version.Files.front();
  if (version.Files.empty()) return Fail(fmt::format("version {} has no files", quote(version.VersionNumber)));
  return Fail(fmt::format("version {} has multiple files and no unambiguous primary", quote(version.VersionNumber)));
}

Result<void> selectApplicableFile(prompt::Console& console, PackagePlan& plan) {
  plan.File = {};
  const modrinth::Version& version = plan.Project.Version;
  Result<modrinth::VersionFiles> chosen = applicableFile(version);
  // The error ends the call here only for a version with no files. With two or more, whether none
  // or several are primary, the error is dropped and the user is asked.
  if (chosen || version.Files.size() <= 1) {
    if (!chosen) return Fail(chosen.error());
    plan.File = std::move(*chosen);
    return {};
  }
  console.Out() << fmt::format("Version {} of {} provides multiple files:\n", Printable(version.VersionNumber),
                               Printable(plan.Project.Project.Title));
  for (std::size_t i = 0; i < version.Files.size(); ++i) {
    console.Out() << fmt::format("  [{}] {}\n", i + 1, Printable(version.Files[i].Filename));
  }
  LUMVEX_TRY_ASSIGN(std::uint8_t answer, prompt::Choice(console, "Select file: ", version.Files.size()));
  // The list counts from 1, so 0 must be refused before answer - 1 is used as an index.
  if (answer < 1 || answer > version.Files.size()) {
    return Fail(fmt::format("selection must be between 1 and {}", version.Files.size()));
  }
  plan.File = version.Files[answer - 1];
  return {};
}

}  // namespace lumvex::install
