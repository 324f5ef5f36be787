// Packs as their authors publish them, built from the shapes of real
// indexes: each is imported for a client and for a server, the project it
// makes is one the other commands take as it is, and its export gives back
// what the pack said of every file it installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <filesystem>
#include <optional>
#include <set>

#include "cli_fixture.h"
#include "project/lock.h"
#include "support/digest.h"
#include "support/mrpack.h"
#include "support/shown_path.h"

namespace lumvex::cli {
namespace {

using namespace lumvex::testing;
namespace json = boost::json;

// A Fabric mod for the client alone, and a resource pack, a shader pack and
// a project shipping a mod and a data pack, each with one version for
// Fabric 1.21.1.
const CatalogueMod kZoom{{.id = "Zm00mPrj", .slug = "zoom", .title = "Zoom"}, "Zm10Vid1", "1.0", 4096};
const FakeProject kFaithful{.id = "Rp0Faith", .slug = "faithful", .title = "Faithful", .projectType = "resourcepack"};
const FakeProject kChatHelper{
    .id = "Rp0ChatH", .slug = "chat-helper", .title = "Chat Reporting Helper", .projectType = "resourcepack"};
const FakeProject kShader{.id = "Sh0Compl", .slug = "complementary", .title = "Complementary", .projectType = "shader"};
const FakeProject kTerralith{.id = "Dp0Terra", .slug = "terralith", .title = "Terralith"};
// A data pack and nothing else, which the service types "mod".
const FakeProject kVanillaTweaks{
    .id = "Dp0Tweak", .slug = "vanilla-tweaks", .title = "Vanilla Tweaks", .projectType = "datapack"};

// Which sides of a pack install a file, as flags.
using Sides = unsigned;
constexpr Sides kOnClient = 1;
constexpr Sides kOnServer = 2;
constexpr Sides kOnBoth = 3;

// One file of an index, in the shape a real pack gives it.
struct Entry {
  std::string path;
  const FakeFile* file;
  std::string type;  // the lock's type of its package
  Sides sides = kOnBoth;
  std::optional<json::object> env;  // none: no "env" member
  bool sha1 = true;
  bool sha512 = true;
  bool sizeKnown = true;          // false: "fileSize": 0
  bool foreignHostFirst = false;  // a second address, off the hosts packs may use, listed first
  bool url = false;               // not on Modrinth: a "url" package, exported as a download again
};

struct Pack {
  std::string name;
  std::vector<Entry> entries;
  std::vector<std::string> duplicated;                         // paths listed twice, the same each time
  std::vector<std::pair<std::string, std::string>> overrides;  // path in "overrides/", bytes
};

json::object env(const std::string& client, const std::string& server) {
  json::object sides;
  if (!client.empty()) sides["client"] = client;
  if (!server.empty()) sides["server"] = server;
  return sides;
}

json::object indexEntry(const Entry& entry) {
  json::object hashes;
  if (entry.sha1) hashes["sha1"] = entry.file->sha1;
  if (entry.sha512) hashes["sha512"] = entry.file->sha512;
  json::object file{{"path", entry.path}, {"hashes", hashes}};
  if (entry.env) file["env"] = *entry.env;
  json::array downloads{json::value(entry.file->url)};
  if (entry.foreignHostFirst) downloads.insert(downloads.begin(), json::value("https://mirror.example.com/x.jar"));
  file["downloads"] = downloads;
  file["fileSize"] = entry.sizeKnown ? entry.file->size : 0;
  return file;
}

std::string indexOf(const Pack& pack) {
  json::array files;
  for (const Entry& entry : pack.entries) {
    files.push_back(indexEntry(entry));
    if (std::ranges::find(pack.duplicated, entry.path) != pack.duplicated.end()) files.push_back(indexEntry(entry));
  }
  return json::serialize(json::object{{"formatVersion", 1},
                                      {"game", "minecraft"},
                                      {"versionId", "1.0.0"},
                                      {"name", pack.name},
                                      {"files", files},
                                      {"dependencies", {{"minecraft", "1.21.1"}, {"fabric-loader", "0.16.9"}}}});
}

const json::object* fileAt(const json::array& files, const std::string& path) {
  for (const json::value& file : files) {
    if (file.as_object().at("path").as_string() == path) return &file.as_object();
  }
  return nullptr;
}

class PackFidelityTest : public CommandTest {
 protected:
  PackFidelityTest() : CommandTest({kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD}) {
    addVersion(kZoom.project, {kZoom.versionID, kZoom.versionNumber, {"1.21.1"}, {"fabric"}, "client_only"},
               FileName(kZoom), FileBytes(kZoom));
    addVersion(kFaithful, {"RpFaith1", "1.21", {"1.21.1"}, {"minecraft"}}, "Faithful-1.21.zip", "faithful pixels");
    addVersion(kChatHelper, {"RpChat01", "1.0", {"1.21.1"}, {"minecraft"}, "client_and_server"}, "chat-helper.zip",
               "chat helper pixels");
    addVersion(kShader, {"ShCompl1", "r5.2", {"1.21.1"}, {"iris"}}, "Complementary_r5.2.zip", "shader code");
    // The project's newest version is its mod, which the rules alone would
    // take in a Fabric project.
    addVersion(kTerralith, {"DpTerDat", "2.5.8", {"1.21.1"}, {"datapack"}}, "Terralith_v2.5.8.zip", "terralith data");
    addVersion(kVanillaTweaks, {"DpTweak1", "1.0", {"1.21.1"}, {"datapack"}}, "tweaks.zip", "tweaks data");
    // A file of no project, which a pack can carry all the same.
    files_["custom"] = modrinth_.AddFile("custom.jar", "a jar from elsewhere");
    files_["sha1-only"] = modrinth_.AddFile("sha1-only.jar", "a jar its pack knows by its SHA-1");
    modrinth_.ReleaseVersion(kTerralith.id, {"DpTerMod",
                                             "2.5.8-fabric",
                                             {"1.21.1"},
                                             {"fabric"},
                                             "client_and_server",
                                             {modrinth_.AddFile("Terralith-fabric.jar", "terralith mod")}});
  }

  void addVersion(const FakeProject& project, FakeVersion version, const std::string& name, const std::string& bytes) {
    modrinth_.AddProject(project);
    files_[version.id] = modrinth_.AddFile(name, bytes);
    version.files = {files_[version.id]};
    modrinth_.AddVersion(project.id, version);
  }

  const FakeFile* file(const std::string& versionID) const { return &files_.at(versionID); }

  std::vector<Pack> packs() const {
    const std::string datapack = "world/datapacks/Terralith_v2.5.8.zip";
    return {
        {"Sides",
         {{"mods/" + FileName(kZoom), file(kZoom.versionID), "mod", kOnClient, env("required", "unsupported")},
          {"mods/" + FileName(kSodium), file(kSodium.versionID), "mod", kOnClient, env("optional", "unsupported")},
          {"mods/" + FileName(kSkyHUD), file(kSkyHUD.versionID), "mod", kOnBoth, env("required", "")},
          {"mods/" + FileName(kFabricAPI), file(kFabricAPI.versionID), "mod", kOnBoth, env("optional", "required")},
          {"mods/" + FileName(kClothConfigLatest), file(kClothConfigLatest.versionID), "mod", kOnBoth, std::nullopt}}},
        {"Kinds",
         {{datapack, file("DpTerDat"), "datapack", kOnBoth, env("required", "required")},
          {"world/datapacks/tweaks.zip", file("DpTweak1"), "datapack", kOnBoth, std::nullopt},
          {"resourcepacks/Faithful-1.21.zip", file("RpFaith1"), "resourcepack", kOnClient,
           env("required", "unsupported")},
          {"resourcepacks/chat-helper.zip", file("RpChat01"), "resourcepack", kOnBoth, env("required", "required")},
          // Left to the side rules, which give no server a shader.
          {"shaderpacks/Complementary_r5.2.zip", file("ShCompl1"), "shader", kOnClient, std::nullopt}}},
        {"Hashes, sizes and hosts",
         {{"mods/" + FileName(kSodium), file(kSodium.versionID), "mod", kOnClient, env("required", "unsupported"),
           /*sha1=*/true, /*sha512=*/false},
          {"mods/" + FileName(kFabricAPI), file(kFabricAPI.versionID), "mod", kOnBoth, std::nullopt, false, true},
          {"mods/" + FileName(kZoom), file(kZoom.versionID), "mod", kOnClient, env("required", "unsupported"), true,
           true,
           /*sizeKnown=*/false},
          {"mods/" + FileName(kClothConfigLatest), file(kClothConfigLatest.versionID), "mod", kOnBoth,
           env("required", "required"), true, true, true, /*foreignHostFirst=*/true},
          {"mods/custom.jar", file("custom"), "mod", kOnBoth, std::nullopt, true, true, false, false,
           /*url=*/true},
          // Verified by its SHA-1; the lock keeps the SHA-512 of its bytes.
          {"mods/sha1-only.jar", file("sha1-only"), "mod", kOnBoth, std::nullopt, true, false, true, false, true}},
         {"mods/" + FileName(kClothConfigLatest)}},
        {"Unpacked overrides",
         {{"mods/" + FileName(kSodium), file(kSodium.versionID), "mod", kOnBoth, std::nullopt}},
         {},
         {{"resourcepacks/Unpacked/pack.mcmeta", "{\"pack\": {}}"},
          {"resourcepacks/Unpacked/assets/minecraft/textures/gui/close.png", "close"},
          {"resourcepacks/Unpacked/.mcassetsroot", ""},
          {"config/sodium/options.json", "{}"}}},
    };
  }

  void writePack(const Pack& pack) {
    std::vector<std::pair<std::string, std::string>> entries{{"modrinth.index.json", indexOf(pack)}};
    for (const auto& [path, bytes] : pack.overrides) entries.emplace_back("overrides/" + path, bytes);
    WriteZip("pack.mrpack", entries);
  }
};

TEST_F(PackFidelityTest, AnImportedPackIsTakenAsItIsAndExportedAsItCame) {
  const std::vector<Pack> all = packs();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Pack& pack = all[i];
    for (const auto& [side, sides] : {std::pair<std::string, Sides>{"client", kOnClient}, {"server", kOnServer}}) {
      SCOPED_TRACE(pack.name + ", " + side);
      writePack(pack);
      const std::string dir = "import-" + side + "-" + std::to_string(i);
      const auto imported = Run({"import", "pack.mrpack", "--dir", dir, "--side", side, "-y"});
      ASSERT_EQ(imported.exitCode, 0) << imported.out;
      std::string leftOut;
      for (const Entry& entry : pack.entries) {
        if (!(entry.sides & sides))
          leftOut += "Not for the " + side + " side, left out: " + ShownPath(entry.path) + "\n";
      }
      if (leftOut.empty()) {
        EXPECT_THAT(imported.out, ::testing::Not(::testing::HasSubstr("left out")));
      } else {
        EXPECT_THAT(imported.out, ::testing::HasSubstr(leftOut));
      }

      const CurrentDirGuard inside(dir);
      const project::Lock lock = project::LoadLock().value();
      std::map<std::string, std::string> types;
      std::map<std::string, std::string> digests;
      for (const project::Package& package : lock.Packages) {
        types[package.Path] = package.Type;
        digests[package.Path] = package.SHA512;
      }
      std::map<std::string, std::string> expectedTypes;
      std::map<std::string, std::string> expectedDigests;
      for (const Entry& entry : pack.entries) {
        if (!(entry.sides & sides)) continue;
        expectedTypes[entry.path] = entry.type;
        expectedDigests[entry.path] = entry.file->sha512;
      }
      EXPECT_EQ(types, expectedTypes);
      // Whichever digests the pack gave, the lock keeps each file's SHA-512.
      EXPECT_EQ(digests, expectedDigests);
      for (const auto& [path, bytes] : pack.overrides) EXPECT_EQ(ReadFile(path), bytes) << path;

      const auto check = Run({"sync", "--check"});
      EXPECT_EQ(check.exitCode, 0) << check.out;
      const auto doctor = Run({"doctor"});
      EXPECT_EQ(doctor.exitCode, 0) << doctor.out;
      EXPECT_EQ(Run({"install", "--dry-run"}).out, "Every file matches lumvex.lock; nothing to install.\n");

      std::vector<std::string> exportArgs{"export", "-o", "again.mrpack"};
      if (!pack.overrides.empty())
        exportArgs.insert(exportArgs.end(), {"--include", "resourcepacks", "--include", "config"});
      ASSERT_EQ(Run(exportArgs).exitCode, 0);
      const auto zip = ReadZip("again.mrpack");
      const json::object exported = json::parse(zip.at("modrinth.index.json")).as_object();
      EXPECT_EQ(exported.at("dependencies"), (json::object{{"minecraft", "1.21.1"}, {"fabric-loader", "0.16.9"}}));
      const json::array& files = exported.at("files").as_array();
      for (const Entry& entry : pack.entries) {
        if (!(entry.sides & sides)) continue;
        SCOPED_TRACE(entry.path);
        const json::object* file = fileAt(files, entry.path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->if_contains("env") ? std::optional(file->at("env").as_object()) : std::nullopt, entry.env);
        EXPECT_EQ(file->at("downloads"), json::array{json::value(entry.file->url)});
        EXPECT_EQ(file->at("hashes"), (json::object{{"sha1", entry.file->sha1}, {"sha512", entry.file->sha512}}));
        // Only the service's record gives the size a pack left out.
        EXPECT_EQ(file->at("fileSize"), entry.url && !entry.sizeKnown ? 0 : entry.file->size);
      }
      EXPECT_EQ(files.size(), expectedTypes.size());
      for (const auto& [path, bytes] : pack.overrides) EXPECT_EQ(zip.at("overrides/" + path), bytes);

      // A file from an address whose size nobody gave is fetched again.
      for (const Entry& entry : pack.entries) {
        if (!entry.url || !(entry.sides & sides)) continue;
        std::filesystem::remove(entry.path);
        const auto restored = Run({"install", "-y", "--no-cache"});
        EXPECT_EQ(restored.exitCode, 0) << restored.out;
        EXPECT_EQ(HexSHA512(ReadFile(entry.path)), entry.file->sha512);
      }
    }
  }
}

// A file of no Modrinth project known by its SHA-1 alone is checked by it:
// bytes that do not match stop the import before anything is written, and
// a file already in place with the right bytes stays without a download.
TEST_F(PackFidelityTest, AFileKnownByItsSHA1AloneIsVerifiedByIt) {
  FakeFile lying = *file("sha1-only");
  lying.sha1 = HexDigestOf(DigestKind::SHA1, "other bytes");
  writePack({"Lying", {{"mods/sha1-only.jar", &lying, "mod", kOnBoth, std::nullopt, true, false, true, false, true}}});
  const auto imported = Run({"import", "pack.mrpack", "--dir", "lying", "-y"});
  EXPECT_EQ(imported.exitCode, 2);
  EXPECT_THAT(imported.out, ::testing::HasSubstr("Unexpected error: SHA-1 mismatch for sha1-only.jar: expected " +
                                                 lying.sha1 + ", got " + file("sha1-only")->sha1 + "\n"));
  EXPECT_FALSE(std::filesystem::exists("lying/lumvex.toml"));
  EXPECT_FALSE(std::filesystem::exists("lying/mods/sha1-only.jar"));

  const FakeFile& right = *file("sha1-only");
  writePack({"Right", {{"mods/sha1-only.jar", &right, "mod", kOnBoth, std::nullopt, true, false, true, false, true}}});
  std::filesystem::create_directories("kept/mods");
  WriteFile("kept/mods/sha1-only.jar", "a jar its pack knows by its SHA-1");
  modrinth_.Truncate("/files/sha1-only.jar", 3);
  const auto kept = Run({"import", "pack.mrpack", "--dir", "kept", "-y"});
  ASSERT_EQ(kept.exitCode, 0) << kept.out;
  const CurrentDirGuard inside("kept");
  const project::Lock lock = project::LoadLock().value();
  ASSERT_EQ(lock.Packages.size(), 1u);
  EXPECT_EQ(lock.Packages[0].SHA512, right.sha512);
  EXPECT_EQ(Run({"install", "--dry-run"}).out, "Every file matches lumvex.lock; nothing to install.\n");
}

// What a server import leaves out it names, and the project it makes keeps
// what the pack put on the server: a resource pack the index marks
// required there stays through update, as its sides do in the lock.
TEST_F(PackFidelityTest, AServerKeepsWhatThePackPutsOnIt) {
  writePack(packs()[1]);
  ASSERT_EQ(Run({"import", "pack.mrpack", "--dir", "server", "--side", "server", "-y"}).exitCode, 0);
  const CurrentDirGuard inside("server");
  // A newer version of the resource pack, which the entry ("*") lets in.
  modrinth_.ReleaseVersion(kChatHelper.id, {"RpChat02",
                                            "1.1",
                                            {"1.21.1"},
                                            {"minecraft"},
                                            "client_and_server",
                                            {modrinth_.AddFile("chat-helper-1.1.zip", "newer pixels")}});
  const auto outdated = Run({"outdated"});
  EXPECT_THAT(outdated.out, ::testing::HasSubstr("Chat Reporting Helper"));
  const auto update = Run({"update", "-y"});
  EXPECT_EQ(update.exitCode, 0) << update.out;

  const project::Lock lock = project::LoadLock().value();
  std::map<std::string, std::pair<std::string, std::optional<project::PackageEnv>>> packages;
  for (const project::Package& package : lock.Packages) packages[package.Name] = {package.Version, package.Env};
  EXPECT_EQ(packages, (std::map<std::string, std::pair<std::string, std::optional<project::PackageEnv>>>{
                          {"Chat Reporting Helper", {"1.1", project::PackageEnv{"required", "required"}}},
                          {"Terralith", {"2.5.8", project::PackageEnv{"required", "required"}}},
                          {"Vanilla Tweaks", {"1.0", project::PackageEnv{}}}}));
  EXPECT_EQ(Run({"sync", "--check"}).exitCode, 0);
  // A resource pack no pack put there is still no server's.
  const auto added = Run({"add", "faithful", "-y"});
  EXPECT_EQ(added.out, "Unexpected error: resourcepack \"Faithful\" cannot be installed in a server project\n");
}

}  // namespace
}  // namespace lumvex::cli
