#pragma once

#include <string>
#include <vector>

namespace lumvex::jarmeta {

// The file a mod or plugin declares itself in; it decides the syntax of
// its version ranges and the namespace of its IDs.
enum class MetadataFormat { Fabric, Quilt, Forge, NeoForge, Plugin };

// Which grammar a declared version range is written in.
enum class RangeSyntax {
  Fabric,  // semantic-version predicates: ">=1.2 <2", "~1.20.1", "1.20.x"
  Maven,   // Maven ranges: "[1.20,1.21)", "[47,)"
  None,    // plugins name no versions
};

RangeSyntax RangeSyntaxOf(MetadataFormat format);

// A mod ID another mod refers to, with the version range it names in its
// loader's syntax (empty or "*" for any version).
struct ModReference {
  std::string id;
  std::vector<std::string> ranges;  // any one of them is enough; none means any
};

// One mod (or plugin) as a file declares it.
struct DeclaredMod {
  MetadataFormat format = MetadataFormat::Fabric;
  std::string id;  // a plugin's name
  std::string version;
  std::vector<std::string> provides;  // further IDs it stands in for
  std::vector<ModReference> depends;  // required
  std::vector<ModReference> breaks;   // must not be present
  std::string apiVersion;             // a plugin's api-version
  // Where it sits: empty for the file's own metadata, else the path of the
  // bundled jar inside the file ("META-INF/jars/a.jar", nested ones joined
  // by "!/").
  std::string bundledAt;
};

// What one file declares: the mods of its metadata followed by those of the
// jars it bundles, depth first. Empty for a file that declares nothing.
struct JarMetadata {
  std::vector<DeclaredMod> mods;
};

}  // namespace lumvex::jarmeta
