#include "install/solver.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/quote.h"
#include "install/channel.h"
#include "install/compatibility.h"

namespace lumvex::install {
namespace {

// One choice: a project at a version, both by ID.
struct term {
  std::string projectID;
  std::string versionID;
  auto operator<=>(const term&) const = default;
};

// A dependency of a version that the search heeds, its project worked out.
struct edge {
  std::string projectID;
  std::string versionID;      // empty: any version
  bool incompatible = false;  // otherwise required
};

struct candidate {
  modrinth::Version version;
  // Worked out when the candidate is first tried: a dependency that names
  // only a version costs a request.
  std::vector<edge> edges;
  bool edgesKnown = false;
};

// What the search knows of one project: its candidates in the order they
// are tried.
struct projectRecords {
  modrinth::DetailedProject project;
  std::vector<candidate> candidates;
};

// Why one candidate could not be chosen.
enum class causeKind {
  manifestPin,       // the manifest pins the project to another version
  pinnedBy,          // `other` requires another version of the project
  requiresOther,     // the candidate requires `version` of a project chosen (or pinned) at `other`
  incompatibleWith,  // the candidate declares `other` incompatible
  incompatibleFrom,  // `other` declares the candidate incompatible
  learned,           // a dead end found before: `nogood`
};

struct cause {
  causeKind kind;
  term other;
  std::string version;
  std::size_t nogood = 0;
};

// Choices that cannot all hold, found when `exhausted` was left without a
// candidate: every one of its candidates had a cause, and `need` (when set)
// is the chosen version that required it.
struct nogood {
  std::vector<term> terms;
  std::string exhausted;
  std::optional<term> need;
  std::vector<std::pair<std::size_t, cause>> causes;
};

struct decision {
  std::string projectID;
  std::size_t index;
  const projectRecords* records;  // of projectID, held by the search for its life
};

struct pending {
  std::string projectID;
  std::optional<term> need;
};

// What an explanation has named, for the step it proposes.
struct explanationNotes {
  std::vector<std::string> pins;
  std::vector<std::string> wanted;
  std::set<std::string> projects;
};

void addOnce(std::vector<std::string>& list, const std::string& text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

std::string joinedWithOr(const std::vector<std::string>& texts) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += i + 1 == texts.size() ? " or " : ", ";
    joined += texts[i];
  }
  return joined;
}

class search {
 public:
  search(std::stop_token stop, const project::Manifest& manifest, modrinth::Client& client, const keptVersions& kept,
         const std::vector<wantedProject>& wanted)
      : stop_(std::move(stop)), manifest_(manifest), client_(client), kept_(kept), wanted_(wanted) {}

  Result<solution> run() {
    LUMVEX_TRY(readPins());
    for (;;) {
      const std::optional<pending> next = nextUndecided();
      if (!next) return chosen();
      LUMVEX_TRY_ASSIGN(std::optional<std::size_t> dead, decide(*next));
      if (dead && nogoods_[*dead].terms.empty()) return unsolvable(*dead);
    }
  }

 private:
  // The manifest's pins as version IDs, matched as the walk matches them.
  Result<void> readPins() {
    for (const wantedProject& w : wanted_) {
      if (!IsPinnedConstraint(w.constraint)) continue;
      const auto context = fmt::format("resolve manifest dependency {}", quote(w.entry));
      auto versions = client_.GetVersions(stop_, w.projectID, versionsFilter(manifest_));
      if (!versions) return Fail(Error::Wrap(context, std::move(versions).error()));
      for (const auto& v : *versions) numbers_[v.ID] = v.VersionNumber;
      // Loaded now: a pin may be named in an explanation before its
      // project is decided.
      auto records = load(w.projectID);
      if (!records) return Fail(Error::Wrap(context, std::move(records).error()));
      std::optional<std::string> pinned = pinnedVersionID(*versions, w.constraint);
      if (!pinned) return Fail(Error::Wrap(context, noPinnedVersion(manifest_, (*records)->project, w.constraint)));
      pins_[w.projectID] = *pinned;
    }
    return {};
  }

  Result<projectRecords*> load(const std::string& projectID) {
    if (auto it = records_.find(projectID); it != records_.end()) return &it->second;
    projectRecords records;
    LUMVEX_TRY_ASSIGN(records.project, fetchProject(stop_, client_, manifest_, projectID));
    keepLockedKind(kept_, records.project);
    const Side packed = packedSides(kept_, records.project.ID);
    LUMVEX_TRY_ASSIGN(std::vector<modrinth::Version> versions,
                      client_.GetVersions(stop_, records.project.ID, versionsFilter(manifest_)));
    const auto locked = kept_.find(records.project.ID);
    std::vector<modrinth::Version> accepted;
    for (const modrinth::Version& version : versions) {
      numbers_[version.ID] = version.VersionNumber;
      if (checkProject(manifest_, FullProject{records.project, version, false}, packed)) accepted.push_back(version);
    }
    putOwnLoaderFirst(accepted, manifest_, records.project);
    // A package the run moves tries the versions at least as new as the
    // installed one first: an older one only where the others allow no
    // solution.
    if (locked != kept_.end() && locked->second.moves) {
      std::ranges::stable_partition(
          accepted, [&](const modrinth::Version& version) { return !olderThanInstalled(version, locked->second); });
    }
    for (modrinth::Version& version : versionsWithin(accepted, leastStable(projectID, versions, accepted))) {
      candidate c{std::move(version), {}};
      if (locked != kept_.end() && !locked->second.moves && c.version.ID == locked->second.versionID) {
        records.candidates.insert(records.candidates.begin(), std::move(c));
      } else {
        records.candidates.push_back(std::move(c));
      }
    }
    return &records_.emplace(projectID, std::move(records)).first->second;
  }

  // The least stable version type a project's candidates may have: its
  // channel, or the next less stable type that has an accepted version;
  // without a channel, that of the version installed when the run moves it.
  int leastStable(const std::string& projectID, const std::vector<modrinth::Version>& listed,
                  const std::vector<modrinth::Version>& accepted) const {
    const wantedProject* w = wantedEntry(projectID);
    const std::string channel = channelOf(manifest_, w ? w->channel : "");
    int stability = StabilityOf("alpha");
    if (!channel.empty()) {
      stability = StabilityOf(channel);
    } else if (const auto locked = kept_.find(projectID); locked != kept_.end() && locked->second.moves) {
      stability = StabilityOf(installedType(locked->second, listed));
    }
    while (stability < StabilityOf("alpha") && versionsWithin(accepted, stability).empty()) ++stability;
    return stability;
  }

  Result<std::vector<edge>> edgesOf(const modrinth::DetailedProject& project, const modrinth::Version& version) {
    std::vector<edge> edges;
    for (const modrinth::VersionDependency& dependency : version.Dependencies) {
      const bool required = isRequiredDependency(dependency);
      if (!required && dependency.DependencyType != "incompatible") continue;
      LUMVEX_TRY_ASSIGN(std::string identity, dependencyIdentity(stop_, client_, dependency));
      if (identity.empty()) {
        if (!required) continue;
        return Fail(
            fmt::format("project {} contains a required dependency without a project identity", quote(project.Title)));
      }
      edges.push_back({identity, dependency.VersionID, !required});
    }
    return edges;
  }

  // A version a dependency pins that the project's list did not offer
  // (it may not list the Minecraft version): a candidate when it passes
  // the tests a pinned version passes.
  Result<void> offerPinned(projectRecords& records, const std::string& versionID) {
    const auto& candidates = records.candidates;
    if (std::ranges::any_of(candidates, [&](const candidate& c) { return c.version.ID == versionID; })) return {};
    if (!fetchedPins_.insert(versionID).second) return {};
    LUMVEX_TRY_ASSIGN(modrinth::Version version, client_.GetVersion(stop_, versionID));
    numbers_[version.ID] = version.VersionNumber;
    const bool belongs = version.ProjectId.empty() || version.ProjectId == records.project.ID;
    const bool supported =
        std::ranges::find(version.GameVersions, manifest_.Project.Minecraft) != version.GameVersions.end();
    if (!belongs || !supported ||
        !checkProject(manifest_, FullProject{records.project, version, false},
                      packedSides(kept_, records.project.ID))) {
      return {};
    }
    records.candidates.push_back({std::move(version), {}});
    return {};
  }

  static const candidate& chosenCandidate(const decision& d) { return d.records->candidates[d.index]; }
  term termOf(const decision& d) const { return {d.projectID, chosenCandidate(d).version.ID}; }

  bool isChosen(const term& t) const {
    const auto at = position_.find(t.projectID);
    return at != position_.end() && chosenCandidate(trail_[at->second]).version.ID == t.versionID;
  }
  // A manifest pin holds in every solution, so it never needs undoing.
  bool isFact(const term& t) const {
    const auto pin = pins_.find(t.projectID);
    return pin != pins_.end() && pin->second == t.versionID;
  }

  // The first project not decided yet, in the order the walk meets them:
  // the wanted projects in turn, each followed depth first through the
  // required dependencies of the versions chosen.
  std::optional<pending> nextUndecided() const {
    std::unordered_set<std::string_view> seen;
    seen.reserve(records_.size() + wanted_.size());
    for (const wantedProject& w : wanted_) {
      if (auto found = visit(w.projectID, nullptr, seen)) return found;
    }
    return std::nullopt;
  }

  // `parent`: the choice whose version requires the project, if any.
  std::optional<pending> visit(const std::string& projectID, const decision* parent,
                               std::unordered_set<std::string_view>& seen) const {
    if (!seen.insert(projectID).second) return std::nullopt;
    const auto at = position_.find(projectID);
    if (at == position_.end()) {
      return pending{projectID, parent ? std::optional<term>(termOf(*parent)) : std::nullopt};
    }
    const decision& d = trail_[at->second];
    for (const edge& e : chosenCandidate(d).edges) {
      if (e.incompatible) continue;
      if (auto found = visit(e.projectID, &d, seen)) return found;
    }
    return std::nullopt;
  }

  // Chooses the first candidate of the project that nothing rules out; when
  // every one is ruled out, learns why and goes back to the latest choice
  // among the reasons. Returns the nogood learned, if any.
  Result<std::optional<std::size_t>> decide(const pending& next) {
    LUMVEX_TRY_ASSIGN(projectRecords * records, load(next.projectID));
    // What the versions chosen say of this project, in the order chosen.
    std::vector<std::pair<const decision*, const edge*>> said;
    for (const decision& d : trail_) {
      for (const edge& e : chosenCandidate(d).edges) {
        if (e.projectID == next.projectID) said.emplace_back(&d, &e);
      }
    }
    for (const auto& [d, e] : said) {
      if (!e->incompatible && !e->versionID.empty()) LUMVEX_TRY(offerPinned(*records, e->versionID));
    }
    std::vector<std::pair<std::size_t, cause>> causes;
    for (std::size_t i = 0; i < records->candidates.size(); ++i) {
      candidate& c = records->candidates[i];
      if (!c.edgesKnown) {
        LUMVEX_TRY_ASSIGN(c.edges, edgesOf(records->project, c.version));
        c.edgesKnown = true;
      }
      std::optional<cause> against = ruledOut(next.projectID, c, said);
      if (!against) {
        position_[next.projectID] = trail_.size();
        trail_.push_back({next.projectID, i, records});
        return std::optional<std::size_t>{};
      }
      causes.emplace_back(i, std::move(*against));
    }
    return std::optional<std::size_t>{learn(next, std::move(causes))};
  }

  std::optional<cause> ruledOut(const std::string& projectID, const candidate& c,
                                const std::vector<std::pair<const decision*, const edge*>>& said) const {
    if (const auto pin = pins_.find(projectID); pin != pins_.end() && pin->second != c.version.ID) {
      return cause{causeKind::manifestPin, {projectID, pin->second}, {}};
    }
    for (const auto& [d, e] : said) {
      if (e->incompatible && (e->versionID.empty() || e->versionID == c.version.ID)) {
        return cause{causeKind::incompatibleFrom, termOf(*d), e->versionID};
      }
      if (!e->incompatible && !e->versionID.empty() && e->versionID != c.version.ID) {
        return cause{causeKind::pinnedBy, termOf(*d), e->versionID};
      }
    }
    for (const edge& e : c.edges) {
      std::optional<term> other;
      if (const auto at = position_.find(e.projectID); at != position_.end()) {
        other = termOf(trail_[at->second]);
      } else if (const auto pin = pins_.find(e.projectID); pin != pins_.end()) {
        other = term{e.projectID, pin->second};
      }
      if (!other) continue;
      if (e.incompatible && (e.versionID.empty() || e.versionID == other->versionID)) {
        return cause{causeKind::incompatibleWith, *other, e.versionID};
      }
      if (!e.incompatible && !e.versionID.empty() && e.versionID != other->versionID) {
        return cause{causeKind::requiresOther, *other, e.versionID};
      }
    }
    const term self{projectID, c.version.ID};
    if (const auto known = nogoodsWith_.find(self); known != nogoodsWith_.end()) {
      for (std::size_t k : known->second) {
        const auto& terms = nogoods_[k].terms;
        if (std::ranges::all_of(terms, [&](const term& t) { return t == self || isChosen(t); })) {
          return cause{causeKind::learned, {}, {}, k};
        }
      }
    }
    return std::nullopt;
  }

  std::size_t learn(const pending& next, std::vector<std::pair<std::size_t, cause>> causes) {
    const projectRecords& records = records_.at(next.projectID);
    std::set<term> terms;
    const auto add = [&](const term& t) {
      if (!isFact(t)) terms.insert(t);
    };
    if (next.need) add(*next.need);
    for (const auto& [index, c] : causes) {
      if (c.kind == causeKind::learned) {
        const term self{next.projectID, records.candidates[index].version.ID};
        for (const term& t : nogoods_[c.nogood].terms) {
          if (t != self) add(t);
        }
      } else if (c.kind != causeKind::manifestPin) {
        add(c.other);
      }
    }
    const std::size_t k = nogoods_.size();
    nogoods_.push_back({{terms.begin(), terms.end()}, next.projectID, next.need, std::move(causes)});
    for (const term& t : terms) nogoodsWith_[t].push_back(k);

    // Back to the latest choice among the reasons: every choice made after
    // it was made with the dead end still ahead.
    std::size_t latest = 0;
    for (const term& t : terms) latest = std::max(latest, position_.at(t.projectID));
    if (!terms.empty()) {
      while (trail_.size() > latest) {
        position_.erase(trail_.back().projectID);
        trail_.pop_back();
      }
    }
    return k;
  }

  solution chosen() const {
    std::set<std::string> direct;
    for (const wantedProject& w : wanted_) direct.insert(w.projectID);
    solution found{.found = true};
    for (const decision& d : trail_) {
      const projectRecords& records = records_.at(d.projectID);
      found.chosen[records.project.ID] =
          FullProject{records.project, chosenCandidate(d).version, !direct.contains(d.projectID)};
    }
    return found;
  }

  // Texts of the explanation.
  std::string title(const std::string& projectID) const { return Printable(records_.at(projectID).project.Title); }
  std::string number(const std::string& versionID) const {
    const auto known = numbers_.find(versionID);
    return Printable(known == numbers_.end() ? versionID : known->second);
  }
  std::string named(const term& t) const { return fmt::format("{} {}", title(t.projectID), number(t.versionID)); }
  const wantedProject* wantedEntry(const std::string& projectID) const {
    const auto w = std::ranges::find(wanted_, projectID, &wantedProject::projectID);
    return w == wanted_.end() ? nullptr : &*w;
  }
  std::string entryName(const std::string& projectID) const {
    const wantedProject* w = wantedEntry(projectID);
    return w ? Printable(w->entry) : title(projectID);
  }
  std::string pinned(const term& t, explanationNotes& notes) const {
    addOnce(notes.pins, entryName(t.projectID));
    return fmt::format("lumvex.toml pins {} to {}", title(t.projectID), number(t.versionID));
  }
  // The other side of a cause: a pin of the manifest or a choice made.
  std::string heldBy(const term& t, explanationNotes& notes) const {
    return isFact(t) ? pinned(t, notes) : fmt::format("{} is chosen", named(t));
  }
  std::string incompatibleText(const term& declaring, const std::string& otherProject,
                               const std::string& otherVersion) const {
    return fmt::format("{} is incompatible with {}", named(declaring),
                       otherVersion.empty() ? title(otherProject) : named({otherProject, otherVersion}));
  }

  std::string fact(const cause& c, const term& self, explanationNotes& notes) const {
    switch (c.kind) {
      case causeKind::manifestPin:
        return pinned(c.other, notes);
      case causeKind::pinnedBy:
        return fmt::format("{} requires {} {}", heldBy(c.other, notes), title(self.projectID), number(c.version));
      case causeKind::requiresOther:
        return fmt::format("{} requires {} {} and {}", named(self), title(c.other.projectID), number(c.version),
                           heldBy(c.other, notes));
      case causeKind::incompatibleWith:
        return incompatibleText(self, c.other.projectID, c.version) +
               (isFact(c.other) ? fmt::format(", which {}", pinned(c.other, notes)) : "");
      case causeKind::incompatibleFrom:
        return incompatibleText(c.other, self.projectID, c.version);
      case causeKind::learned:
        break;
    }
    return {};
  }

  static void say(std::vector<std::string>& lines, const std::string& because, const std::string& conclusion) {
    lines.push_back(
        fmt::format("{} {}, {} cannot be installed.", lines.empty() ? "Because" : "And because", because, conclusion));
  }

  // Lines showing why nogood k holds, the last one concluding that
  // `conclusion` cannot be installed.
  void explain(std::size_t k, const std::string& conclusion, std::vector<std::string>& lines,
               explanationNotes& notes) const {
    const nogood& g = nogoods_[k];
    const projectRecords& records = records_.at(g.exhausted);
    notes.projects.insert(g.exhausted);
    if (g.need) notes.projects.insert(g.need->projectID);
    for (const auto& [index, c] : g.causes) {
      const term self{g.exhausted, records.candidates[index].version.ID};
      if (c.kind != causeKind::learned) notes.projects.insert(c.other.projectID);
      if (c.kind == causeKind::learned) {
        explain(c.nogood, named(self), lines, notes);
      } else {
        say(lines, fact(c, self, notes), named(self));
      }
    }
    std::string because = fmt::format(
        "no {}version of {} supports Minecraft {} on {}", g.causes.empty() ? "" : "other ", title(g.exhausted),
        Printable(manifest_.Project.Minecraft), Printable(NormalizedPlatform(manifest_.Project.Platform)));
    if (g.need) {
      because = fmt::format("{} requires {} and {}", named(*g.need), title(g.exhausted), because);
    } else if (const wantedProject* w = wantedEntry(g.exhausted); w && conclusion != entryName(g.exhausted)) {
      // Wanted itself, it rules out what the conclusion names.
      addOnce(notes.wanted, entryName(g.exhausted));
      because = fmt::format("{} {} and {}", w->inManifest ? "lumvex.toml lists" : "the command adds",
                            entryName(g.exhausted), because);
    }
    say(lines, because, conclusion);
  }

  Result<solution> unsolvable(std::size_t k) const {
    const nogood& g = nogoods_[k];
    const std::string conclusion = g.need ? named(*g.need) : entryName(g.exhausted);
    const std::string removal = g.need ? entryName(g.need->projectID) : entryName(g.exhausted);
    explanationNotes notes;
    solution none;
    explain(k, conclusion, none.explanation, notes);
    std::string step;
    if (!notes.pins.empty()) {
      step = fmt::format("Change the pin of {}, or remove {}.", joinedWithOr(notes.pins), removal);
    } else {
      std::vector<std::string> entries{removal};
      for (const std::string& entry : notes.wanted) addOnce(entries, entry);
      step = fmt::format("Remove {}.", joinedWithOr(entries));
    }
    none.explanation.back() += " " + step;
    none.named = std::move(notes.projects);
    return none;
  }

  std::stop_token stop_;
  const project::Manifest& manifest_;
  modrinth::Client& client_;
  const keptVersions& kept_;
  const std::vector<wantedProject>& wanted_;

  // Node-based: decisions point at the records.
  std::unordered_map<std::string, projectRecords> records_;
  std::map<std::string, std::string> numbers_;  // version ID to version number
  std::set<std::string> fetchedPins_;
  std::map<std::string, std::string> pins_;  // project ID to the version ID the manifest pins
  std::vector<decision> trail_;
  std::unordered_map<std::string, std::size_t> position_;  // project ID to its place in trail_
  std::vector<nogood> nogoods_;
  std::map<term, std::vector<std::size_t>> nogoodsWith_;
};

}  // namespace

Result<solution> solve(std::stop_token stop, const project::Manifest& manifest, modrinth::Client& client,
                       const keptVersions& kept, const std::vector<wantedProject>& wanted) {
  return search(std::move(stop), manifest, client, kept, wanted).run();
}

bool holdsIncompatibleVersions(const std::map<std::string, FullProject>& chosen) {
  for (const auto& [id, fp] : chosen) {
    for (const modrinth::VersionDependency& dependency : fp.Version.Dependencies) {
      if (dependency.DependencyType != "incompatible") continue;
      if (const auto other = chosen.find(dependency.ProjectID); other != chosen.end()) {
        if (dependency.VersionID.empty() || dependency.VersionID == other->second.Version.ID) return true;
      } else if (!dependency.VersionID.empty() && dependency.ProjectID.empty()) {
        for (const auto& [otherID, otherFP] : chosen) {
          if (otherFP.Version.ID == dependency.VersionID) return true;
        }
      }
    }
  }
  return false;
}

}  // namespace lumvex::install
