#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "install/environment.h"
#include "install/plan.h"
#include "install/removals.h"
#include "project/manifest.h"

namespace lumvex::install {

// A jar whose metadata is checked: where it is (or will be) in the project,
// and where its bytes are now (a staged download's temporary file).
struct checkedJar {
  std::string path;
  std::filesystem::path content;
};

// One thing the jars' metadata says about the set of files.
struct jarFinding {
  // A problem keeps the game from starting; a warning may not.
  bool problem = true;
  // "duplicate-mod-id", "breaks" and "missing-mod" (problems);
  // "game-version", "loader-version", "api-version" and
  // "unreadable-metadata" (warnings).
  std::string kind;
  std::string path;  // the file it is about
  std::string message;
};

// What a check looks at: every finding, or only the problems a download
// cannot mend (two files in place that provide one mod ID, one that breaks
// another), which the files in place show before anything is downloaded.
enum class jarCheckScope { Everything, LastingProblems };

// Checks the jars as one set: the mods and plugins they declare (bundled
// ones included) against each other, the game, the loader and the
// project's versions.
std::vector<jarFinding> checkJars(const project::Manifest& manifest, const std::vector<checkedJar>& jars,
                                  jarCheckScope scope);

// The jars of the mods and plugins folders that stay in place through the
// plan: all of them but those it downloads anew or removes, the user's own
// included.
std::vector<checkedJar> jarsStaying(const project::Manifest& manifest, const std::vector<PackagePlan>& plans,
                                    const RemovalPlan& removals);

// Whether the file at `path` is one the checks read: a jar in the mods or
// plugins folder.
bool isCheckedJar(const project::Manifest& manifest, std::string_view path);

// Prints each finding as "Problem: ..." or "Warning: ...", one a line.
void printJarFindings(std::ostream& out, const std::vector<jarFinding>& findings);

// The error that stops a run for the problems among `findings`, or none.
Result<void> stopForProblems(const std::vector<jarFinding>& findings);

// The checks of a run before its question: the problems the files in place
// cause are shown with the plan, and stop the run. Nothing when the run's
// environment does not check jars.
Result<void> checkJarsInPlace(Environment& env, const project::Manifest& manifest,
                              const std::vector<PackagePlan>& plans, const RemovalPlan& removals);

}  // namespace lumvex::install
