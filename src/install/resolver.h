#pragma once

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "install/compatibility.h"
#include "install/plan.h"
#include "modrinth/client.h"
#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::install {

// What the lock holds for a project a run keeps: its version and file.
struct lockedChoice {
  std::string versionID;
  std::string sha512;
  // A package the run may move: its version is not kept, but it moves to no
  // older version while one at least as new suits the project, and without
  // a channel to no version less stable than this one.
  bool moves = false;
  // The kind its file was installed as, which a project that ships more
  // than one kind keeps (see AdmitsKind).
  std::string kind;
  // The sides a pack put it on (see checkProject).
  Side packed = Side::None;
  std::string versionNumber;
  std::string versionType;  // as the lock keeps it: empty for a release or an older lock
};
// By project ID.
using keptVersions = std::map<std::string, lockedChoice>;

// The kind and the sides the lock holds for each of its Modrinth packages,
// no version kept (a run that keeps versions adds them).
keptVersions LockedPlacements(const project::Lock& lock);

// The kind the lock holds for the project, when its record admits it, in
// place of the kind ProjectKind gave it.
void keepLockedKind(const keptVersions& kept, modrinth::DetailedProject& project);
// The sides a pack put the project on; none when the lock holds no such
// word of it.
Side packedSides(const keptVersions& kept, const std::string& projectID);

// The version type of the version a package has installed, as a channel's
// name: the lock's, else the type the service lists for that version (a
// lock written before types were kept), else "release".
std::string installedType(const lockedChoice& locked, const std::vector<modrinth::Version>& listed);

// Whether a version is older than the one installed, by their version
// numbers (jarmeta::CompareVersions).
bool olderThanInstalled(const modrinth::Version& version, const lockedChoice& locked);
// The versions of the list that are not.
std::vector<modrinth::Version> notOlderThan(const std::vector<modrinth::Version>& versions, const lockedChoice& locked);

// A pin that met a project already chosen at another version.
struct pinConflict {
  std::string projectID;
  std::string title;
  std::string chosenID;
  std::string chosenNumber;
  std::string pinnedID;
};

// Turns project identities into the closed set of project versions of one
// install run: each wanted project with its chosen version, plus every
// project those versions require, each once. One resolver per run.
// What a run gives its resolver besides the manifest.
struct resolverChoices {
  // Projects reached without a pin take the version held here while the
  // manifest still accepts it; every other one is chosen by the rules.
  keptVersions kept;
  // Choices the run may take without asking, by project ID: the lock's
  // packages kept at their versions (lockedChoices). One is taken for a
  // project reached without a pin, or with a pin of that very version,
  // while the manifest accepts it; otherwise the project is asked for.
  std::map<std::string, FullProject> held;
  // The channels of manifest entries, by project ID.
  std::map<std::string, std::string> channels;
};

class resolver {
 public:
  resolver(std::stop_token stop, const project::Manifest& manifest, modrinth::Client& client,
           resolverChoices choices = {})
      : stop_(std::move(stop)),
        manifest_(manifest),
        client_(client),
        kept_(std::move(choices.kept)),
        held_(std::move(choices.held)),
        channels_(std::move(choices.channels)) {}
  // Ends the guesses still running (see askAhead) and waits for them.
  ~resolver();
  resolver(const resolver&) = delete;
  resolver& operator=(const resolver&) = delete;

  // Makes sure the project `ref` is chosen: at exactly `versionID` when it
  // is not empty, otherwise at the first compatible version. `direct` marks
  // a project wanted by the user or the manifest.
  Result<void> resolve(const std::string& ref, const std::string& versionID, bool direct);

  // Resolves a manifest dependency with its version constraint: empty or
  // "*" for any version, otherwise an exact version ID or number.
  Result<void> resolveManifestDependency(const std::string& projectID, const std::string& constraint);

  // Every project chosen so far, by project ID.
  const std::map<std::string, FullProject>& resolved() const { return resolved_; }
  std::map<std::string, FullProject> takeResolved() { return std::move(resolved_); }
  // The references whose resolution is in progress.
  const std::map<std::string, std::string>& visiting() const { return visiting_; }
  // Told each time a project is chosen, with the number chosen so far.
  void onChosen(std::function<void(std::size_t)> told) { onChosen_ = std::move(told); }
  // The project a manifest entry names among the held choices: by its
  // project_id, else by its name as a project ID or slug; none when no
  // held choice is the one.
  std::optional<std::string> heldProjectOf(const std::string& name, const project::Dependency& entry) const;
  // One line each time a project had no version of its channel and took
  // a less stable one.
  const std::vector<std::string>& notices() const { return notices_; }
  // Set when a pin met a project already chosen at another version: a
  // choice the walk made earlier might have to be taken back.
  const std::optional<pinConflict>& conflict() const { return conflict_; }

 private:
  // Puts the kept version of chosen.Project into chosen.Version when the
  // list (already filtered by Minecraft version) holds it and the manifest
  // accepts it.
  bool keepVersion(const std::vector<modrinth::Version>& versions, FullProject& chosen) const;
  // The rules' choice for a project reached without a pin, within its
  // channel (see applicableInChannel); `notice` hears of a fallback.
  Result<void> chooseVersion(const std::vector<modrinth::Version>& versions, FullProject& chosen,
                             const std::function<void(const std::string&)>& notice) const;
  Result<modrinth::Version> pinnedVersion(const modrinth::DetailedProject& project, const std::string& versionID);
  // The held choice for `ref`, when the run may take it (see held).
  const FullProject* heldChoice(const std::string& ref, const std::string& versionID) const;
  // The choice for `ref` from the service's answers: the project, and its
  // version `versionID`, else the kept version or the rules' choice.
  Result<FullProject> askedChoice(const std::string& ref, const std::string& versionID);
  // dependencyIdentity, from the held choices when one has the version.
  Result<std::string> identityOf(const modrinth::VersionDependency& dependency);
  // Sends the requests the walk will make for the required dependencies of
  // a version that are not asked for yet, so that their answers are on the
  // way while the walk goes on, and for each starts guessAhead. The walk
  // still takes every decision in its own order; ahead of it, the subtree
  // below a dependency is asked for as soon as the answers above it are in,
  // rather than when the walk, depth first, gets there.
  void askAhead(const modrinth::Version& version);
  // On a thread of its own: once the answers for the dependency
  // `projectID` (pinned to `versionID` when not empty) are in, works out the
  // version the walk will choose for it by the same rules, and asks ahead
  // for that version's dependencies. A guess only sends requests.
  void guessAhead(const std::string& projectID, const std::string& versionID);
  Result<void> followDependencies(const FullProject& chosen);

  std::stop_token stop_;
  const project::Manifest& manifest_;
  modrinth::Client& client_;
  keptVersions kept_;
  std::map<std::string, FullProject> held_;
  std::map<std::string, std::string> channels_;
  std::map<std::string, FullProject> resolved_;
  // With the title of the project each names once it is known.
  std::map<std::string, std::string> visiting_;
  std::function<void(std::size_t)> onChosen_;
  std::vector<std::string> notices_;
  std::optional<pinConflict> conflict_;
  std::stop_source ending_;
  std::mutex aheadMutex_;
  std::set<std::string> askedAhead_;        // projects chosen or asked ahead; guarded by aheadMutex_
  std::vector<std::future<void>> guesses_;  // guarded by aheadMutex_
};

// The project with this ID or slug, its ProjectType replaced by the kind the
// install rules use (ProjectKind for the manifest's platform).
Result<modrinth::DetailedProject> fetchProject(std::stop_token stop, modrinth::Client& client,
                                               const project::Manifest& manifest, const std::string& ref);

// The ID of the version a pinned manifest constraint names in the list:
// the first whose ID equals it, or else the first whose number does.
std::optional<std::string> pinnedVersionID(const std::vector<modrinth::Version>& versions,
                                           const std::string& constraint);
// The failure when none does.
Error noPinnedVersion(const project::Manifest& manifest, const modrinth::DetailedProject& project,
                      const std::string& constraint);

// Whether a manifest constraint names a version (neither empty nor "*").
bool IsPinnedConstraint(std::string_view constraint);

// The version list filter every version lookup of a run uses: the
// manifest's Minecraft version alone, changelogs left out.
modrinth::GetVersionsReq versionsFilter(const project::Manifest& manifest);

// Whether a dependency of a version is one the resolver follows.
bool isRequiredDependency(const modrinth::VersionDependency& dependency);

// The project a dependency names: its project ID, or the project of the
// version it names when it names only a version (one GetVersion call).
// Empty when it names neither.
Result<std::string> dependencyIdentity(std::stop_token stop, modrinth::Client& client,
                                       const modrinth::VersionDependency& dependency);

// The lock's dependency edges of a chosen version: required, optional and
// untyped dependencies, pointing at the version each project got in this
// run, sorted by project ID, then version ID.
std::vector<project::PackageDependency> packageDependencies(const std::map<std::string, FullProject>& byID,
                                                            const modrinth::Version& version);

}  // namespace lumvex::install
