// What the jars declare, checked by add, install and doctor through the
// built binary: each case's problem stops add and install with the project
// as it was, --no-checks installs anyway, doctor reports it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli_fixture.h"
#include "support/binary_runner.h"
#include "support/jar_builder.h"
#include "support/manifest_text.h"

namespace lumvex::testing {
namespace {

using ::testing::Contains;
using ::testing::Not;

const std::string kFabricManifest =
    ManifestText({.name = "P", .minecraft = "1.20.1", .platformVersion = "0.15.11", .side = "client"});

// A final newline adds no empty entry, so back() on the result is the last line printed. The text
// must not be empty when back() is used.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class JarChecksBinary : public ::testing::Test {
 protected:
  JarChecksBinary() { WriteFile(dir_.Path() / "lumvex.toml", kFabricManifest); }

  // A project "<slug>" on the service whose one version's file holds `jar`.
  void publish(const std::string& slug, const std::string& jar, const std::string& loader = "fabric",
               const std::string& game = "1.20.1") {
    // Both IDs are derived from the slug, so a test should publish a slug once. A loader of
    // "paper" makes the project a plugin; other loaders make it a mod.
    const std::string id = "P" + slug;
    modrinth_.AddProject({.id = id, .slug = slug, .title = slug, .projectType = loader == "paper" ? "plugin" : "mod"});
    const FakeFile file = modrinth_.AddFile(slug + ".jar", jar);
    modrinth_.AddVersion(
        id, {.id = "V" + slug, .versionNumber = "1.0", .gameVersions = {game}, .loaders = {loader}, .files = {file}});
  }

  ProcessResult run(const std::vector<std::string>& args) { return RunLumvex(args, dir_.Path()); }
  std::filesystem::path path(const std::string& relative) const { return dir_.Path() / relative; }

  TempDir dir_;
  FakeModrinth modrinth_{kBuildApiPort};
};

// The text in `problem` is shared by the commands: add and install print it after "Problem: ",
// doctor after `kind` and a colon.
struct ProblemCase {
  std::string name;
  ZipEntries inPlace;  // the user's own jars in mods/
  std::string added;   // the jar of the project "added"
  std::string problem;
  std::string kind;
};

// Each problem through add (refused, then with --no-checks), doctor, and
// install on a machine where the added file is missing.
TEST_F(JarChecksBinary, ProblemsStopAddAndInstallAndDoctorReportsThem) {
  // The bundled case sets a jar of its own against a copy inside another jar, so nested jars must
  // be opened to find it. In "breaks", beta 2.0 sits on the lower edge of ">=2" and still counts.
  // "missing" needs no jar in place, since the added one fails by itself.
  const std::vector<ProblemCase> cases = {
      {"duplicate",
       {{"own.jar", FabricJar("alpha", "0.9")}},
       FabricJar("alpha", "1.0"),
       "the mod ID \"alpha\" is provided by mods/added.jar (alpha 1.0) and by mods/own.jar (alpha 0.9); keep only "
       "one of them",
       "duplicate-mod-id"},
      {"bundled duplicate",
       {{"own.jar", FabricJar("big", "2.0", "", {{"lib.jar", FabricJar("lib", "0.1")}})}},
       FabricJar("lib", "0.2"),
       "the mod ID \"lib\" is provided by mods/added.jar (lib 0.2) and by mods/own.jar (lib 0.1, bundled "
       "as META-INF/jars/lib.jar); keep only one of them",
       "duplicate-mod-id"},
      {"breaks",
       {{"own.jar", FabricJar("beta", "2.0")}},
       FabricJar("alpha", "1.0", R"("breaks": {"beta": ">=2"})"),
       "mods/added.jar (alpha 1.0) declares that it breaks \"beta\" \">=2\", which mods/own.jar (beta 2.0) "
       "provides; remove one of the two",
       "breaks"},
      {"missing",
       {},
       FabricJar("alpha", "1.0", R"("depends": {"fabricloader": ">=0.15", "fabric-api": "*", "gamma": "*"})"),
       "mods/added.jar (alpha 1.0) requires the mod ID \"gamma\", which no file, the loader or the game provides; "
       "add what provides it, or remove mods/added.jar",
       "missing-mod"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ProblemCase& c = cases[i];
    SCOPED_TRACE(c.name);
    // The cases share one directory, so the previous case's jars, .lumvex folder and lock are
    // cleared by hand. The service keeps its earlier projects, which is why each slug carries the
    // index of its case.
    std::filesystem::remove_all(path("mods"));
    std::filesystem::remove_all(path(".lumvex"));
    std::filesystem::remove(path("lumvex.lock"));
    WriteFile(path("lumvex.toml"), kFabricManifest);
    std::filesystem::create_directories(path("mods"));
    for (const auto& [name, bytes] : c.inPlace) WriteFile(path("mods/" + name), bytes);
    // Each case publishes a project of its own whose file is "added.jar".
    const std::string slug = fmt::format("added{}", i);
    modrinth_.AddProject({.id = "P" + slug, .slug = slug, .title = "Added"});
    FakeFile file = modrinth_.AddFile(slug + ".jar", c.added);
    // The bytes are registered under the slug's file name, but the version offers them as
    // "added.jar", so they land at mods/added.jar, the path that the expected problems name.
    file.filename = "added.jar";
    modrinth_.AddVersion(
        "P" + slug,
        {.id = "V" + slug, .versionNumber = "1.0", .gameVersions = {"1.20.1"}, .loaders = {"fabric"}, .files = {file}});
    // Taken after the user's jars are written, so the refused add must leave those alone as well.
    const auto before = Snapshot(dir_.Path());

    const auto refused = run({"add", slug, "-y"});
    EXPECT_EQ(refused.exitCode, 2);
    const std::vector<std::string> out = lines(StableProgress(refused.out));
    EXPECT_THAT(out, Contains("Problem: " + c.problem));
    // The count is part of the check. In "missing" the jar also depends on fabric-api, which no
    // file in mods/ provides, yet the total stays at one: gamma alone counts as a problem.
    EXPECT_EQ(out.back(),
              "Unexpected error: the files would not load together (1 problem); nothing was changed, and "
              "--no-checks installs them anyway");
    EXPECT_EQ(Snapshot(dir_.Path()), before);

    // Besides checking the option, this run installs the file and locks the package, which the
    // doctor and install steps below build on.
    const auto forced = run({"add", slug, "-y", "--no-checks"});
    EXPECT_EQ(forced.exitCode, 0) << forced.out;
    EXPECT_THAT(lines(forced.out), Not(Contains("Problem: " + c.problem)));
    EXPECT_EQ(ReadFile(path("mods/added.jar")), c.added);

    // doctor examines what is in place, so it still reports the problem that --no-checks let
    // through.
    const auto doctor = run({"doctor"});
    EXPECT_EQ(doctor.exitCode, 1);
    EXPECT_THAT(lines(doctor.out), Contains(c.kind + ": " + c.problem));

    // The lock still lists the package while its file is gone, as on a second machine, so install
    // has to fetch the file and meets the same problem again.
    std::filesystem::remove(path("mods/added.jar"));
    const auto missingFile = Snapshot(dir_.Path());
    const auto install = run({"install", "-y"});
    EXPECT_EQ(install.exitCode, 2);
    EXPECT_THAT(lines(StableProgress(install.out)), Contains("Problem: " + c.problem));
    EXPECT_EQ(Snapshot(dir_.Path()), missingFile);
    EXPECT_EQ(run({"install", "-y", "--no-checks"}).exitCode, 0);
  }
}

// A problem among the files already in place shows with the plan, before
// the question and before any download.
TEST_F(JarChecksBinary, AProblemInPlaceShowsWithThePlan) {
  // The conflict is between two jars that are already there; the package being added has no part
  // in it and still cannot go in.
  WriteFile(path("mods/a.jar"), FabricJar("alpha", "1.0"));
  WriteFile(path("mods/b.jar"), FabricJar("alpha", "1.1"));
  publish("other", FabricJar("other", "1.0"));
  const auto before = Snapshot(dir_.Path());
  // The "y" would confirm the plan, but the expected output has neither a "Proceed?" nor a
  // progress line, so the run stops before it reads the answer.
  const auto result = RunLumvex({"add", "other"}, dir_.Path(), "y\n");
  EXPECT_EQ(result.out,
            "Packages (1)\n"
            "  other     1.0     0.00 MiB  download\n"
            "Total download size: 0.00 MiB\n"
            "Problem: the mod ID \"alpha\" is provided by mods/a.jar (alpha 1.0) and by mods/b.jar (alpha 1.1); "
            "keep only one of them\n"
            "Unexpected error: the files would not load together (1 problem); nothing was changed, and --no-checks "
            "installs them anyway\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(Snapshot(dir_.Path()), before);
}

// Warnings follow the progress lines and install anyway.
TEST_F(JarChecksBinary, WarningsFollowTheProgressLines) {
  // The jar opens as a zip, but its JSON breaks off after "id". A jar that cannot be read is
  // reported as a warning and does not block the others.
  WriteFile(path("mods/broken.jar"), ZipBytes({{"fabric.mod.json", "{\"id\": "}}));
  // Neither range fits, as the project has Minecraft 1.20.1 and loader 0.15.11. A range that the
  // game or the loader misses gives a warning, whereas a mod ID that nothing provides is a
  // problem.
  publish("newer", FabricJar("newer", "1.0", R"("depends": {"minecraft": ">=1.21", "fabricloader": ">=0.16"})"));
  const auto result = run({"add", "newer", "-y"});
  // The whole output is compared, which also fixes its order: plan, answered question, progress,
  // then the warnings with mods/broken.jar ahead of mods/newer.jar.
  EXPECT_EQ(StableProgress(result.out),
            "Packages (1)\n"
            "  newer     1.0     0.00 MiB  download\n"
            "Total download size: 0.00 MiB\n"
            "Proceed? [Y/n] y\n" +
                ProgressLine("newer.jar", "0.00") +
                "Warning: what mods/broken.jar declares cannot be read, so it is not checked: fabric.mod.json of "
                "mods/broken.jar: not valid JSON: incomplete JSON\n"
                "Warning: mods/newer.jar (newer 1.0) declares Minecraft \">=1.21\", and the project is for 1.20.1\n"
                "Warning: mods/newer.jar (newer 1.0) declares fabricloader \">=0.16\", and the project has the "
                "loader at 0.15.11\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(path("mods/newer.jar")),
            FabricJar("newer", "1.0", R"("depends": {"minecraft": ">=1.21", "fabricloader": ">=0.16"})"));

  const std::vector<std::string> doctor = lines(run({"doctor"}).out);
  EXPECT_THAT(doctor, Contains("game-version: mods/newer.jar (newer 1.0) declares Minecraft \">=1.21\", and the "
                               "project is for 1.20.1"));
  EXPECT_THAT(doctor, Contains("unreadable-metadata: what mods/broken.jar declares cannot be read, so it is not "
                               "checked: fabric.mod.json of mods/broken.jar: not valid JSON: incomplete JSON"));

  // With the file gone but the lock kept, install fetches it again and has to repeat the warning
  // that add gave.
  std::filesystem::remove(path("mods/newer.jar"));
  const auto install = run({"install", "-y"});
  EXPECT_EQ(install.exitCode, 0);
  EXPECT_THAT(lines(install.out), Contains("Warning: mods/newer.jar (newer 1.0) declares Minecraft \">=1.21\", and "
                                           "the project is for 1.20.1"));
  EXPECT_TRUE(std::filesystem::exists(path("mods/newer.jar")));
}

TEST_F(JarChecksBinary, APluginAboveTheServersApiVersionIsAWarning) {
  WriteFile(path("lumvex.toml"),
            ManifestText({.name = "S", .minecraft = "1.20.4", .platform = "paper", .side = "server"}));
  // The declared 1.21 lies above the server's 1.20.4. Published for "paper", the file goes to
  // plugins/ and not to mods/.
  publish("shop", PluginJar("name: Shop\nversion: 2.0\napi-version: 1.21\n"), "paper", "1.20.4");
  const auto result = run({"add", "shop", "-y"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(lines(result.out).back(),
            "Warning: plugins/shop.jar (Shop 2.0) declares api-version \"1.21\", above the server's 1.20.4");
  EXPECT_THAT(lines(run({"doctor"}).out),
              Contains("api-version: plugins/shop.jar (Shop 2.0) declares api-version \"1.21\", above the server's "
                       "1.20.4"));
  std::filesystem::remove(path("plugins/shop.jar"));
  const auto install = run({"install", "-y"});
  EXPECT_EQ(install.exitCode, 0);
  EXPECT_EQ(lines(install.out).back(),
            "Warning: plugins/shop.jar (Shop 2.0) declares api-version \"1.21\", above the server's 1.20.4");
  // The plugin's name is not its project's slug: list shows it.
  EXPECT_EQ(run({"list"}).out,
            "Packages (1)\n"
            "  shop (mod ID Shop)     1.0     plugin     plugins/shop.jar     direct\n");
}

// Twenty mods as a pack has them: the loader, the game and Fabric API
// required, Fabric API's modules bundled in several of them.
TEST_F(JarChecksBinary, ANormalPackHasNoFinding) {
  // Fabric API and mods 3, 6, 9, 12, 15 and 18 carry this same jar, so seven files bundle the ID
  // fabric-api-base. Such copies, all of them bundled, are no finding, unlike the "lib" case
  // above, where one of the two was a file of its own.
  const std::string module = FabricJar("fabric-api-base", "0.4.31");
  publish("fabric-api",
          FabricJar("fabric-api", "0.92.2", R"("depends": {"fabricloader": ">=0.15", "minecraft": "1.20.1"})",
                    {{"fabric-api-base.jar", module}}));
  std::vector<std::string> args = {"add", "-y", "fabric-api"};
  for (int i = 1; i < 20; ++i) {
    const std::string slug = fmt::format("mod{:02}", i);
    // From the second mod on, each requires the one before it: mod02 needs mod01. The text starts
    // with a comma because it continues the "depends" object, whose closing brace is added after
    // it below.
    const std::string depends = i == 1 ? "" : fmt::format(R"(, "mod{:02}": "*")", i - 1);
    publish(
        slug,
        FabricJar(slug, "1.0",
                  R"("depends": {"minecraft": "~1.20", "fabricloader": ">=0.14", "fabric-api": "*", "java": ">=17")" +
                      depends + "}",
                  i % 3 == 0 ? ZipEntries{{"fabric-api-base.jar", module}} : ZipEntries{}));
    // One command adds them all, so a mod's requirement is met by another file of the same plan
    // and not by one already in place.
    args.push_back(slug);
  }
  // Looks at how a line starts, the way add and install print their findings; doctor uses other
  // prefixes, so its output is compared in full below.
  const auto expectNoFinding = [](const ProcessResult& result) {
    EXPECT_EQ(result.exitCode, 0);
    for (const std::string& line : lines(result.out)) {
      EXPECT_FALSE(line.starts_with("Problem: ") || line.starts_with("Warning: ")) << line;
    }
  };
  expectNoFinding(run(args));
  EXPECT_EQ(run({"doctor"}).out, "Healthy: 20 packages checked.\n");
  // The lock stays, so install has to bring back all the files from it and check them once more.
  std::filesystem::remove_all(path("mods"));
  const auto install = run({"install", "-y"});
  expectNoFinding(install);
  // A default-constructed directory_iterator marks the end, so this counts the entries of mods/:
  // 19 mods and Fabric API.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("mods")), {}), 20);
}

}  // namespace
}  // namespace lumvex::testing
