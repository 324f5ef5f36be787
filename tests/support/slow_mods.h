#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_http_server.h"
#include "support/fake_modrinth.h"

namespace lumvex::testing {

// Mods whose downloads are slow enough to be watched side by side: each
// file is `fileSize` bytes of 'x' that `files` sends 16 KiB at a time, a
// `pause` between pieces.
class SlowMods {
 public:
  SlowMods(std::size_t fileSize, std::chrono::milliseconds pause);

  // Adds to `modrinth` one mod for each letter, "Mod<letter>" with the slug
  // `slugPrefix` + letter and one version "Ver<letter>" (1.0, fabric,
  // Minecraft 1.21.1) whose file "<slug>.jar" comes from this server.
  // Returns the slugs.
  std::vector<std::string> Add(FakeModrinth& modrinth, const std::string& slugPrefix, std::string_view letters);

 private:
  std::size_t fileSize_;
  FakeHttpServer files_;
};

}  // namespace lumvex::testing
