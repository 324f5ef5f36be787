/*
 * Runs export and import as a user would, against a fake Modrinth, and compares what they print
 * and write with exact expectations. Most tests either build a project with makeProject and export
 * it or write an index by hand; both leave a pack.mrpack in the current folder, which importInto
 * reads, so the pack has to be there first. Results are then read back through lockIn,
 * projectFiles and ReadZip. Tests of refusals look at the folder before and after, or check that
 * the target folder was not made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <regex>

#include "base/quote.h"
#include "cli_fixture.h"
#include "project/lock.h"
#include "support/digest.h"
#include "support/manifest_text.h"
#include "support/mrpack.h"
#include "support/shown_path.h"
#include "support/symbolic_links.h"

namespace lumvex::cli {
namespace {

using namespace lumvex::testing;
namespace json = boost::json;

// A client-only mod, so that the sides of a pack differ.
const CatalogueMod kZoom{{.id = "Zm00mPrj", .slug = "zoom", .title = "Zoom"}, "Zm10Vid1", "1.0", 4096};

// Fifteen bytes long, the size makeProject writes into the lock by hand; changing the text means
// changing that number too.
const std::string kExtraHUD = "extra hud bytes";
const std::string kOptions = "{\"quality\": \"fancy\"}";

// Gives the keys in the order they were written. Comparing two json::objects ignores the order of
// members, so a test that cares about it has to compare these lists.
std::vector<std::string> keysOf(const json::object& object) {
  std::vector<std::string> keys;
  for (const auto& member : object) keys.emplace_back(member.key());
  return keys;
}

// Throws instead of using ASSERT, which works only in functions returning void; the exception
// fails the test that called. Both locks of a comparison pass through Normalize here, so they are
// compared in the same form.
project::Lock lockIn(const std::filesystem::path& dir) {
  auto lock = project::DecodeLock(ReadFile(dir / "lumvex.lock"), "lumvex.lock");
  if (!lock) throw std::runtime_error(lock.error().Message());
  lock->Normalize();
  return *lock;
}

// The SHA-512 of every file in the folders a pack fills, by path.
std::map<std::string, std::string> projectFiles(const std::filesystem::path& dir) {
  // Manifest, lock and pack lie outside the three folders and are left out, so two projects can be
  // compared by what is installed in them. Paths count from dir: for ".", a copy's files start
  // with "copy/" and are not mixed in.
  std::map<std::string, std::string> files;
  for (const auto& [path, bytes] : Snapshot(dir)) {
    if (path.starts_with("mods/") || path.starts_with("config/") || path.starts_with("resourcepacks/")) {
      files[path] = HexSHA512(bytes);
    }
  }
  return files;
}

// Adds Zoom to the fixture's four mods. Its "client_only" environment is what export turns into
// server "unsupported", and so what a server import leaves out.
class PackTest : public CommandTest {
 protected:
  PackTest() : CommandTest({kSodium, kFabricAPI, kClothConfigLatest, kSkyHUD}) {
    modrinth_.AddProject(kZoom.project);
    // The file has to be registered before the version, which takes it from files_; tests later
    // look up its URL and digests there by version ID.
    files_[kZoom.versionID] = modrinth_.AddFile(FileName(kZoom), FileBytes(kZoom));
    modrinth_.AddVersion(
        kZoom.project.id,
        {kZoom.versionID, kZoom.versionNumber, {"1.21.1"}, {"fabric"}, "client_only", {files_[kZoom.versionID]}});
  }

  // A project with Modrinth packages (two of them dependencies, one for the
  // client only), a local package and a configuration file.
  void makeProject() {
    // A failed ASSERT returns from this method alone, and the calling test carries on. Naming
    // three mods locks five, as Sky HUD brings Cloth Config and Fabric API with it.
    ASSERT_EQ(Run({"add", "skyhud", "sodium", "zoom", "-y"}).exitCode, 0);
    WriteFile("mods/extra-hud.jar", kExtraHUD);
    // Neither the manifest nor the lock names this file, so it reaches a pack through --include
    // and not by itself.
    WriteFile("config/sodium-options.json", kOptions);
    // add has left the [dependencies] table at the end of the manifest, so the appended line
    // becomes an entry of it.
    WriteFile("lumvex.toml", ReadFile("lumvex.toml") + "extra-hud = { path = \"mods/extra-hud.jar\" }\n");
    // The local package is locked by hand, so its size and digest must match the bytes written
    // above; export refuses a file that differs from its lock entry.
    WriteFile("lumvex.lock", ReadFile("lumvex.lock") +
                                 "\n[[package]]\nname = 'extra-hud.jar'\nsource = 'local'\nversion = ''\n"
                                 "type = 'mod'\npath = 'mods/extra-hud.jar'\nsize = 15\nsha512 = '" +
                                 HexSHA512(kExtraHUD) + "'\ndirect = true\n");
  }

  // Passes -y, so no test using it has to answer the prompt; options in more come last on the
  // command line.
  CommandResult importInto(const std::string& dir, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"import", "pack.mrpack", "--dir", dir, "-y"};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }
};

TEST_F(PackTest, ExportWritesTheDocumentedIndexAndTheOverrides) {
  makeProject();
  const auto exported = Run({"export", "-o", "pack.mrpack", "--pack-version", "2.0.0", "--include", "config"});
  ASSERT_EQ(exported.exitCode, 0) << exported.out;
  // Five downloads are the three mods added and two libraries. The two overrides are the local
  // jar, which has no address to be fetched from, and the file taken by --include config.
  EXPECT_EQ(exported.out, "Wrote pack.mrpack: 5 files to download, 2 files in overrides.\n");

  const auto entries = ReadZip("pack.mrpack");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : entries) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"modrinth.index.json", "overrides/config/sodium-options.json",
                                             "overrides/mods/extra-hud.jar"}));
  EXPECT_EQ(entries.at("overrides/config/sodium-options.json"), kOptions);
  EXPECT_EQ(entries.at("overrides/mods/extra-hud.jar"), kExtraHUD);

  const json::object index = json::parse(entries.at("modrinth.index.json")).as_object();
  // Checks the order of the members as well as their names, which the comparisons of whole objects
  // below do not.
  EXPECT_EQ(keysOf(index),
            (std::vector<std::string>{"formatVersion", "game", "versionId", "name", "files", "dependencies"}));
  EXPECT_EQ(index.at("formatVersion"), 1);
  EXPECT_EQ(index.at("game"), "minecraft");
  EXPECT_EQ(index.at("versionId"), "2.0.0");
  EXPECT_EQ(index.at("name"), "Pack");
  // The members stand here in another order than other tests give them, which makes no difference
  // to the comparison.
  EXPECT_EQ(index.at("dependencies"), (json::object{{"fabric-loader", "0.16.9"}, {"minecraft", "1.21.1"}}));

  struct Expected {
    CatalogueMod mod;
    json::object env;
  };
  // Export states the sides of each file, even where both need it, though add was given none.
  const json::object both{{"client", "required"}, {"server", "required"}};
  // By path: cloth-config, fabric-api, skyhud, sodium, zoom.
  const std::vector<Expected> expected{{kClothConfigLatest, both},
                                       {kFabricAPI, both},
                                       {kSkyHUD, both},
                                       {kSodium, both},
                                       {kZoom, {{"client", "required"}, {"server", "unsupported"}}}};
  const json::array& files = index.at("files").as_array();
  // An ASSERT, because the loop indexes expected with the positions of files and would run past
  // its end if export listed more.
  ASSERT_EQ(files.size(), expected.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const json::object& file = files[i].as_object();
    const CatalogueMod& mod = expected[i].mod;
    SCOPED_TRACE(mod.project.slug);
    EXPECT_EQ(keysOf(file), (std::vector<std::string>{"path", "hashes", "env", "downloads", "fileSize"}));
    EXPECT_EQ(file.at("path"), json::value("mods/" + FileName(mod)));
    EXPECT_EQ(file.at("hashes"), (json::object{{"sha1", HexDigestOf(DigestKind::SHA1, FileBytes(mod))},
                                               {"sha512", HexSHA512(FileBytes(mod))}}));
    // For Zoom this is client "required" and server "unsupported", derived from its version's
    // "client_only".
    EXPECT_EQ(file.at("env"), expected[i].env);
    EXPECT_EQ(file.at("downloads"), json::array{json::value(files_.at(mod.versionID).url)});
    EXPECT_EQ(file.at("fileSize"), static_cast<std::int64_t>(mod.size));
  }

  // Two exports of one state are the same bytes.
  ASSERT_EQ(Run({"export", "-o", "again.mrpack", "--pack-version", "2.0.0", "--include", "config"}).exitCode, 0);
  // Compares the zips as a whole and not entry by entry, so a time stamp or an entry order that
  // varied between runs would fail here.
  EXPECT_EQ(ReadFile("again.mrpack"), ReadFile("pack.mrpack"));
  // Without -o the name comes from the project.
  ASSERT_EQ(Run({"export"}).exitCode, 0);
  // Shows both defaults: the name is the project's, "Pack", and the version is 1.0.0 when
  // --pack-version is not given.
  EXPECT_TRUE(std::filesystem::exists("Pack-1.0.0.mrpack"));
}

// The round trip: what export writes must be enough for import to rebuild lock, files and
// manifest. The requests of makeProject are cleared before the import, so the count below covers
// the import alone.
TEST_F(PackTest, ExportThenImportGivesTheSameProject) {
  makeProject();
  ASSERT_EQ(Run({"export", "-o", "pack.mrpack", "--include", "config"}).exitCode, 0);
  modrinth_.ClearRequests();
  const auto imported = importInto("copy");
  ASSERT_EQ(imported.exitCode, 0) << imported.out;
  // Every file named by its digest in one request.
  EXPECT_EQ(TargetsOf("/v2/version_files").size(), 1U);

  // The copy's packages keep the sides the pack gave them; all else is the
  // original's.
  project::Lock copied = lockIn("copy");
  // Each package's env is checked and then removed, by reference, so that the locks can be
  // compared as a whole. A local package came from the overrides, which carry no sides, and so has
  // none at all.
  for (project::Package& package : copied.Packages) {
    const std::optional<project::PackageEnv> expected =
        package.Source == project::Source::Local ? std::nullopt
        : package.Name == kZoom.project.title    ? std::optional(project::PackageEnv{"required", "unsupported"})
                                                 : std::optional(project::PackageEnv{"required", "required"});
    EXPECT_EQ(package.Env, expected) << package.Name;
    package.Env.reset();
  }
  // The original's packages were added by name and have no env, so the locks are equal only after
  // the loop has reset the copy's.
  EXPECT_EQ(copied, lockIn("."));
  // Compares digests by path, so the local jar and the included configuration file must arrive at
  // the same places with the same bytes.
  EXPECT_EQ(projectFiles("copy"), projectFiles("."));
  // The index does not say which mods the author chose. Import leaves the two libraries out of the
  // manifest because Sky HUD needs them, which gives back the entries of the original.
  EXPECT_EQ(ReadFile("copy/lumvex.toml"), kManifest +
                                              "\n[dependencies]\n"
                                              "extra-hud = { path = \"mods/extra-hud.jar\" }\n"
                                              "skyhud = \"*\"\n"
                                              "sodium = \"*\"\n"
                                              "zoom = \"*\"\n");

  // The new project is one the other commands take as it is.
  CurrentDirGuard inCopy("copy");
  EXPECT_EQ(Run({"install"}).out, "Every file matches lumvex.lock; nothing to install.\n");
  const auto doctor = Run({"doctor"});
  EXPECT_EQ(doctor.exitCode, 0) << doctor.out;
}

TEST_F(PackTest, AServerImportLeavesOutClientOnlyFiles) {
  makeProject();
  ASSERT_EQ(Run({"export", "-o", "pack.mrpack"}).exitCode, 0);
  ASSERT_EQ(importInto("server", {"--side", "server"}).exitCode, 0);
  // The order is the lock's: the local jar, which has no project ID, comes first, and the others
  // follow by project ID. Zoom is the one missing; the jar from the overrides is installed on a
  // server too.
  std::vector<std::string> paths;
  for (const project::Package& package : lockIn("server").Packages) paths.push_back(package.Path);
  EXPECT_EQ(paths,
            (std::vector<std::string>{"mods/extra-hud.jar", "mods/sodium-0.6.0.jar", "mods/cloth-config-15.0.141.jar",
                                      "mods/fabric-api-0.100.1+1.21.jar", "mods/skyhud-2.3.0.jar"}));
  EXPECT_FALSE(std::filesystem::exists("server/" + std::string("mods/") + FileName(kZoom)));
  EXPECT_NE(ReadFile("server/lumvex.toml").find("side = 'server'"), std::string::npos);
}

// A pack written by hand as the format's documentation lays one out: a file
// the service knows (its digest in capitals), one it does not, one only a
// server needs, and overrides for both sides.
TEST_F(PackTest, AHandMadePackIsImported) {
  const FakeFile& sodium = files_.at(kSodium.versionID);
  // Import must recognise the digest whatever the case of its letters. The lock is later compared
  // with the lower-case form, so the capitals must not be carried into it either.
  std::string upperSodium = sodium.sha512;
  for (char& c : upperSodium) c = static_cast<char>(std::toupper(c));
  const std::string customBytes = "a jar from elsewhere";
  const FakeFile custom = modrinth_.AddFile("custom.jar", customBytes);
  const FakeFile serverOnly = modrinth_.AddFile("server-tool.jar", "server tool");
  // The env argument is a piece of JSON that ends in its own comma, or is empty to leave the
  // member out; a caller that forgets the comma makes the index invalid.
  const auto fileEntry = [](const std::string& path, const std::string& sha1Hex, const std::string& sha512Hex,
                            const std::string& env, const std::string& url, std::int64_t size) {
    return R"({"path": ")" + path + R"(", "hashes": {"sha1": ")" + sha1Hex + R"(", "sha512": ")" + sha512Hex +
           R"("}, )" + env + R"("downloads": [")" + url + R"("], "fileSize": )" + std::to_string(size) + "}";
  };
  const std::string index =
      R"({"formatVersion": 1, "game": "minecraft", "versionId": "1.2.0", "name": "Handmade",
          "summary": "Made by hand", "files": [)" +
      fileEntry("mods/sodium.jar", sodium.sha1, upperSodium, R"("env": {"client": "required", "server": "required"}, )",
                sodium.url, sodium.size) +
      ", " + fileEntry("mods/custom.jar", custom.sha1, custom.sha512, "", custom.url, custom.size) + ", " +
      fileEntry("mods/server-tool.jar", serverOnly.sha1, serverOnly.sha512,
                R"("env": {"client": "unsupported", "server": "required"}, )", serverOnly.url, serverOnly.size) +
      R"(], "dependencies": {"minecraft": "1.21.1", "fabric-loader": "0.16.9"}})";
  // The same config/a.txt comes in three layers with different bytes, so the content found
  // afterwards tells which layer won.
  WriteZip("pack.mrpack", {{"modrinth.index.json", index},
                           {"overrides/config/a.txt", "common"},
                           {"client-overrides/config/a.txt", "client"},
                           {"server-overrides/config/a.txt", "server"},
                           {"overrides/resourcepacks/faithful.zip", "pixels"}});

  // Without --side the import is for a client, and without -y it asks. The empty line given as
  // input takes the default of [Y/n], which is yes.
  const auto imported = Run({"import", "pack.mrpack", "--dir", "made"}, "\n");
  ASSERT_EQ(imported.exitCode, 0) << imported.out;
  // The overrides count as 2 files, not 3 or 4: the common and the client's config/a.txt share one
  // path, and the server's is not used. The plan lists the 2 downloads and not the overrides.
  EXPECT_EQ(StableProgress(imported.out),
            "Not found on Modrinth, installed from its download address: " + ShownPath("mods/custom.jar") +
                "\n"
                "Not for the client side, left out: " +
                ShownPath("mods/server-tool.jar") +
                "\n"
                "The pack's overrides add 2 files.\n"
                "Packages (2)\n"
                "  Sodium         0.6.0     0.75 MiB  download\n"
                "  custom.jar               0.00 MiB  download\n"
                "Total download size: 0.75 MiB\n"
                "Proceed? [Y/n] " +
                ProgressLine("sodium.jar", "0.75") + ProgressLine("custom.jar", "0.00"));
  // config/a.txt holds "client", so the client's layer goes over the common one. The server tool
  // is absent, as its env marks it unsupported on a client.
  EXPECT_EQ(projectFiles("made"),
            (std::map<std::string, std::string>{{"config/a.txt", HexSHA512("client")},
                                                {"mods/custom.jar", HexSHA512(customBytes)},
                                                {"mods/sodium.jar", sodium.sha512},
                                                {"resourcepacks/faithful.zip", HexSHA512("pixels")}}));
  // A file unknown to Modrinth is named by its path, and its address is kept in the lock. The zip
  // in resourcepacks becomes a local entry, while config/a.txt is no package and gets none.
  EXPECT_EQ(ReadFile("made/lumvex.toml"),
            "version = 1\n\n[project]\nname = 'Handmade'\nminecraft = '1.21.1'\n"
            "platform = 'fabric'\nplatform_version = '0.16.9'\nside = 'client'\n\n"
            "[dependencies]\n"
            "custom = { path = \"mods/custom.jar\" }\n"
            "faithful = { path = \"resourcepacks/faithful.zip\" }\n"
            "sodium = \"*\"\n");
  const project::Lock lock = lockIn("made");
  ASSERT_EQ(lock.Packages.size(), 3U);
  // An index file without env yields an empty PackageEnv, which is a different value from no env
  // at all, as the local package below has.
  EXPECT_EQ(lock.Packages[0], (project::Package{.Name = "custom.jar",
                                                .Source = project::Source::Url,
                                                .URL = custom.url,
                                                .Type = "mod",
                                                .Path = "mods/custom.jar",
                                                .Size = custom.size,
                                                .SHA512 = custom.sha512,
                                                .Direct = true,
                                                .Env = project::PackageEnv{}}));
  // The size is that of the bytes in the zip, 6 for "pixels", and the type follows from the
  // folder.
  EXPECT_EQ(lock.Packages[1], (project::Package{.Name = "faithful.zip",
                                                .Source = project::Source::Local,
                                                .Type = "resourcepack",
                                                .Path = "resourcepacks/faithful.zip",
                                                .Size = 6,
                                                .SHA512 = HexSHA512("pixels"),
                                                .Direct = true}));
  // Sodium was found by its digest alone, since mods/sodium.jar is not the name the service knows;
  // the pack's path is kept, and the digest is in lower case.
  EXPECT_EQ(lock.Packages[2].ProjectID, kSodium.project.id);
  EXPECT_EQ(lock.Packages[2].VersionID, kSodium.versionID);
  EXPECT_EQ(lock.Packages[2].Path, "mods/sodium.jar");
  EXPECT_EQ(lock.Packages[2].SHA512, sodium.sha512);
}

// A pack's file from outside Modrinth (here served where raw.githubusercontent.com
// would serve it) is a "url" package: the project checks clean, export lists
// its download again, and install fetches it from its address, verified.
TEST_F(PackTest, AFileFromAnAddressIsFetchedFromItAgainAndExportedAsADownload) {
  const FakeFile& sodium = files_.at(kSodium.versionID);
  const std::string extraBytes = "a jar from a repository";
  // The first segment is the host the fake server stands in for; the rest is the path on that
  // host.
  const std::string extraPath = "/raw.githubusercontent.com/owner/repo/main/extra.jar";
  modrinth_.Override(extraPath, 200, extraBytes);
  // Cuts the service's base URL at "/v2" to get the server's root and puts the path behind it, so
  // the address leads to the override set above.
  const std::string extraURL = modrinth_.BaseURL().substr(0, modrinth_.BaseURL().find("/v2")) + extraPath;
  // Works out digests and size from the bytes it is given, and writes no env. The same helper
  // later gives the entry export is expected to write.
  const auto fileEntry = [](const std::string& path, const std::string& bytes, const std::string& url) {
    return R"({"path": ")" + path + R"(", "hashes": {"sha1": ")" + HexDigestOf(DigestKind::SHA1, bytes) +
           R"(", "sha512": ")" + HexSHA512(bytes) + R"("}, "downloads": [")" + url + R"("], "fileSize": )" +
           std::to_string(bytes.size()) + "}";
  };
  WriteZip("pack.mrpack", {{"modrinth.index.json",
                            R"({"formatVersion": 1, "game": "minecraft", "versionId": "1", "name": "P", "files": [)" +
                                fileEntry("mods/" + FileName(kSodium), FileBytes(kSodium), sodium.url) + ", " +
                                fileEntry("mods/extra.jar", extraBytes, extraURL) +
                                R"(], "dependencies": {"minecraft": "1.21.1", "fabric-loader": "0.16.9"}})"}});
  ASSERT_EQ(importInto("made").exitCode, 0);
  const project::Package extra{.Name = "extra.jar",
                               .Source = project::Source::Url,
                               .URL = extraURL,
                               .Type = "mod",
                               .Path = "mods/extra.jar",
                               .Size = static_cast<std::int64_t>(extraBytes.size()),
                               .SHA512 = HexSHA512(extraBytes),
                               .Direct = true,
                               // The pack gave it no env.
                               .Env = project::PackageEnv{}};
  // It comes first because a "url" package has no project ID and the lock sorts by it.
  EXPECT_EQ(lockIn("made").Packages.front(), extra);

  CurrentDirGuard inProject("made");
  const auto check = Run({"sync", "--check"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
  const auto doctor = Run({"doctor"});
  EXPECT_EQ(doctor.exitCode, 0) << doctor.out;
  // A package from an address has no versions to compare, so it must not be reported here.
  EXPECT_EQ(Run({"outdated"}).out, "Every package is up to date.\n");
  const std::string manifest = ReadFile("lumvex.toml");
  // In this regex the dot does not match a newline, so the entry's line goes and the rest of the
  // manifest stays.
  WriteFile("lumvex.toml", std::regex_replace(manifest, std::regex("extra = .*\n"), ""));
  EXPECT_EQ(Run({"doctor"}).out, "not-in-manifest: " + ShownPath("mods/extra.jar") + " (from " + extraURL +
                                     ") is installed, but lumvex.toml does not name it\n"
                                     "1 problem found; 2 packages checked.\n");
  // Exit code 1 reports that lock and manifest differ, where an error gives kExitFailure. The
  // manifest is put back right after.
  EXPECT_EQ(Run({"sync", "--check"}).exitCode, 1);
  WriteFile("lumvex.toml", manifest);
  // Naming such a package is no error: update explains why it is passed over and goes on.
  EXPECT_EQ(Run({"update", "extra", "-y"}).out,
            "extra comes from its download address; lumvex does not update it.\n"
            "Everything is up to date; nothing to update.\n");
  EXPECT_EQ(lockIn(".").Packages.front(), extra);

  ASSERT_EQ(Run({"export", "-o", "out.mrpack"}).exitCode, 0);
  const auto entries = ReadZip("out.mrpack");
  // The index is the one entry, so the jar is listed as a download and its bytes are not packed as
  // well.
  EXPECT_EQ(entries.size(), 1U) << "nothing in overrides";
  const json::value index = json::parse(entries.at("modrinth.index.json"));
  const json::array& files = index.at("files").as_array();
  ASSERT_EQ(files.size(), 2U);
  // mods/extra.jar sorts before Sodium's path. The expected entry has no env, so the empty env in
  // the lock must be left out again and not written as an empty object.
  EXPECT_EQ(files[0], json::parse(fileEntry("mods/extra.jar", extraBytes, extraURL)));
  // Imported again, the project exports the same index.
  ASSERT_EQ(Run({"import", "out.mrpack", "--dir", "../again", "-y"}).exitCode, 0);
  {
    CurrentDirGuard inCopy("../again");
    ASSERT_EQ(Run({"export", "-o", "again.mrpack"}).exitCode, 0);
  }
  // Compares the text of the two indexes, so member order and formatting must also survive the
  // second import and export.
  EXPECT_EQ(ReadZip("../again/again.mrpack").at("modrinth.index.json"), entries.at("modrinth.index.json"));

  // Deleted, it is a problem doctor can fix, and it comes back from the
  // download cache, or without it from its address, not from the service.
  std::filesystem::remove("mods/extra.jar");
  const auto missing = Run({"doctor"});
  EXPECT_EQ(missing.out, "missing: " + ShownPath("mods/extra.jar") + " (from " + extraURL +
                             ") is not there\n1 problem found; 2 packages checked; lumvex doctor --fix repairs 1.\n");
  // The count before the reinstall is the measure for both ways back: from the cache it must stay
  // the same, and with --no-cache it must rise by exactly one.
  const std::size_t fetched = modrinth_.RequestsTo(extraPath).size();
  ASSERT_EQ(Run({"install", "-y"}).exitCode, 0);
  EXPECT_EQ(ReadFile("mods/extra.jar"), extraBytes);
  EXPECT_EQ(modrinth_.RequestsTo(extraPath).size(), fetched);
  std::filesystem::remove("mods/extra.jar");
  const auto restored = Run({"install", "-y", "--no-cache"});
  ASSERT_EQ(restored.exitCode, 0) << restored.out;
  EXPECT_EQ(ReadFile("mods/extra.jar"), extraBytes);
  EXPECT_EQ(modrinth_.RequestsTo(extraPath).size(), fetched + 1);

  // Other bytes at the address, or an address off the hosts packs may use,
  // are refused with nothing changed.
  std::filesystem::remove("mods/extra.jar");
  modrinth_.Override(extraPath, 200, "other bytes!!");
  // Taken while extra.jar is missing, so the comparison at the end also fails if a refused
  // download leaves the jar or a temporary file behind.
  const auto before = Snapshot(".");
  const auto changed = Run({"install", "-y", "--no-cache"});
  // Checks the end of the output because the plan and the progress are printed before the error.
  EXPECT_THAT(changed.out, ::testing::EndsWith("Unexpected error: SHA-512 mismatch for extra.jar: expected " +
                                               HexSHA512(extraBytes) + ", got " + HexSHA512("other bytes!!") + "\n"));
  EXPECT_EQ(changed.exitCode, kExitFailure);
  const std::string lockText = ReadFile("lumvex.lock");
  // The pattern stops at the closing quote and so replaces the address but not the rest of the
  // line. It stands for a lock edited by hand, which must meet the same rule on hosts as a pack.
  WriteFile("lumvex.lock",
            std::regex_replace(lockText, std::regex("url = '[^']*'"), "url = 'https://example.com/extra.jar'"));
  // This run does not bypass the cache, and the address is refused all the same.
  const auto foreign = Run({"install", "-y"});
  EXPECT_THAT(foreign.out, ::testing::EndsWith("Unexpected error: download \"https://example.com/extra.jar\" in the "
                                               "pack is not https on cdn.modrinth.com, github.com, "
                                               "raw.githubusercontent.com or gitlab.com\n"));
  EXPECT_EQ(foreign.exitCode, kExitFailure);
  // The lock has to be put back before the snapshots are compared, since the test itself changed
  // it.
  WriteFile("lumvex.lock", lockText);
  EXPECT_EQ(Snapshot("."), before);

  // Its entry removed, the file lumvex fetched goes with it.
  modrinth_.Override(extraPath, 200, extraBytes);
  ASSERT_EQ(Run({"install", "-y"}).exitCode, 0);
  // The right bytes were served and installed again first, so there is a file for remove to
  // delete; Sodium is the package left.
  const auto removed = Run({"remove", "extra", "-y"});
  ASSERT_EQ(removed.exitCode, 0) << removed.out;
  EXPECT_FALSE(std::filesystem::exists("mods/extra.jar")) << removed.out;
  EXPECT_EQ(lockIn(".").Packages.size(), 1U);
}

// Quilt loads Fabric's mods: a Quilt project takes a Fabric-only mod, and
// of a mod with both its Quilt version, though a Fabric one is newer; its
// pack names "quilt-loader" and imports as a Quilt project again.
TEST_F(PackTest, AQuiltProjectTakesFabricModsAndItsPackNamesQuilt) {
  const FakeProject kinetic{.id = "Kn3tcPrj", .slug = "kinetic", .title = "Kinetic"};
  modrinth_.AddProject(kinetic);
  const FakeFile fabricFile = modrinth_.AddFile("kinetic-2.0-fabric.jar", "kinetic for fabric");
  const FakeFile quiltFile = modrinth_.AddFile("kinetic-1.9-quilt.jar", "kinetic for quilt");
  modrinth_.AddVersion(kinetic.id, {"Kn20Fabr", "2.0", {"1.21.1"}, {"fabric"}, "client_and_server", {fabricFile}});
  modrinth_.AddVersion(kinetic.id, {"Kn19Qult", "1.9", {"1.21.1"}, {"quilt"}, "client_and_server", {quiltFile}});
  // If the pattern did not match, regex_replace would return the manifest unchanged and the
  // project would stay a Fabric one; the check for "quilt-loader" further down would then fail.
  WriteFile("lumvex.toml", std::regex_replace(kManifest, std::regex("platform = 'fabric'\nplatform_version = '0.16.9'"),
                                              "platform = 'quilt'\nplatform_version = '0.26.0'"));
  const auto added = Run({"add", "sodium", "kinetic", "-y"});
  ASSERT_EQ(added.exitCode, 0) << added.out;
  std::vector<std::string> versions;
  for (const project::Package& package : lockIn(".").Packages) versions.push_back(package.VersionID);
  // Sodium has just its Fabric version and is taken. Kinetic offers 2.0 for Fabric and 1.9 for
  // Quilt, and 1.9 wins because the loader counts before the version number.
  EXPECT_EQ(versions, (std::vector<std::string>{kSodium.versionID, "Kn19Qult"}));

  ASSERT_EQ(Run({"export", "-o", "pack.mrpack"}).exitCode, 0);
  const json::value index = json::parse(ReadZip("pack.mrpack").at("modrinth.index.json"));
  // The platform and its version become one member: 'quilt' with 0.26.0 is written as
  // "quilt-loader": "0.26.0", with no "fabric-loader" beside it.
  EXPECT_EQ(index.at("dependencies"), (json::object{{"minecraft", "1.21.1"}, {"quilt-loader", "0.26.0"}}));
  ASSERT_EQ(importInto("copy").exitCode, 0);
  EXPECT_THAT(ReadFile("copy/lumvex.toml"), ::testing::HasSubstr("platform = 'quilt'\nplatform_version = '0.26.0'\n"));
  // The copy's packages keep the sides the export gave them; all else is
  // the original's.
  project::Lock copied = lockIn("copy");
  // As in the plain round trip, the sides exist in the copy alone and are reset before the locks
  // are compared.
  for (project::Package& package : copied.Packages) {
    EXPECT_EQ(package.Env, (project::PackageEnv{"required", "required"})) << package.Name;
    package.Env.reset();
  }
  EXPECT_EQ(copied, lockIn("."));
}

// Two versions of one project in a pack: the loaders refuse two mods of one
// ID, so the import keeps the one the game would load, the newest among
// those switched on, and names the other.
TEST_F(PackTest, OfTwoVersionsOfAProjectTheImportKeepsTheOneTheGameLoads) {
  // The same project as Sodium, so both jars in the pack belong to one mod although their paths
  // and digests differ.
  const CatalogueMod newer{kSodium.project, "Sd061Vid", "0.6.1", 1024};
  files_[newer.versionID] = modrinth_.AddFile(FileName(newer), FileBytes(newer));
  modrinth_.ReleaseVersion(kSodium.project.id, {.id = newer.versionID,
                                                .versionNumber = newer.versionNumber,
                                                .gameVersions = {"1.21.1"},
                                                .loaders = {"fabric"},
                                                .environment = "client_and_server",
                                                .files = {files_[newer.versionID]},
                                                .datePublished = "2024-06-01T00:00:00Z"});
  const auto entry = [&](const std::string& path, const CatalogueMod& mod) {
    const FakeFile& file = files_.at(mod.versionID);
    return R"({"path":")" + path + R"(","hashes":{"sha1":")" + file.sha1 + R"(","sha512":")" + file.sha512 +
           R"("},"downloads":[")" + file.url + R"("],"fileSize":)" + std::to_string(file.size) + "}";
  };
  // Sodium 0.6.0 keeps its path in both cases and newerPath varies. With both switched on, 0.6.1
  // is kept; with 0.6.1 at a path ending in ".disabled", 0.6.0 is kept, because being switched on
  // counts before being newer.
  const struct {
    std::string newerPath;
    std::string kept;
    std::string notice;
  } cases[] = {
      {"mods/sodium-new.jar", "mods/sodium-new.jar",
       "The pack lists Sodium twice: installing 0.6.1 (" + ShownPath("mods/sodium-new.jar") + "), leaving out 0.6.0 (" +
           ShownPath("mods/sodium.jar") + ").\n"},
      {"mods/sodium-new.jar.disabled", "mods/sodium.jar",
       "The pack lists Sodium twice: installing 0.6.0 (" + ShownPath("mods/sodium.jar") + "), leaving out 0.6.1 (" +
           ShownPath("mods/sodium-new.jar.disabled") + ").\n"},
  };
  for (const auto& c : cases) {
    WriteZip("pack.mrpack",
             {{"modrinth.index.json", R"({"formatVersion":1,"game":"minecraft","versionId":"1","name":"P","files":[)" +
                                          entry("mods/sodium.jar", kSodium) + "," + entry(c.newerPath, newer) +
                                          R"(],"dependencies":{"minecraft":"1.21.1","fabric-loader":"0.16.9"}})"}});
    // The second case needs the folder gone, since import refuses one that already holds a
    // lumvex.toml.
    std::filesystem::remove_all("copy");
    const auto imported = importInto("copy");
    ASSERT_EQ(imported.exitCode, 0) << imported.out;
    // The notice must come first in the output, so the user reads what is left out before the
    // plan.
    EXPECT_TRUE(imported.out.starts_with(c.notice)) << imported.out;
    std::vector<std::string> paths;
    for (const project::Package& package : lockIn("copy").Packages) paths.push_back(package.Path);
    EXPECT_EQ(paths, std::vector<std::string>{c.kept});
    // Drops the 5 characters of "mods/", as ListTree names files from the folder it is given. One
    // name in the list means the other jar was not written.
    EXPECT_EQ(ListTree("copy/mods"), std::vector<std::string>{c.kept.substr(5)});
    const CurrentDirGuard inCopy("copy");
    EXPECT_EQ(Run({"doctor"}).exitCode, 0);
    EXPECT_EQ(Run({"sync", "--check"}).exitCode, 0);
  }
}

TEST_F(PackTest, UnsafeOrForeignPacksAreRefusedWithNothingWritten) {
  const FakeFile& sodium = files_.at(kSodium.versionID);
  // Everything but the path, the address and the dependencies is valid, so each case breaks one
  // thing. The dependencies are passed as JSON text to allow a missing game version or a strange
  // loader.
  const auto packWith = [&](const std::string& path, const std::string& url, const std::string& dependencies) {
    return R"({"formatVersion":1,"game":"minecraft","versionId":"1","name":"P","files":[{"path":")" + path +
           R"(","hashes":{"sha1":")" + sodium.sha1 + R"(","sha512":")" + sodium.sha512 + R"("},"downloads":[")" + url +
           R"("],"fileSize":)" + std::to_string(sodium.size) + R"(}],"dependencies":)" + dependencies + "}";
  };
  const std::string fabric = R"({"minecraft":"1.21.1","fabric-loader":"0.16.9"})";
  // error is the message without the "Unexpected error: " in front and the line break behind,
  // which the loop adds.
  struct Case {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string error;
  };
  // In the second case the bad path is in the zip: "overrides//etc/x" without its "overrides/"
  // leaves "/etc/x", which would be absolute. The last pack has overrides but no index at all.
  const std::vector<Case> cases{
      {{{"modrinth.index.json", packWith("../../escape.jar", sodium.url, fabric)}},
       "unsafe path \"../../escape.jar\" in the pack: it holds \"..\""},
      {{{"modrinth.index.json", packWith("mods/sodium.jar", sodium.url, fabric)}, {"overrides//etc/x", "x"}},
       "unsafe path \"/etc/x\" in the pack: it starts with a separator"},
      {{{"modrinth.index.json", packWith("mods/sodium.jar", "https://example.com/sodium.jar", fabric)}},
       "download \"https://example.com/sodium.jar\" in the pack is not https on cdn.modrinth.com, github.com, "
       "raw.githubusercontent.com or gitlab.com"},
      {{{"modrinth.index.json",
         packWith("mods/sodium.jar", sodium.url, R"({"minecraft":"1.21.1","liteloader":"1.12.2"})")}},
       "the pack needs the loader \"liteloader\", which lumvex does not support"},
      {{{"modrinth.index.json", packWith("mods/sodium.jar", sodium.url, R"({"fabric-loader":"0.16.9"})")}},
       "the pack names no Minecraft version"},
      {{{"overrides/config/a.txt", "a"}}, "pack.mrpack is not a Modrinth pack: it has no modrinth.index.json"},
  };
  for (const Case& c : cases) {
    WriteZip("pack.mrpack", c.entries);
    // Taken after the pack is written, so the pack itself is not seen as a change.
    const auto before = Snapshot(dir_.Path());
    const auto result = importInto("target");
    EXPECT_EQ(result.out, "Unexpected error: " + c.error + "\n");
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(Snapshot(dir_.Path()), before);
    EXPECT_FALSE(std::filesystem::exists("target")) << c.error;
  }
  // Stands after the loop and so covers every case: each pack is refused on its own content,
  // before the service or a download address is asked.
  EXPECT_TRUE(modrinth_.Requests().empty());

  // A zip cut short.
  WriteZip("pack.mrpack", {{"modrinth.index.json", packWith("mods/sodium.jar", sodium.url, fabric)}});
  // A zip keeps its central directory at the end, so the first half alone is an archive without
  // one. The exit code is checked here and not the message.
  const std::string whole = ReadFile("pack.mrpack");
  WriteFile("pack.mrpack", whole.substr(0, whole.size() / 2));
  EXPECT_EQ(importInto("target").exitCode, kExitFailure);
  EXPECT_FALSE(std::filesystem::exists("target"));
}

// A download of the pack that a server redirects off the hosts a pack may
// use is refused before anything is asked there, and nothing is written.
TEST_F(PackTest, APackDownloadRedirectedToAnotherHostIsRefused) {
  const FakeFile& sodium = files_.at(kSodium.versionID);
  // Leads to the same fake server under the name localhost, so the redirect could be followed. It
  // must be refused for its host and not for a failed connection.
  const std::string elsewhere = "http://localhost:" + std::to_string(modrinth_.Port()) + "/files/" + FileName(kSodium);
  // Takes the path out of the file's URL, since the fake server sets its answers by path.
  const std::string path = sodium.url.substr(sodium.url.find("/files/"));
  modrinth_.Override(path, 302, "", {{"Location", elsewhere}});
  WriteZip("pack.mrpack",
           {{"modrinth.index.json",
             R"({"formatVersion":1,"game":"minecraft","versionId":"1","name":"P","files":[{"path":"mods/sodium.jar",)"
             R"("hashes":{"sha1":")" +
                 sodium.sha1 + R"(","sha512":")" + sodium.sha512 + R"("},"downloads":[")" + sodium.url +
                 R"("],"fileSize":)" + std::to_string(sodium.size) +
                 R"(}],"dependencies":{"minecraft":"1.21.1","fabric-loader":"0.16.9"}})"}});
  const auto result = importInto("target");
  EXPECT_THAT(result.out, ::testing::EndsWith("Unexpected error: GET " + quote(sodium.url) +
                                              ": redirect refused: download " + quote(elsewhere) +
                                              " in the pack is not https on cdn.modrinth.com, github.com, "
                                              "raw.githubusercontent.com or gitlab.com\n"));
  EXPECT_EQ(result.exitCode, kExitFailure);
  // One request means the first address was asked and the redirect was not followed; the server
  // would have answered at the other name as well.
  EXPECT_EQ(modrinth_.RequestsTo(path).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists("target"));
}

TEST_F(PackTest, ImportNeverReplacesAProject) {
  makeProject();
  ASSERT_EQ(Run({"export", "-o", "pack.mrpack"}).exitCode, 0);
  // Taken after the export, so the pack in the project's folder belongs to the state that must not
  // change.
  const auto before = Snapshot(dir_.Path());
  const auto result = importInto(".");
  // The path shown is the --dir value joined with the file name, hence "./lumvex.toml". Even -y,
  // which importInto passes, does not allow replacing it.
  EXPECT_EQ(result.out,
            "Unexpected error: " + ShownPath("./lumvex.toml") + " already exists; import creates a new project\n");
  EXPECT_EQ(result.exitCode, kExitFailure);
  EXPECT_EQ(Snapshot(dir_.Path()), before);
}

TEST_F(PackTest, ADeclinedOrFailedImportLeavesNoFolder) {
  makeProject();
  ASSERT_EQ(Run({"export", "-o", "pack.mrpack", "--include", "config"}).exitCode, 0);
  // The target is two folders deep, so the check on "new" covers the parent as well as the
  // project's own folder. Saying no is a normal end with exit code 0.
  const auto declined = Run({"import", "pack.mrpack", "--dir", "new/copy"}, "n\n");
  EXPECT_EQ(declined.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists("new"));

  // A download that fails verification undoes the whole run (the cache,
  // which holds the file since makeProject(), is bypassed).
  modrinth_.Truncate("/files/" + FileName(kSodium), 10);
  // Without --no-cache the import could take Sodium from the cache, never meet the shortened
  // download and succeed.
  const auto failed = importInto("new/copy", {"--no-cache"});
  EXPECT_EQ(failed.exitCode, kExitFailure);
  EXPECT_FALSE(std::filesystem::exists("new"));
}

// An import killed while it downloaded leaves temporary files in a folder
// that has no lumvex.toml yet; the next doctor --fix or import there
// removes them. The folder lies outside any project, where doctor would
// work on the project above it instead.
TEST_F(PackTest, AKilledImportsDownloadsAreRemovedByTheNextFixOrImport) {
  makeProject();
  ASSERT_EQ(Run({"export", "-o", "pack.mrpack", "--include", "config"}).exitCode, 0);
  const TempDir elsewhere;
  const std::filesystem::path copy = elsewhere.Path() / "copy";
  // Lie in two different folders a pack fills, so a clean-up that looked in mods alone would fail.
  const std::vector<std::filesystem::path> leftovers{copy / "mods/.lumvex-download-Ab12Cd",
                                                     copy / "resourcepacks/.lumvex-download-x"};
  // Called twice, because the doctor run removes the files and the import needs a fresh set to
  // remove.
  const auto leaveDownloads = [&] {
    for (const std::filesystem::path& leftover : leftovers) WriteFile(leftover, "part of a jar");
  };

  leaveDownloads();
  {
    // The inner block ends the stay in the copy: importInto reads pack.mrpack from the current
    // folder, which has to be the first project again.
    const CurrentDirGuard inCopy(copy);
    const auto fixed = Run({"doctor", "--fix", "-y"});
    // doctor still fails for want of a manifest, but the temporary files must be gone all the
    // same, so the clean-up may not depend on a project being found.
    EXPECT_EQ(fixed.out, "No lumvex.toml in current directory\nUnexpected error: no manifest\n");
    EXPECT_EQ(fixed.exitCode, kExitFailure);
  }
  for (const auto& leftover : leftovers) EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;

  leaveDownloads();
  // The folder exists and holds files, yet import accepts it, because it has no lumvex.toml.
  ASSERT_EQ(importInto(copy.string()).exitCode, 0);
  for (const auto& leftover : leftovers) EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
  EXPECT_EQ(projectFiles(copy), projectFiles("."));
}

TEST_F(PackTest, ProjectsAPackCannotHoldAreNotExported) {
  // Each call writes a new lumvex.toml over the last one, so the cases share the folder but not
  // their settings.
  const auto exportWith = [&](const std::string& platform, const std::string& version) {
    WriteFile("lumvex.toml",
              ManifestText({.name = "P", .platform = platform, .platformVersion = version, .side = "server"}));
    return Run({"export"});
  };
  EXPECT_EQ(exportWith("paper", "1.21.1-100").out,
            "Unexpected error: a project for \"paper\" cannot be exported: Modrinth packs hold mods for Fabric, "
            "Quilt, Forge, NeoForge or vanilla Minecraft, not plugins\n");
  // The project's name for the platform is "neo_forge" and the pack's is "neoforge"; the message
  // quotes the pack's, whose entry would have no version.
  EXPECT_EQ(exportWith("neo_forge", "").out,
            "Unexpected error: the project's platform version is empty; the pack's \"neoforge\" needs one\n");
  // Vanilla needs no platform version, as there is no loader entry to fill.
  EXPECT_EQ(exportWith("vanilla", "").exitCode, 0);
  // Compares the raw text, so the compact form and the order of the members are fixed too. A
  // project with no packages still gets a "files" member, an empty one.
  EXPECT_EQ(ReadZip("P-1.0.0.mrpack").at("modrinth.index.json"),
            R"({"formatVersion":1,"game":"minecraft","versionId":"1.0.0","name":"P","files":[],)"
            R"("dependencies":{"minecraft":"1.21.1"}})");
}

TEST_F(PackTest, ExportRefusesFilesThatChangedAndIncludesOutsideTheProject) {
  makeProject();
  // The lock keeps the digest of the installed jar, so other bytes at its path are noticed.
  // Exported as they are, they would not be what the pack's address delivers.
  WriteFile("mods/" + FileName(kSodium), "changed");
  EXPECT_EQ(Run({"export"}).out,
            "Unexpected error: \"mods/sodium-0.6.0.jar\" has changed since it was installed; "
            "run lumvex install first\n");
  ASSERT_EQ(Run({"install", "-y", "--force"}).exitCode, 0);
  // Clears a file of that name from beside the reinstalled jar. remove does not fail if there is
  // none, so this line does not test that one was made.
  std::filesystem::remove("mods/" + FileName(kSodium) + ".lumvex-old");
  // The jar is sound again by now, so this error and the next come from --include and not from the
  // changed file.
  EXPECT_EQ(Run({"export", "--include", "../secrets"}).out,
            "Unexpected error: cannot include \"../secrets\": unsafe path \"../secrets\" in --include: it holds "
            "\"..\"\n");
  EXPECT_EQ(Run({"export", "--include", "missing"}).out,
            "Unexpected error: cannot include \"missing\": it does not exist\n");
  // Without -o the pack would have this name, so its absence shows that none of the three refused
  // runs left one.
  EXPECT_FALSE(std::filesystem::exists("Pack-1.0.0.mrpack"));
}

// What export reads and where it writes come from the command line, but the
// folders they pass may be links, and the pack may not take a project
// file's place.
TEST_F(PackTest, ExportRefusesLinksOutOfTheProjectAndOutputsOverProjectFiles) {
  LUMVEX_SKIP_WITHOUT_SYMBOLIC_LINKS();
  makeProject();
  ASSERT_EQ(Run({"install", "-y"}).exitCode, 0);
  testing::TempDir outside;
  WriteFile(outside.Path() / "secret.txt", "secret");
  std::filesystem::create_directory_symlink(outside.Path(), "shared");
  // symlink_status looks at the link and not at its target, so "shared" itself is passed over
  // here, as folders are, and not read as a file.
  const auto snapshot = [] {
    std::map<std::string, std::string> files;
    for (const std::string& name : ListTree(".")) {
      if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name))) files[name] = ReadFile(name);
    }
    return files;
  };
  const auto before = snapshot();
  const std::string jar = "mods/" + FileName(kSodium);
  // The cases cover what --include may read and where -o may write. The test makes no
  // .lumvex-download-x, so that one is refused by its name, and "./lumvex.toml" is reported as
  // "lumvex.toml", so a longer spelling of the path does not get past the check.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"export", "--include", "shared/secret.txt"},
       "Unexpected error: cannot include \"shared/secret.txt\": unsafe path \"shared/secret.txt\" in --include: it "
       "leads out of the project through the symbolic link \"shared\"\n"},
      {{"export", "--include", "mods/.lumvex-download-x"},
       "Unexpected error: cannot include \"mods/.lumvex-download-x\": unsafe path \"mods/.lumvex-download-x\" in "
       "--include: it names a temporary file of lumvex\n"},
      {{"export", "-o", "lumvex.lock"},
       "Unexpected error: unsafe path \"lumvex.lock\" in -o: it names a file of lumvex\n"},
      {{"export", "-o", "./lumvex.toml"},
       "Unexpected error: unsafe path \"lumvex.toml\" in -o: it names a file of lumvex\n"},
      {{"export", "-o", jar},
       "Unexpected error: unsafe path " + quote(jar) + " in -o: it is a file lumvex installed\n"},
      {{"export", "-o", "mods"}, "Unexpected error: unsafe path \"mods\" in -o: it is a directory\n"},
  };
  for (const auto& c : cases) {
    const auto run = Run(c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.exitCode, 2);
    // Compared after each run, so a file changed by one case is reported with that case's last
    // argument and not put down to a later one.
    EXPECT_EQ(snapshot(), before) << c.args.back();
  }
  // The target of the link lies outside the project, so it is checked by itself.
  EXPECT_EQ(ReadFile(outside.Path() / "secret.txt"), "secret");
}

}  // namespace
}  // namespace lumvex::cli
