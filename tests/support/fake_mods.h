#pragma once

#include <string>
#include <vector>

#include "support/fake_modrinth.h"

namespace lumvex::testing {

// Adds a project whose versions run on Minecraft 1.21.1, fabric and both
// sides unless they say otherwise.
inline void AddProjectOnFabric(FakeModrinth& modrinth, FakeProject project, std::vector<FakeVersion> versions) {
  const std::string id = project.id;
  modrinth.AddProject(std::move(project));
  for (FakeVersion& version : versions) {
    if (version.gameVersions.empty()) version.gameVersions = {"1.21.1"};
    if (version.loaders.empty()) version.loaders = {"fabric"};
    if (version.environment.empty()) version.environment = "client_and_server";
    modrinth.AddVersion(id, std::move(version));
  }
}

// A mod "<title>" with the ID `id`, the slug "slug-<id>" and one version
// "<id>1" (1.0, fabric, Minecraft 1.21.1) holding `file`.
inline void AddMod(FakeModrinth& modrinth, const std::string& id, const std::string& title, FakeFile file,
                   std::vector<FakeDependency> dependencies = {}) {
  AddProjectOnFabric(
      modrinth, {.id = id, .slug = "slug-" + id, .title = title},
      {{.id = id + "1", .versionNumber = "1.0", .files = {std::move(file)}, .dependencies = std::move(dependencies)}});
}

}  // namespace lumvex::testing
