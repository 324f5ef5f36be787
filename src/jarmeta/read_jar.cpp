/*
 * Collects the mods a jar declares, together with those of the jars nested in it. Both public
 * functions check the zip signature, wrap their source, a path or bytes in memory, in an
 * EntryReader and start readArchive with a fresh budget. readArchive fetches the metadata entries,
 * parses the first one present in the platform's order, appends its mods to `out`, then unpacks
 * the listed jars and calls itself on them. The budget and `out` are passed by reference, so the
 * whole tree of jars shares them.
 */
#include "jarmeta/read_jar.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <vector>

#include "base/files.h"
#include "jarmeta/jar_archive.h"
#include "jarmeta/metadata_readers.h"

namespace lumvex::jarmeta {
namespace {

// Metadata is a few kilobytes; a bundled jar may be a whole library. A
// bundled jar is read into memory, one at a time on each level, and what
// all of them of one file unpack to is bounded, so a jar made to unpack
// without end costs a bounded amount of memory and time.
constexpr std::int64_t kMetadataLimit = 1 << 20;
// 64 MiB for a single bundled jar and 256 MiB for those of one file together, counted in unpacked
// bytes.
constexpr std::int64_t kBundledJarLimit = 64 << 20;
constexpr std::int64_t kBundledBudget = 256 << 20;
// Jar-in-jar nests a level or two in practice.
constexpr int kMaxNesting = 4;

constexpr std::string_view kFabric = "fabric.mod.json";
constexpr std::string_view kQuilt = "quilt.mod.json";
constexpr std::string_view kForge = "META-INF/mods.toml";
constexpr std::string_view kNeoForge = "META-INF/neoforge.mods.toml";
constexpr std::string_view kJarJar = "META-INF/jarjar/metadata.json";
constexpr std::string_view kPaperPlugin = "paper-plugin.yml";
constexpr std::string_view kPlugin = "plugin.yml";

// The metadata entries a loader reads, in the order it prefers them.
std::vector<std::string_view> metadataEntriesFor(std::string_view platform) {
  if (platform == "fabric") return {kFabric};
  if (platform == "quilt") return {kQuilt, kFabric};
  if (platform == "forge") return {kForge};
  if (platform == "neoforge") return {kNeoForge, kForge};
  if (platform == "paper" || platform == "purpur" || platform == "folia") return {kPaperPlugin, kPlugin};
  if (platform == "spigot" || platform == "bukkit") return {kPlugin};
  // For other platforms the more specific descriptor still comes ahead of its fallback:
  // neoforge.mods.toml before mods.toml, paper-plugin.yml before plugin.yml.
  return {kFabric, kQuilt, kNeoForge, kForge, kPaperPlugin, kPlugin};
}

Result<EntryMetadata> readEntry(std::string_view entry, const std::string& text) {
  if (entry == kFabric) return ReadFabricModJson(text);
  if (entry == kQuilt) return ReadQuiltModJson(text);
  if (entry == kForge) return ReadForgeModsToml(text, MetadataFormat::Forge);
  if (entry == kNeoForge) return ReadForgeModsToml(text, MetadataFormat::NeoForge);
  // What is left are the two YAML descriptors, so an entry name added to metadataEntriesFor needs
  // its own branch above or it is parsed as a plugin.
  return ReadPluginYaml(text, entry == kPaperPlugin);
}

using EntryReader = std::function<Result<EntryTexts>(const std::set<std::string>&, std::int64_t)>;

Result<void> readArchive(const EntryReader& readEntries, const std::string& name, std::string_view platform,
                         const std::string& bundledAt, int depth, std::int64_t& budget, JarMetadata& out) {
  const std::vector<std::string_view> entries = metadataEntriesFor(platform);
  // The jar-in-jar list is asked for along with the descriptors, so that one call to the reader
  // brings them together; it is used only next to a Forge or NeoForge descriptor.
  std::set<std::string> wanted(entries.begin(), entries.end());
  wanted.emplace(kJarJar);
  LUMVEX_TRY_ASSIGN(const EntryTexts texts, readEntries(wanted, kMetadataLimit));
  EntryMetadata metadata;
  for (std::string_view entry : entries) {
    const auto text = texts.find(std::string(entry));
    if (text == texts.end()) continue;
    // The first entry found decides: if quilt.mod.json is malformed the read fails, and
    // fabric.mod.json is not tried in its place.
    auto read = readEntry(entry, text->second);
    if (!read) return Fail(Error::Wrap(fmt::format("{} of {}", entry, name), std::move(read).error()));
    metadata = std::move(*read);
    // Forge and NeoForge list their bundled jars apart from the mods.
    if ((entry == kForge || entry == kNeoForge) && texts.contains(std::string(kJarJar))) {
      auto jarJar = ReadForgeJarJar(texts.at(std::string(kJarJar)));
      if (!jarJar) return Fail(Error::Wrap(fmt::format("{} of {}", kJarJar, name), std::move(jarJar).error()));
      metadata.bundledJars = std::move(jarJar->bundledJars);
    }
    break;
  }
  // The jar's own mods go out before the recursion below, which gives the parent-first order of
  // JarMetadata.
  for (DeclaredMod& mod : metadata.mods) {
    mod.bundledAt = bundledAt;
    out.mods.push_back(std::move(mod));
  }
  if (metadata.bundledJars.empty()) return {};
  // The outer file is depth 0, so jars at depths 1 to 4 are read, and one at depth 4 that lists
  // jars of its own fails.
  if (depth >= kMaxNesting) return Fail(fmt::format("{} bundles jars more than {} levels deep", name, kMaxNesting));
  // The set drops a path listed twice, which would otherwise be unpacked and charged twice, and
  // makes the order that of the sorted paths.
  for (const std::string& jar : std::set<std::string>(metadata.bundledJars.begin(), metadata.bundledJars.end())) {
    const std::string jarName = fmt::format("{}!/{}", name, jar);
    if (budget <= 0)
      return Fail(fmt::format("the jars bundled in {} unpack to more than {} bytes", name, kBundledBudget));
    // With 200 MiB already spent, 56 MiB of the budget is left and replaces the 64 MiB limit.
    LUMVEX_TRY_ASSIGN(EntryTexts bundled, readEntries({jar}, std::min(kBundledJarLimit, budget)));
    const auto bytes = bundled.find(jar);
    // A jar listed but not there is the loader's to complain about; it
    // declares nothing here.
    if (bytes == bundled.end() || !HasZipSignature(bytes->second)) continue;
    budget -= static_cast<std::int64_t>(bytes->second.size());
    // `at` leaves out the outer file, unlike `jarName`: b.jar inside a.jar gives "a.jar!/b.jar"
    // here.
    const std::string at = bundledAt.empty() ? jar : bundledAt + "!/" + jar;
    // The lambda refers to the unpacked bytes in `bundled`, which must stay alive until the
    // recursive call returns.
    const EntryReader nested = [&](const std::set<std::string>& names, std::int64_t limit) {
      return ReadZipEntries(bytes->second, jarName, names, limit);
    };
    LUMVEX_TRY(readArchive(nested, jarName, platform, at, depth + 1, budget, out));
  }
  return {};
}

}  // namespace

Result<JarMetadata> ReadJarMetadata(const std::filesystem::path& path, std::string_view platform) {
  LUMVEX_TRY_ASSIGN(const FileDescriptor file, OpenRegularFile(path));
  std::array<char, 4> start{};
  // A file shorter than four bytes gives a smaller n, and only the bytes read are compared with
  // the signature.
  LUMVEX_TRY_ASSIGN(const std::size_t n, ReadSome(file, start, path));
  JarMetadata out;
  if (!HasZipSignature(std::string_view(start.data(), n))) return out;
  const EntryReader entries = [&](const std::set<std::string>& names, std::int64_t limit) {
    return ReadZipEntries(path, names, limit);
  };
  std::int64_t budget = kBundledBudget;
  LUMVEX_TRY(readArchive(entries, path.generic_string(), platform, "", 0, budget, out));
  return out;
}

// The entry reader refers to `bytes` and `name` without copying them; both are needed only until
// this call returns.
Result<JarMetadata> ReadJarBytes(std::string_view bytes, const std::string& name, std::string_view platform) {
  JarMetadata out;
  if (!HasZipSignature(bytes)) return out;
  const EntryReader entries = [&](const std::set<std::string>& names, std::int64_t limit) {
    return ReadZipEntries(bytes, name, names, limit);
  };
  std::int64_t budget = kBundledBudget;
  LUMVEX_TRY(readArchive(entries, name, platform, "", 0, budget, out));
  return out;
}

}  // namespace lumvex::jarmeta
