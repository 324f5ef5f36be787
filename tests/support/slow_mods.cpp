/*
 * Serves jars that arrive slowly, so that a download lasts long enough for a test to act during
 * it. One handler answers every matching .jar path with the same filler bytes, and Add() registers
 * mods at the fake service whose files point to it. The size and digest given there have to match
 * what the handler sends.
 */
#include "support/slow_mods.h"

#include <algorithm>
#include <thread>

#include "support/digest.h"

namespace lumvex::testing {

SlowMods::SlowMods(std::size_t fileSize, std::chrono::milliseconds pause) : fileSize_(fileSize) {
  static constexpr std::size_t kPiece = 16 * 1024;
  // Size and pause are captured by value because the handler runs after the constructor's
  // parameters are gone.
  files_.Server().Get(R"(/.+\.jar)", [fileSize, pause](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(fileSize, "application/java-archive",
                             [fileSize, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // The last piece is cut to what remains: 40000 bytes go out as
                               // 16384, 16384 and 7232, with a pause before each.
                               const std::string piece(std::min(kPiece, fileSize - offset), 'x');
                               std::this_thread::sleep_for(pause);
                               return sink.write(piece.data(), piece.size());
                             });
  });
}

std::vector<std::string> SlowMods::Add(FakeModrinth& modrinth, const std::string& slugPrefix,
                                       std::string_view letters) {
  // One digest serves all the mods, since their contents are identical.
  const std::string digest = HexSHA512(std::string(fileSize_, 'x'));
  std::vector<std::string> slugs;
  for (const char letter : letters) {
    const std::string id = std::string("Mod") + letter;
    const std::string slug = slugPrefix + letter;
    modrinth.AddProject({.id = id, .slug = slug, .title = std::string("Mod ") + letter});
    modrinth.AddVersion(id, {.id = std::string("Ver") + letter,
                             .versionNumber = "1.0",
                             .gameVersions = {"1.21.1"},
                             .loaders = {"fabric"},
                             .environment = "client_and_server",
                             .files = {{.filename = slug + ".jar",
                                        .url = files_.BaseURL() + "/" + slug + ".jar",
                                        .sha512 = digest,
                                        .size = static_cast<std::int64_t>(fileSize_)}}});
    slugs.push_back(slug);
  }
  return slugs;
}

}  // namespace lumvex::testing
