#include "project/manifest.h"

#include <fmt/format.h>

#include <limits>

#include "base/files.h"
#include "base/quote.h"
#include "project/toml_edit.h"
#include "project/toml_reader.h"
#include "project/toml_writer.h"

namespace lumvex::project {
namespace {

void addIfNotEmpty(TomlTable& table, std::string key, const std::string& value) {
  if (!value.empty()) table.AddText(std::move(key), value);
}

TomlTable projectTable(const Project& project) {
  TomlTable table;
  table.AddText("name", project.Name).AddText("minecraft", project.Minecraft).AddText("platform", project.Platform);
  addIfNotEmpty(table, "platform_version", project.PlatformVersion);
  table.AddText("side", project.Side);
  addIfNotEmpty(table, "channel", project.Channel);
  return table;
}

TomlTable pathsTable(const Paths& paths) {
  TomlTable table;
  addIfNotEmpty(table, "mods", paths.Mods);
  addIfNotEmpty(table, "resource_packs", paths.ResourcePacks);
  addIfNotEmpty(table, "datapacks", paths.Datapacks);
  addIfNotEmpty(table, "shaders", paths.Shaders);
  addIfNotEmpty(table, "plugins", paths.Plugins);
  return table;
}

Result<TomlTable> manifestDocument(const Manifest& manifest) {
  TomlTable document;
  document.AddInteger("version", manifest.Version);
  document.AddTable("project", projectTable(manifest.Project));
  if (manifest.Paths) document.AddTable("paths", pathsTable(*manifest.Paths));
  if (manifest.Dependencies) {
    TomlTable dependencies;
    for (const auto& [name, entry] : *manifest.Dependencies) {
      LUMVEX_TRY_ASSIGN(std::string text, entry.MarshalTOML());
      dependencies.AddVerbatim(name, std::move(text));
    }
    document.AddTable("dependencies", std::move(dependencies));
  }
  return document;
}

Result<void> readProject(const TomlTableReader& reader, Project& project) {
  LUMVEX_TRY(reader.Text("name", project.Name));
  LUMVEX_TRY(reader.Text("minecraft", project.Minecraft));
  LUMVEX_TRY(reader.Text("platform", project.Platform));
  LUMVEX_TRY(reader.Text("platform_version", project.PlatformVersion));
  LUMVEX_TRY(reader.Text("side", project.Side));
  LUMVEX_TRY(reader.Text("channel", project.Channel));
  return ValidateChannel(project.Channel);
}

Result<void> readPaths(const TomlTableReader& reader, Paths& paths) {
  LUMVEX_TRY(reader.Text("mods", paths.Mods));
  LUMVEX_TRY(reader.Text("resource_packs", paths.ResourcePacks));
  LUMVEX_TRY(reader.Text("datapacks", paths.Datapacks));
  LUMVEX_TRY(reader.Text("shaders", paths.Shaders));
  return reader.Text("plugins", paths.Plugins);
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
    dependencies.emplace(name, std::move(entry));
  }
  return {};
}

Result<Manifest> readManifest(const TomlSource& source) {
  const TomlTableReader root(source, source.Root(), "");
  Manifest manifest;
  std::int64_t version = 0;
  LUMVEX_TRY(root.Integer("version", 0, std::numeric_limits<std::uint16_t>::max(), version));
  manifest.Version = static_cast<std::uint16_t>(version);

  LUMVEX_TRY_ASSIGN(const auto project, root.Table("project"));
  if (project) LUMVEX_TRY(readProject(*project, manifest.Project));

  LUMVEX_TRY_ASSIGN(const auto paths, root.Table("paths"));
  if (paths) LUMVEX_TRY(readPaths(*paths, manifest.Paths.emplace()));

  LUMVEX_TRY_ASSIGN(const auto dependencies, root.Table("dependencies"));
  if (dependencies) LUMVEX_TRY(readDependencies(*dependencies, manifest.Dependencies.emplace()));
  return manifest;
}

}  // namespace

Result<std::string> EncodeManifest(const Manifest& manifest, std::string* rewriteNotice) {
  LUMVEX_TRY_ASSIGN(const TomlTable wanted, manifestDocument(manifest));
  LUMVEX_TRY_ASSIGN(std::string laidOut, WriteToml(wanted));
  if (!manifest.Source) return laidOut;

  const TomlSource& source = *manifest.Source;
  LUMVEX_TRY_ASSIGN(const Manifest loaded, readManifest(source));
  LUMVEX_TRY_ASSIGN(const TomlTable before, manifestDocument(loaded));
  // A file in lumvex's own layout holds nothing but the declaration, so it
  // is laid out anew: the bytes are exactly those lumvex always wrote.
  LUMVEX_TRY_ASSIGN(const std::string ownLayout, WriteToml(before));
  if (ownLayout == source.Text()) return laidOut;

  auto edited = EditTomlText(source, before, wanted);
  if (edited) return std::move(edited).value();
  if (rewriteNotice != nullptr) {
    *rewriteNotice = fmt::format("{}; the whole file is written in lumvex's layout", edited.error().Message());
  }
  return laidOut;
}

project::Paths Manifest::GetPath() const { return Paths.value_or(project::Paths{}); }

void Manifest::SetDependency(const std::string& name, Dependency entry) {
  if (!Dependencies) Dependencies.emplace();
  (*Dependencies)[name] = std::move(entry);
}

Result<Manifest> LoadManifest() {
  const std::filesystem::path path(kManifestPath);
  LUMVEX_TRY_ASSIGN(std::string text, ReadTomlFile(path));
  return DecodeManifest(std::move(text), path.filename().string());
}

Result<Manifest> DecodeManifest(std::string text, std::string origin) {
  LUMVEX_TRY_ASSIGN(TomlSource source, TomlSource::Parse(std::move(text), std::move(origin)));
  LUMVEX_TRY_ASSIGN(Manifest manifest, readManifest(source));
  manifest.Source = std::make_shared<const TomlSource>(std::move(source));
  return manifest;
}

}  // namespace lumvex::project
