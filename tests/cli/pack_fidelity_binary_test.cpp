// A pack of every kind of file, with the sides real packs give them, a mod
// it ships switched off and a file from an address outside Modrinth, through
// the built binary: a server import names what it leaves out and makes a
// project the checks pass, and export, import and export again give the
// same index byte for byte, with every kind, path and side the pack gave.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "cli_fixture.h"
#include "project/lock.h"
#include "support/binary_runner.h"
#include "support/digest.h"
#include "support/mrpack.h"

namespace lumvex::testing {
namespace {

namespace json = boost::json;

class PackFidelityBinary : public ::testing::Test {
 protected:
  PackFidelityBinary() {
    files_ = AddCatalogue(modrinth_, {kSodium, kFabricAPI});
    modrinth_.Override(std::string(kExtraPath), 200, std::string(kExtraBytes));
    add({.id = "Rp0ChatH", .slug = "chat-helper", .title = "Chat Reporting Helper", .projectType = "resourcepack"},
        {"RpChat01", "1.0", {"1.21.1"}, {"minecraft"}}, "chat-helper.zip", "chat helper pixels");
    add({.id = "Sh0Compl", .slug = "complementary", .title = "Complementary", .projectType = "shader"},
        {"ShCompl1", "r5.2", {"1.21.1"}, {"iris"}}, "Complementary_r5.2.zip", "shader code");
    add({.id = "Dp0Terra", .slug = "terralith", .title = "Terralith"}, {"DpTerDat", "2.5.8", {"1.21.1"}, {"datapack"}},
        "Terralith_v2.5.8.zip", "terralith data");
    // Its newest version is the mod, which the rules alone would take.
    modrinth_.ReleaseVersion("Dp0Terra", {"DpTerMod",
                                          "2.5.8-fabric",
                                          {"1.21.1"},
                                          {"fabric"},
                                          "client_and_server",
                                          {modrinth_.AddFile("Terralith-fabric.jar", "terralith mod")}});
  }

  void add(const FakeProject& project, FakeVersion version, const std::string& name, const std::string& bytes) {
    modrinth_.AddProject(project);
    files_[version.id] = modrinth_.AddFile(name, bytes);
    version.files = {files_[version.id]};
    modrinth_.AddVersion(project.id, version);
  }

  json::object entry(const std::string& path, const std::string& versionID, const json::object& env) const {
    const FakeFile& file = files_.at(versionID);
    return {{"path", path},
            {"hashes", {{"sha1", file.sha1}, {"sha512", file.sha512}}},
            {"env", env},
            {"downloads", json::array{json::value(file.url)}},
            {"fileSize", file.size}};
  }

  // Where raw.githubusercontent.com would serve a file of a repository.
  std::string extraURL() const {
    return modrinth_.BaseURL().substr(0, modrinth_.BaseURL().find("/v2")) + std::string(kExtraPath);
  }

  // Sodium for clients only, where the pack wants it optional; Fabric API
  // shipped switched off; a resource pack the pack puts on servers; a shader
  // for clients; a data pack; a mod from outside Modrinth.
  json::array originalFiles() const {
    return {
        entry("mods/" + FileName(kSodium), kSodium.versionID, {{"client", "optional"}, {"server", "unsupported"}}),
        entry("mods/" + FileName(kFabricAPI) + ".disabled", kFabricAPI.versionID,
              {{"client", "required"}, {"server", "required"}}),
        {{"path", "mods/extra.jar"},
         {"hashes", {{"sha1", HexDigestOf(DigestKind::SHA1, kExtraBytes)}, {"sha512", HexSHA512(kExtraBytes)}}},
         {"env", {{"client", "required"}, {"server", "required"}}},
         {"downloads", json::array{json::value(extraURL())}},
         {"fileSize", kExtraBytes.size()}},
        entry("resourcepacks/chat-helper.zip", "RpChat01", {{"client", "required"}, {"server", "required"}}),
        entry("shaderpacks/Complementary_r5.2.zip", "ShCompl1", {{"client", "required"}}),
        entry("world/datapacks/Terralith_v2.5.8.zip", "DpTerDat", {{"client", "required"}, {"server", "required"}})};
  }

  void writeOriginal() const {
    const json::object index{
        {"formatVersion", 1},       {"game", "minecraft"},
        {"versionId", "1.0.0"},     {"name", "Kinds"},
        {"files", originalFiles()}, {"dependencies", {{"minecraft", "1.21.1"}, {"fabric-loader", "0.16.9"}}}};
    WriteZip(dir_.Path() / "pack.mrpack", {{"modrinth.index.json", json::serialize(index)}});
  }

  ProcessResult run(const std::vector<std::string>& args, const std::filesystem::path& dir) {
    return RunLumvex(args, dir_.Path() / dir);
  }

  std::string indexIn(const std::filesystem::path& pack) {
    return ReadZip(dir_.Path() / pack).at("modrinth.index.json");
  }

  // The type of each package of a project's lock, by name.
  std::map<std::string, std::string> typesIn(const std::filesystem::path& project) const {
    const project::Lock lock =
        project::DecodeLock(ReadFile(dir_.Path() / project / "lumvex.lock"), "lumvex.lock").value();
    std::map<std::string, std::string> types;
    for (const project::Package& package : lock.Packages) types[package.Name] = package.Type;
    return types;
  }

  static constexpr std::string_view kExtraPath = "/raw.githubusercontent.com/owner/repo/main/extra.jar";
  static constexpr std::string_view kExtraBytes = "a jar from a repository";

  ProjectDir dir_;
  FakeModrinth modrinth_{kBuildApiPort};
  std::map<std::string, FakeFile> files_;
};

TEST_F(PackFidelityBinary, AServerImportNamesWhatItLeavesOutAndPassesItsChecks) {
  writeOriginal();
  const auto imported = run({"import", "pack.mrpack", "--dir", "server", "--side", "server", "-y"}, ".");
  ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
  EXPECT_THAT(imported.out, ::testing::HasSubstr("Not for the server side, left out: mods/" + FileName(kSodium) +
                                                 "\n"
                                                 "Not for the server side, left out: "
                                                 "shaderpacks/Complementary_r5.2.zip\n"));
  for (const auto& args : std::vector<std::vector<std::string>>{{"sync", "--check"}, {"doctor"}}) {
    const auto checked = run(args, "server");
    EXPECT_EQ(checked.exitCode, 0) << args[0] << ": " << checked.out << checked.err;
  }
  EXPECT_EQ(run({"install", "--dry-run"}, "server").out, "Every file matches lumvex.lock; nothing to install.\n");
  EXPECT_EQ(typesIn("server"), (std::map<std::string, std::string>{{"Chat Reporting Helper", "resourcepack"},
                                                                   {"Fabric API", "mod"},
                                                                   {"Terralith", "datapack"},
                                                                   {"extra.jar", "mod"}}));
}

TEST_F(PackFidelityBinary, ExportImportExportGivesTheSameIndex) {
  writeOriginal();
  ASSERT_EQ(run({"import", "pack.mrpack", "--dir", "first", "-y"}, ".").exitCode, 0);
  ASSERT_EQ(run({"export", "-o", "../first.mrpack"}, "first").exitCode, 0);
  ASSERT_EQ(run({"import", "first.mrpack", "--dir", "second", "-y"}, ".").exitCode, 0);
  ASSERT_EQ(run({"export", "-o", "../second.mrpack"}, "second").exitCode, 0);
  EXPECT_EQ(indexIn("second.mrpack"), indexIn("first.mrpack"));

  // Every file as the pack gave it, by path.
  json::array expected = originalFiles();
  std::ranges::sort(expected, {}, [](const json::value& file) { return std::string(file.at("path").as_string()); });
  EXPECT_EQ(json::parse(indexIn("first.mrpack")).at("files"), expected);
  EXPECT_EQ(typesIn("second"), (std::map<std::string, std::string>{{"Chat Reporting Helper", "resourcepack"},
                                                                   {"Complementary", "shader"},
                                                                   {"Fabric API", "mod"},
                                                                   {"Sodium", "mod"},
                                                                   {"Terralith", "datapack"},
                                                                   {"extra.jar", "mod"}}));
  // The switched-off mod stays off, and the copy checks clean.
  EXPECT_THAT(ReadFile(dir_.Path() / "second" / "lumvex.toml"), ::testing::HasSubstr("enabled = false"));
  for (const auto& args : std::vector<std::vector<std::string>>{{"sync", "--check"}, {"doctor"}}) {
    const auto checked = run(args, "second");
    EXPECT_EQ(checked.exitCode, 0) << args[0] << ": " << checked.out << checked.err;
  }
}

// The file from an address, deleted, comes back with sync as with install:
// fetched from its address, verified, the lock as it was.
TEST_F(PackFidelityBinary, SyncFetchesAMissingFileFromItsAddress) {
  writeOriginal();
  ASSERT_EQ(run({"import", "pack.mrpack", "--dir", "made", "-y"}, ".").exitCode, 0);
  const std::filesystem::path project = dir_.Path() / "made";
  const std::string lock = ReadFile(project / "lumvex.lock");
  std::filesystem::remove(project / "mods/extra.jar");
  const std::size_t fetched = modrinth_.RequestsTo(std::string(kExtraPath)).size();
  const auto synced = run({"sync", "--yes", "--no-cache"}, "made");
  ASSERT_EQ(synced.exitCode, 0) << synced.out << synced.err;
  EXPECT_EQ(ReadFile(project / "mods/extra.jar"), kExtraBytes);
  EXPECT_EQ(modrinth_.RequestsTo(std::string(kExtraPath)).size(), fetched + 1);
  EXPECT_EQ(ReadFile(project / "lumvex.lock"), lock);
  EXPECT_EQ(run({"sync", "--yes"}, "made").out, "The files and lumvex.lock match lumvex.toml; nothing to sync.\n");
}

}  // namespace
}  // namespace lumvex::testing
