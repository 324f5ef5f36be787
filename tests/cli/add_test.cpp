/*
 * Runs the add command against a scripted Modrinth service and checks its output, exit code,
 * requests and the files it leaves. A run first checks the manifest's Minecraft version, then
 * looks up each reference in turn; free text that is not found is searched, and only when every
 * reference has a project does one install show its plan and ask. Requests are recorded across a
 * whole test, so a test that makes calls before the run it is about clears them first.
 */
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "project/manifest.h"
#include "prompt/prompt.h"

namespace lumvex::cli {
namespace {

using namespace lumvex::testing;

// The answer comes from the input handed to Run and is not echoed, so the reply to a refusal
// follows the question on the same line.
const std::string kDeclined = "Proceed? [Y/n] Canceled by user\n";
// Columns are padded to their widest cell, so this text fits only a plan of this one package.
// Beside Fabric API, Sodium gets more blanks, and that plan has to be spelled out separately.
const std::string kSodiumPlan =
    "Packages (1)\n"
    "  Sodium     0.6.0     0.75 MiB  download\n"
    "Total download size: 0.75 MiB\n";
const std::string kFabricAPIPlan =
    "Packages (1)\n"
    "  Fabric API     0.100.1+1.21     0.25 MiB  download\n"
    "Total download size: 0.25 MiB\n";
const std::string kClothConfigPlan =
    "Packages (1)\n"
    "  Cloth Config API     15.0.141     0.57 MiB  download\n"
    "Total download size: 0.57 MiB\n";
// The search of a reference the lookup did not find: its text, limited to
// the manifest's Minecraft version, first ten hits.
const std::string kFabricAPISearch = "/v2/search?facets=%5B%5B%22versions%3A1.21.1%22%5D%5D&limit=10&query=fabric+api";

class AddTest : public CommandTest {
 protected:
  // Two of the three titles contain "API", so a search for "api" has to offer a choice, while
  // "fabric api" has a single hit.
  AddTest() : CommandTest({kSodium, kFabricAPI, kClothConfigLatest}) {}
};

// The address forms must be cut down to the slug before the lookup: the scheme, the host, /mod/
// and whatever follows the slug, such as /versions?l=fabric, may not reach the request.
TEST_F(AddTest, IDsSlugsAndPageAddressesAreLookedUp) {
  struct Case {
    std::string reference;
    std::string lookup;
  };
  const Case cases[] = {
      {"AANobbMI", "AANobbMI"},
      {"sodium", "sodium"},
      {"modrinth.com/mod/sodium", "sodium"},
      {"www.modrinth.com/mod/sodium", "sodium"},
      {"https://modrinth.com/mod/sodium/versions?l=fabric", "sodium"},
  };
  // Compared once after the loop: none of the declined runs may leave a trace in the folder.
  const auto before = Snapshot(dir_.Path());
  for (const Case& c : cases) {
    // Without this, paths[0] and paths[1] would go on showing the first run's requests.
    modrinth_.ClearRequests();
    const auto result = Run({"add", c.reference}, "n\n");
    EXPECT_EQ(result.out, kSodiumPlan + kDeclined) << c.reference;
    EXPECT_EQ(result.exitCode, 0) << c.reference;
    const auto paths = RequestPaths();
    // The manifest's Minecraft version is checked first.
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[0], "/v2/tag/game_version") << c.reference;
    EXPECT_EQ(paths[1], "/v2/project/" + c.lookup) << c.reference;
    // The installer is handed the record's ID, never the typed slug.
    if (c.lookup != kSodium.project.id) {
      // A second request for the slug's path would mean that the slug was resolved again. When the
      // ID itself was typed, the lookup and the installer can share one path, so a count would
      // prove nothing there.
      EXPECT_EQ(std::count(paths.begin(), paths.end(), "/v2/project/" + c.lookup), 1) << c.reference;
    }
    EXPECT_TRUE(TargetsOf("/v2/search").empty()) << c.reference;
  }
  EXPECT_EQ(Snapshot(dir_.Path()), before);
}

// The service matches slugs ignoring letter case, and so does the manifest.
TEST_F(AddTest, AManifestNameMatchesTheSlugInAnyCase) {
  WriteFile("lumvex.toml", kManifest + "\n[dependencies]\nSoDiUm = \"*\"\n");
  const auto result = Run({"add", "sodium"}, "y\n");
  ASSERT_EQ(result.exitCode, 0) << result.out;
  // A size of 2 would mean that sodium was added beside SoDiUm; the next line shows that the
  // user's spelling of the key is kept.
  EXPECT_EQ(project::LoadManifest().value().Dependencies->size(), 1u);
  EXPECT_TRUE(project::LoadManifest().value().Dependencies->contains("SoDiUm"));
}

TEST_F(AddTest, EveryReferenceGoesToOneInstall) {
  // Sodium is named twice, by slug and by ID, yet planned once, while "fabric api" goes through a
  // search. The total covers both packages: 0.25 + 0.75 = 1.00 MiB.
  const auto result = Run({"add", "sodium", "fabric api", "AANobbMI"}, "n\n");
  EXPECT_EQ(result.out,
            "Packages (2)\n"
            "  Fabric API     0.100.1+1.21     0.25 MiB  download\n"
            "  Sodium         0.6.0            0.75 MiB  download\n"
            "Total download size: 1.00 MiB\n" +
                kDeclined);
  EXPECT_EQ(result.exitCode, 0);
}

// add and search read the manifest twice (the command, then the install);
// the lines appear once, and the command goes on.
TEST_F(AddTest, UnknownNamesInTheManifestAreShownOnceOnTheErrorStream) {
  WriteFile("lumvex.toml", kManifest + "extra = 1\n\n[depenencies]\nlithium = \"*\"\n");
  const std::string warnings =
      "lumvex.toml:9: unknown key extra in [project]\n"
      "lumvex.toml:11: unknown table [depenencies]; did you mean [dependencies]?\n";
  // search takes one more answer than add: 1 picks the hit, then n declines the plan.
  const std::vector<std::pair<std::vector<std::string>, std::string>> runs{{{"add", "sodium"}, "n\n"},
                                                                           {{"search", "sodium"}, "1\nn\n"}};
  for (const auto& [args, input] : runs) {
    const auto result = Run(args, input);
    EXPECT_EQ(result.err, warnings) << args[0];
    // Only the end is compared, as search prints its list of hits ahead of the plan.
    EXPECT_TRUE(result.out.ends_with(kSodiumPlan + kDeclined)) << result.out;
    EXPECT_EQ(result.exitCode, 0);
  }
}

// An edit that cannot be made in the user's text rewrites the whole file
// and says so in one line on the error stream; no entry is lost.
TEST_F(AddTest, AManifestThatCannotBeEditedInPlaceIsRewrittenWithANotice) {
  // The inline table has to come before the manifest's text, since after it the key would belong
  // to [project]. With no [dependencies] section there is no place to add a line, which forces the
  // rewrite.
  WriteFile("lumvex.toml", "dependencies = { fabric-api = \"*\" }\n" + kManifest);
  const auto result = Run({"add", "sodium"}, "y\n");
  ASSERT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(result.err,
            "lumvex.toml:1: cannot add sodium to [dependencies] in place: the table is not a section of its own; "
            "the whole file is written in lumvex's layout\n");
  const project::Manifest saved = project::LoadManifest().value();
  EXPECT_EQ(saved.Dependencies->size(), 2u);
  EXPECT_TRUE(saved.Dependencies->contains("fabric-api"));
  EXPECT_TRUE(saved.Dependencies->contains("sodium"));
}

TEST_F(AddTest, PageAddressOfAnUnknownProjectIsNotSearched) {
  // The expected message is taken from the client, so the test checks that the error is passed on
  // unchanged and does not depend on its wording. This lookup is recorded too, hence the clearing
  // below.
  const std::string lookupError = Client().Get({}, "nosuch").error().Message();
  modrinth_.ClearRequests();
  const auto result = Run({"add", "modrinth.com/mod/nosuch"});
  EXPECT_EQ(result.out, "Unexpected error: " + lookupError + "\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(RequestPaths(), (std::vector<std::string>{"/v2/tag/game_version", "/v2/project/nosuch"}));
}

TEST_F(AddTest, FreeTextNotFoundIsSearchedAndASingleHitTakenSilently) {
  // The live service answers an unknown project with 404 and no body; an
  // error body must not make a difference.
  for (const bool errorBody : {false, true}) {
    // The first pass gets the service's plain answer to an unknown project; from the second on,
    // the override adds a body to the 404.
    if (errorBody) {
      modrinth_.Override("/v2/project/fabric api", 404, R"({"error":"not_found","description":"not found"})");
    }
    modrinth_.ClearRequests();
    // The blanks around the reference are gone in both the lookup and the search, whose query is
    // fabric+api.
    const auto result = Run({"add", " fabric api "}, "n\n");
    EXPECT_EQ(result.out, kFabricAPIPlan + kDeclined) << errorBody;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(TargetsOf("/v2/search"), std::vector<std::string>{kFabricAPISearch}) << errorBody;
  }
}

// Only "not found" leads on to a search. These statuses end the command with the lookup's own
// error, whether or not a body came with them, and the list of requests stops at the lookup.
TEST_F(AddTest, OtherLookupFailuresAreNotSearched) {
  struct Case {
    int status;
    std::string body;
  };
  const Case cases[] = {
      {500, ""},
      {410, R"({"error":"gone","description":"project removed"})"},
      {400, R"({"error":"invalid_input","description":"bad id"})"},
  };
  for (const Case& c : cases) {
    modrinth_.Override("/v2/project/fabric api", c.status, c.body);
    const std::string lookupError = Client().Get({}, "fabric api").error().Message();
    modrinth_.ClearRequests();
    const auto result = Run({"add", "fabric api"});
    EXPECT_EQ(result.out, "Unexpected error: " + lookupError + "\n") << c.status;
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(RequestPaths(), (std::vector<std::string>{"/v2/tag/game_version", "/v2/project/fabric api"})) << c.status;
  }
}

TEST_F(AddTest, NoHitsQuoteTheReferenceAsTyped) {
  // The lookup uses the trimmed text, but the message quotes the argument as given, with its
  // leading blanks and with the tab written as a backslash and a t.
  const auto result = Run({"add", "  no such mod\t"});
  EXPECT_EQ(result.out, "Unexpected error: no Modrinth project found for \"  no such mod\\t\"\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(RequestPaths(),
            (std::vector<std::string>{"/v2/tag/game_version", "/v2/project/no such mod", "/v2/search"}));
}

TEST_F(AddTest, SeveralHitsAreOfferedForAChoice) {
  const std::string menu =
      "\"api\" did not match an exact project. Select a search result:\n"
      "  [1] Fabric API (modmuss50)\n"
      "  [2] Cloth Config API (shedaniel)\n"
      "Select item: ";
  const std::string outOfRange = "Unexpected error: selection must be between 1 and 2\n";
  struct Case {
    std::string input;
    std::string after;
    int exitCode;
  };
  // A valid choice leads on to the plan and needs the further answer n; a bad one ends the command
  // at once, without asking again. Input that ends before a choice is treated like text that is no
  // number, not as a cancellation.
  const Case cases[] = {
      {"2\nn\n", kClothConfigPlan + kDeclined, 0},
      {"1\nn\n", kFabricAPIPlan + kDeclined, 0},
      {"0\n", outOfRange, 2},
      {"3\n", outOfRange, 2},
      {"two\n", "Unexpected error: " + prompt::ParseSmallNumber("two").error().Message() + "\n", 2},
      {"", "Unexpected error: " + prompt::ParseSmallNumber("").error().Message() + "\n", 2},
  };
  for (const Case& c : cases) {
    const auto result = Run({"add", "api"}, c.input);
    EXPECT_EQ(result.out, menu + c.after) << c.input;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.input;
  }
  // Neither a declined plan nor a bad choice may have written a lock.
  EXPECT_FALSE(std::filesystem::exists("lumvex.lock"));
}

TEST_F(AddTest, ADryRunShowsThePlanAndChangesNothing) {
  const auto before = Snapshot(dir_.Path());
  // No answer is supplied, because a dry run stops after the plan and asks nothing.
  const auto result = Run({"add", "--dry-run", "sodium"});
  EXPECT_EQ(result.out, kSodiumPlan + "Dry run: nothing was changed.\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Snapshot(dir_.Path()), before);
}

TEST_F(AddTest, AFailingReferenceEndsTheCommandBeforeAnyInstall) {
  const auto before = Snapshot(dir_.Path());
  // The references are resolved in order before anything is installed. Sodium is found, the second
  // reference fails, and so fabric-api is never requested and the waiting "y" is never used.
  const auto result = Run({"add", "sodium", "no such mod", "fabric-api"}, "y\n");
  EXPECT_EQ(result.out, "Unexpected error: no Modrinth project found for \"no such mod\"\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(RequestPaths(), (std::vector<std::string>{"/v2/tag/game_version", "/v2/project/sodium",
                                                      "/v2/project/no such mod", "/v2/search"}));
  EXPECT_EQ(Snapshot(dir_.Path()), before);
}

// Sky HUD names Sodium as an optional dependency.
class AddOptionalTest : public CommandTest {
 protected:
  // The Sky HUD entry is built anew from the constant's fields so that it can carry a dependency
  // list; Sodium must be served as well, or the dependency could not be installed.
  AddOptionalTest()
      : CommandTest({{kSkyHUD.project,
                      kSkyHUD.versionID,
                      kSkyHUD.versionNumber,
                      kSkyHUD.size,
                      {{.projectId = kSodium.project.id, .dependencyType = "optional"}}},
                     kSodium}) {}
};

TEST_F(AddOptionalTest, WithOptionalAddsTheOptionalDependenciesAsProjectsNamed) {
  // Without the flag an optional dependency is left out, so only Sky HUD's file arrives.
  ExpectSuccess(Run({"add", "skyhud", "--yes"}));
  EXPECT_EQ(ListTree(dir_.Path() / "mods"), (std::vector<std::string>{FileName(kSkyHUD)}));

  // Sky HUD is already installed here, so the flag has to work for a project that the manifest
  // already names. Sodium then gets its own line under [dependencies], just as if it had been
  // typed.
  ExpectSuccess(Run({"add", "skyhud", "--with-optional", "--yes"}));
  EXPECT_EQ(ListTree(dir_.Path() / "mods"), (std::vector<std::string>{FileName(kSkyHUD), FileName(kSodium)}));
  EXPECT_EQ(ReadFile("lumvex.toml"), kManifest + "\n[dependencies]\nskyhud = \"*\"\nsodium = \"*\"\n");
}

}  // namespace
}  // namespace lumvex::cli
