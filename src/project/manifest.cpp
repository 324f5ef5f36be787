/*
 * Reads the manifest from TOML and turns it back into text, keeping the user's own layout where it
 * can. Decoding parses the text, reads the tables in readManifest and then attaches the parsed
 * source to the result. Encoding builds a document of the wanted declaration and, when a source is
 * attached, a second one from that source, and edits the text by the difference between them. Both
 * documents come from manifestDocument, so they differ only where the declarations do.
 */
#include "project/manifest.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <utility>

#include "base/files.h"
#include "base/quote.h"
#include "project/kinds.h"
#include "project/project_names.h"
#include "project/toml_edit.h"
#include "project/toml_fields.h"
#include "project/toml_reader.h"
#include "project/toml_writer.h"

namespace lumvex::project {

constexpr auto fieldsOf(std::type_identity<Project>) {
  using fields::text;
  using fields::Written;
  return std::to_array({
      text<&Project::Name>("name"),
      text<&Project::Minecraft>("minecraft"),
      text<&Project::Platform>("platform"),
      text<&Project::PlatformVersion>("platform_version", Written::NotEmpty),
      text<&Project::Side>("side"),
      text<&Project::Channel>("channel", Written::NotEmpty),
  });
}

// The [paths] table: one directory for each kind, in the table of kinds.
template <std::size_t... I>
constexpr auto pathFields(std::index_sequence<I...>) {
  // The member pointer is a template argument and must be a constant, which a run-time loop could
  // not supply, hence the index pack. Index 1 gives text<&Paths::ResourcePacks>("resource_packs").
  // A kind added to kKinds gets its field here without further change.
  return std::to_array({fields::text<kKinds[I]->configured>(kKinds[I]->pathsKey, fields::Written::NotEmpty)...});
}

constexpr auto fieldsOf(std::type_identity<Paths>) { return pathFields(std::make_index_sequence<kKinds.size()>{}); }

namespace {

// The optional tables follow the optionals: an absent one is left out, while a present but empty
// one is still added, so the two states stay distinct.
Result<TomlTable> manifestDocument(const Manifest& manifest) {
  TomlTable document;
  document.AddInteger("version", manifest.Version);
  document.AddTable("project", fields::WriteFields(manifest.Project));
  if (manifest.Paths) document.AddTable("paths", fields::WriteFields(*manifest.Paths));
  if (manifest.Dependencies) {
    TomlTable dependencies;
    for (const auto& [name, entry] : *manifest.Dependencies) {
      // The entry produces its own TOML text, which is why it is added verbatim. One entry that
      // fails to marshal fails the whole document.
      LUMVEX_TRY_ASSIGN(std::string text, entry.MarshalTOML());
      dependencies.AddVerbatim(name, std::move(text));
    }
    document.AddTable("dependencies", std::move(dependencies));
  }
  return document;
}

Result<void> readProject(const TomlTableReader& reader, Project& project) {
  LUMVEX_TRY_ASSIGN(fields::FieldsRead<Project> read, fields::ReadFields<Project>(reader));
  project = std::move(read.record);
  // The record is already stored when the channel is checked. On a refusal readManifest returns
  // the error and drops the partly filled manifest.
  return ValidateChannel(project.Channel);
}

// Each value is read from its source text, so only the forms the writer
// produces are accepted.
Result<void> readDependencies(const TomlTableReader& reader, std::map<std::string, Dependency>& dependencies) {
  const TomlSource& source = reader.Source();
  for (const auto& [key, node] : reader.Node()) {
    const std::string name(key.str());
    const std::string context = "dependency " + quote(name);
    auto text = source.RawText(node);
    if (!text) return Fail(source.WrapAt(node, context, std::move(text).error()));
    Dependency entry;
    if (auto read = entry.UnmarshalTOML(*text); !read) {
      return Fail(source.WrapAt(node, context, std::move(read).error()));
    }
    entry.Path = NormalPath(entry.Path);
    // TOML forbids a key twice in one table, so emplace has no earlier entry to keep in place of
    // this one.
    dependencies.emplace(name, std::move(entry));
  }
  return {};
}

Result<Manifest> readManifest(const TomlSource& source) {
  const TomlTableReader root(source, source.Root(), "");
  Manifest manifest;
  std::int64_t version = 0;
  // The bounds are those of the 16-bit field, so the cast below loses nothing: 65535 fits, 65536
  // is out of range.
  LUMVEX_TRY(root.Integer("version", 0, std::numeric_limits<std::uint16_t>::max(), version));
  manifest.Version = static_cast<std::uint16_t>(version);

  LUMVEX_TRY_ASSIGN(const auto project, root.Table("project"));
  if (project) LUMVEX_TRY(readProject(*project, manifest.Project));

  LUMVEX_TRY_ASSIGN(const auto paths, root.Table("paths"));
  if (paths) {
    LUMVEX_TRY_ASSIGN(fields::FieldsRead<Paths> read, fields::ReadFields<Paths>(*paths));
    manifest.Paths = std::move(read.record);
  }

  LUMVEX_TRY_ASSIGN(const auto dependencies, root.Table("dependencies"));
  // The map is created before any entry is read, so an empty [dependencies] table gives an empty
  // map, not an absent one.
  if (dependencies) LUMVEX_TRY(readDependencies(*dependencies, manifest.Dependencies.emplace()));
  return manifest;
}

}  // namespace

Result<std::string> EncodeManifest(const Manifest& manifest, std::string* rewriteNotice) {
  LUMVEX_TRY_ASSIGN(const TomlTable wanted, manifestDocument(manifest));
  // Laid out first because three of the exits below return it: no source, a source already in this
  // layout, and an edit that could not be made.
  LUMVEX_TRY_ASSIGN(std::string laidOut, WriteToml(wanted));
  if (!manifest.Source) return laidOut;

  const TomlSource& source = *manifest.Source;
  // The manifest may have changed since it was loaded, so the declaration as it stood in the file
  // is read again from the source.
  LUMVEX_TRY_ASSIGN(const Manifest loaded, readManifest(source));
  LUMVEX_TRY_ASSIGN(const TomlTable before, manifestDocument(loaded));
  // A file in lumvex's own layout holds nothing but the declaration, so it
  // is laid out anew: the bytes are exactly those lumvex always wrote.
  LUMVEX_TRY_ASSIGN(const std::string ownLayout, WriteToml(before));
  if (ownLayout == source.Text()) return laidOut;

  auto edited = EditTomlText(source, before, wanted);
  if (edited) return std::move(edited).value();
  // A failed edit is no error for the caller, who still gets a complete text. The notice is
  // written only here, so it keeps its old value on the other paths.
  if (rewriteNotice != nullptr) {
    *rewriteNotice = fmt::format("{}; the whole file is written in lumvex's layout", edited.error().Message());
  }
  return laidOut;
}

// The type is qualified because the member Paths hides its name inside the struct.
project::Paths Manifest::GetPath() const { return Paths.value_or(project::Paths{}); }

void Manifest::SetDependency(const std::string& name, Dependency entry) {
  if (!Dependencies) Dependencies.emplace();
  // Held in the one form a decoded entry's path has, so that the entry
  // compares equal to itself read back.
  entry.Path = NormalPath(entry.Path);
  (*Dependencies)[name] = std::move(entry);
}

const std::map<std::string, Dependency>::value_type* Manifest::FindEntryOf(std::string_view projectID,
                                                                           std::string_view slug) const {
  if (!Dependencies) return nullptr;
  // Bound by reference, so the address returned is that of the map's own element; it is valid
  // while that entry stays in the map.
  for (const auto& named : *Dependencies) {
    if (EntryNamesProject(named.first, named.second, projectID, slug)) return &named;
  }
  return nullptr;
}

Result<Manifest> LoadManifest() {
  const std::filesystem::path path(kManifestPath);
  LUMVEX_TRY_ASSIGN(std::string text, ReadTomlFile(path));
  return DecodeManifest(std::move(text), path.filename().string());
}

Result<Manifest> DecodeManifest(std::string text, std::string origin) {
  LUMVEX_TRY_ASSIGN(TomlSource source, TomlSource::Parse(std::move(text), std::move(origin)));
  LUMVEX_TRY_ASSIGN(Manifest manifest, readManifest(source));
  // The source can be moved only after readManifest has used it. The manifest read from it holds
  // its own strings, so the move leaves nothing dangling.
  manifest.Source = std::make_shared<const TomlSource>(std::move(source));
  return manifest;
}

}  // namespace lumvex::project
