#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "jarmeta/mod_metadata.h"

namespace lumvex::jarmeta {

// What one metadata entry declares: its mods, and the paths inside the same
// archive of the jars it bundles.
struct EntryMetadata {
  std::vector<DeclaredMod> mods;
  std::vector<std::string> bundledJars;
};

// Each reader takes the text of its entry and fails with a message that says
// what is wrong with it; none throws.
Result<EntryMetadata> ReadFabricModJson(std::string_view text);                         // fabric.mod.json
Result<EntryMetadata> ReadQuiltModJson(std::string_view text);                          // quilt.mod.json
Result<EntryMetadata> ReadForgeModsToml(std::string_view text, MetadataFormat format);  // [neoforge.]mods.toml
Result<EntryMetadata> ReadForgeJarJar(std::string_view text);                           // META-INF/jarjar/metadata.json
Result<EntryMetadata> ReadPluginYaml(std::string_view text, bool paper);                // plugin.yml, paper-plugin.yml

}  // namespace lumvex::jarmeta
