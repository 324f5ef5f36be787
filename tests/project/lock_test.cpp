/*
 * Checks the lock file from text to Lock and back, and the look-ups and merges done on a Lock in
 * memory. DecodeLock turns text into packages and refuses those that break a rule, EncodeLock
 * writes them in the order they are held, and Normalize, which the save helper calls first, sorts
 * them. LoadLock reads lumvex.lock, so the tests that use it first set up a ProjectDir. Many tests
 * compare whole files, which fixes the order of the keys as well as their values.
 */
#include "project/lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"

namespace lumvex::project {
namespace {

using testing::ProjectDir;
using testing::ReadFile;
using testing::WriteFile;

// SHA512 stays empty here. A test that reads its lock back has to fill it in, since a Modrinth
// package without a digest is refused on reading.
Package package(std::string projectID, std::string path, std::string name = "", bool direct = false) {
  Package p;
  p.Name = std::move(name);
  p.Source = Source::Modrinth;
  p.ProjectID = std::move(projectID);
  p.Path = std::move(path);
  p.Direct = direct;
  return p;
}

// The identity and the fields a merge may change, for compact expectations.
std::vector<std::string> summary(const Lock& lock) {
  std::vector<std::string> lines;
  for (const Package& p : lock.Packages) {
    lines.push_back(p.ProjectID + "|" + p.Path + "|" + p.Name + (p.Direct ? "|direct" : "") +
                    (p.Metadata ? "|metadata" : ""));
  }
  return lines;
}

// Writes the lock as lumvex saves it: normalized, then encoded.
void save(Lock& lock) {
  // This changes the caller's lock too, so a test can compare the sorted lock with the file
  // afterwards.
  lock.Normalize();
  auto text = EncodeLock(lock);
  // A failed assertion leaves this helper only; the test that called it goes on.
  ASSERT_TRUE(text.has_value()) << text.error().Message();
  WriteFile("lumvex.lock", *text);
}

// The lock's look-ups: by project (and source), by path, by a name on the
// command line or a manifest entry, and who requires a project.
TEST(Lock, FindsPackagesByProjectPathNameAndEntry) {
  Lock lock;
  Package local = package("", "mods/own.jar", "Own");
  local.Source = Source::Local;
  Package url = package("", "mods/far.jar", "Far");
  url.Source = Source::Url;
  Package sodium = package("AANobbMI", "mods/sodium.jar", "Sodium");
  sodium.Dependencies = {{"P7dR8mSH", "", true}};
  Package iris = package("YL57xq9U", "mods/iris.jar", "Iris");
  iris.Dependencies = {{"AANobbMI", "", true}, {"P7dR8mSH", "", false}};
  Package api = package("P7dR8mSH", "mods/fabric-api.jar", "Fabric API");
  // Shares its project ID with the Modrinth package but comes from an address. This is what sets
  // the look-up by ID alone apart from the one by source and ID.
  Package fetched = package("P7dR8mSH", "mods/other.jar", "Fabric API elsewhere");
  fetched.Source = Source::Url;
  // The order matters: `fetched` stands before `api`, so a search by ID alone finds it first.
  lock.Packages = {local, url, fetched, sodium, iris, api};
  const std::map<std::string, std::string> slugs{{"AANobbMI", "sodium"}, {"P7dR8mSH", "fabric-api"}};
  const auto nameOf = [](const Package* found) { return found == nullptr ? std::string("none") : found->Name; };

  EXPECT_EQ(nameOf(lock.Find("P7dR8mSH")), "Fabric API elsewhere");
  EXPECT_EQ(nameOf(lock.Find(Source::Modrinth, "P7dR8mSH")), "Fabric API");
  // Project IDs are compared with their case.
  EXPECT_EQ(nameOf(lock.Find("p7dr8msh")), "none");
  // An empty ID finds nothing, although three of the packages have none or, as with the local one,
  // could match it by source as well.
  EXPECT_EQ(nameOf(lock.Find("")), "none");
  EXPECT_EQ(nameOf(lock.Find(Source::Local, "")), "none");
  EXPECT_EQ(nameOf(lock.FindPath("mods/far.jar")), "Far");
  EXPECT_EQ(nameOf(lock.FindPath("mods/nothing.jar")), "none");

  struct Case {
    std::string name;
    Dependency entry;
    std::string named;  // by the name alone
    std::string entryPackage;
  };
  // A slug matches in either case, an ID just as written. In the entry column a project ID goes
  // before the name, so "shaders" finds Iris. An entry with a path looks for that path and not for
  // the name, and the last case finds nothing because a Modrinth package holds the file.
  const std::vector<Case> cases{
      {"sodium", {}, "Sodium", "Sodium"},
      {"SODIUM", {}, "Sodium", "Sodium"},
      {"AANobbMI", {}, "Sodium", "Sodium"},
      {"aanobbmi", {}, "none", "none"},
      // Iris's slug is not known: only its ID names it.
      {"iris", {}, "none", "none"},
      {"shaders", {.ProjectID = "YL57xq9U"}, "none", "Iris"},
      // A local entry names the file at its path that lumvex did not choose.
      {"own", {.Path = "mods/own.jar"}, "none", "Own"},
      {"far", {.Path = "mods/far.jar"}, "none", "Far"},
      {"sodium", {.Path = "mods/sodium.jar"}, "Sodium", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nameOf(lock.FindNamed(c.name, slugs)), c.named) << c.name;
    EXPECT_EQ(nameOf(lock.FindEntry(c.name, c.entry, slugs)), c.entryPackage) << c.name;
  }

  const auto dependents = [&](std::string_view projectID) {
    std::vector<std::string> names;
    for (const Package* dependent : lock.Dependents(projectID)) names.push_back(dependent->Name);
    return names;
  };
  // Iris lists this project too, but as not required, so it is not a dependent.
  EXPECT_EQ(dependents("P7dR8mSH"), std::vector<std::string>{"Sodium"});
  EXPECT_EQ(dependents("AANobbMI"), std::vector<std::string>{"Iris"});
  EXPECT_EQ(dependents("YL57xq9U"), std::vector<std::string>{});
  // An empty ID has no dependents, as it names no project.
  EXPECT_EQ(dependents(""), std::vector<std::string>{});
}

TEST(Lock, ExampleLoadsAndSavesBackByteForByte) {
  ProjectDir dir;
  const std::string example = ReadFile(std::filesystem::path(LUMVEX_PROJECT_FIXTURES) / "lumvex.lock");
  WriteFile("lumvex.lock", example);

  auto lock = LoadLock();
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  ASSERT_EQ(lock->Packages.size(), 3u);
  const Package& local = lock->Packages[0];
  EXPECT_EQ(local.Size, 20480);
  EXPECT_TRUE(local.Direct);
  ASSERT_TRUE(local.Metadata.has_value());
  EXPECT_EQ(local.Metadata->Requires.at("fabricloader"), ">=0.16");
  // An edge may name a project alone or a project with a version; the field not given is read as
  // empty.
  const std::vector<PackageDependency> edges{{"Hn4Tq2Lp", "", true}, {"Rt6Yu3Io", "Kd2Lf8Gh", false}};
  EXPECT_EQ(lock->Packages[2].Dependencies, edges);

  // Saving sorts, so getting the same bytes back also shows that the example is in sorted order.
  save(*lock);
  EXPECT_EQ(ReadFile("lumvex.lock"), example);
}

TEST(Lock, DecodeAndEncodeKeepTheTextAndTheOrder) {
  const std::string example = ReadFile(std::filesystem::path(LUMVEX_PROJECT_FIXTURES) / "lumvex.lock");
  auto lock = DecodeLock(example, "lumvex.lock");
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  // Encoded without Normalize, so this compares the plain round trip and not the effect of
  // sorting.
  auto text = EncodeLock(*lock);
  ASSERT_TRUE(text.has_value()) << text.error().Message();
  EXPECT_EQ(*text, example);

  // Unlike saving, encoding does not sort.
  std::reverse(lock->Packages.begin(), lock->Packages.end());
  text = EncodeLock(*lock);
  ASSERT_TRUE(text.has_value()) << text.error().Message();
  auto reread = DecodeLock(*text, "lumvex.lock");
  ASSERT_TRUE(reread.has_value()) << reread.error().Message();
  // Decoding does not sort either, or the reversed order would be lost here.
  EXPECT_EQ(*reread, *lock);

  // The second argument is the name used in messages. Column 11 is where the value starts, after
  // the ten characters of "version = ".
  EXPECT_EQ(DecodeLock("version = 'one'\n", "old.lock").error().Message(),
            "old.lock:1:11: version: expected an integer, found string");
}

TEST(Lock, AUrlPackageKeepsItsAddressAfterItsSource) {
  const std::string text =
      "version = 1\n\n[[package]]\nname = 'extra.jar'\nsource = 'url'\n"
      "url = 'https://raw.githubusercontent.com/o/r/main/extra.jar'\nversion = ''\ntype = 'mod'\n"
      "path = 'mods/extra.jar'\nsize = 5\nsha512 = '" +
      std::string(128, 'a') + "'\ndirect = true\n";
  auto lock = DecodeLock(text, "lumvex.lock");
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  ASSERT_EQ(lock->Packages.size(), 1u);
  EXPECT_EQ(lock->Packages[0].Source, Source::Url);
  EXPECT_EQ(lock->Packages[0].URL, "https://raw.githubusercontent.com/o/r/main/extra.jar");
  // Comparing the whole text also fixes where `url` stands, between `source` and `version`.
  EXPECT_EQ(EncodeLock(*lock), text);
}

// A version that is not a release keeps its type, after its number; a
// release, and a lock of an earlier lumvex, have none.
TEST(Lock, TheVersionTypeOfABetaIsKept) {
  const std::string text =
      "version = 1\n\n[[package]]\nname = 'A'\nsource = 'modrinth'\nproject_id = 'A'\nversion_id = 'A1'\n"
      "version = '1.1.0-beta.1'\nversion_type = 'beta'\ntype = 'mod'\npath = 'mods/a.jar'\nsize = 1\n"
      "sha512 = '" +
      std::string(128, 'a') + "'\ndirect = true\n";
  auto lock = DecodeLock(text, "lumvex.lock");
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  EXPECT_EQ(lock->Packages.at(0).VersionType, "beta");
  // The exact comparison covers the place of `version_type` right after `version`.
  EXPECT_EQ(EncodeLock(*lock).value(), text);
}

// Paths are held in one form once read, so that they compare as plain
// strings; what the path rule refuses stays as written for it to refuse.
TEST(Lock, PathsAreHeldInOneFormOnceRead) {
  const std::string digest(128, 'a');
  const auto lockWith = [&](const std::string& path) {
    // Single quotes make TOML literal strings, in which a backslash is an ordinary character and
    // reaches the path as written.
    return "version = 1\n\n[[package]]\nname = 'A'\nsource = 'local'\npath = '" + path + "'\nsha512 = '" + digest +
           "'\n";
  };
  // A leading "./", a doubled or trailing slash and an inner "./" go away, and a backslash becomes
  // a slash. The last path climbs out of the project: cleaned it would be "../outside/a.jar", but
  // it is held as written.
  for (const auto& [path, held] : std::vector<std::pair<std::string, std::string>>{
           {"./mods//a.jar", "mods/a.jar"},
           {"mods/a.jar/", "mods/a.jar"},
           {"mods/./sub\\a.jar", "mods/sub/a.jar"},
           {"mods/../../outside/a.jar", "mods/../../outside/a.jar"},
       }) {
    const auto lock = DecodeLock(lockWith(path), "lumvex.lock");
    ASSERT_TRUE(lock.has_value()) << lock.error().Message();
    EXPECT_EQ(lock->Packages.at(0).Path, held) << path;
  }
}

// A lock written on Windows by another program may name files with "\";
// lumvex reads them as separators and writes "/" on every platform.
TEST(Lock, BackslashesInPathsAreSeparators) {
  auto lock = DecodeLock(
      "version = 1\n\n[[package]]\nname = 'A'\nsource = 'local'\ntype = 'mod'\n"
      "path = 'mods\\sub\\a.jar'\n",
      "lumvex.lock");
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  ASSERT_EQ(lock->Packages.size(), 1u);
  EXPECT_EQ(lock->Packages[0].Path, "mods/sub/a.jar");
  // Writing uses the form held in memory, so the backslashes are gone from the file after one read
  // and write.
  const auto text = EncodeLock(*lock);
  ASSERT_TRUE(text.has_value());
  EXPECT_THAT(*text, ::testing::HasSubstr("path = 'mods/sub/a.jar'\n"));
}

TEST(Lock, MissingFileIsANewLock) {
  ProjectDir dir;
  auto lock = LoadLock();
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  // A missing file starts at version 1, unlike an empty one, which is read as version 0.
  EXPECT_EQ(*lock, (Lock{.Version = 1, .Packages = {}}));
  save(*lock);
  // With no packages the key is written as an empty array, not left out.
  EXPECT_EQ(ReadFile("lumvex.lock"), "version = 1\npackage = []\n");
}

TEST(Lock, EmptyFileIsVersionZeroAndSavedAsOne) {
  ProjectDir dir;
  WriteFile("lumvex.lock", "");
  auto lock = LoadLock();
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  // The text has no version key, and what is absent is read as zero.
  EXPECT_EQ(*lock, (Lock{.Version = 0, .Packages = {}}));
  save(*lock);
  // Saving raises the zero in the lock itself and not just in the file. A higher version is kept,
  // as the test with version 2 further down shows.
  EXPECT_EQ(lock->Version, 1);
  EXPECT_EQ(ReadFile("lumvex.lock"), "version = 1\npackage = []\n");
}

TEST(Lock, MergePackages) {
  // Has metadata and an edge that the incoming record lacks. The merged line must show no
  // metadata, since the record is replaced as a whole and just the direct mark is carried over.
  Package withMetadata = package("A", "mods/a-1.jar", "old", true);
  withMetadata.Metadata = PackageMetadata{};
  withMetadata.Dependencies = {{"B", "", true}};

  struct Case {
    std::string name;
    std::vector<Package> existing;
    std::vector<Package> incoming;
    std::vector<std::string> result;
  };
  // Packages match by project ID, and by path when both have no ID and the path is not empty. In
  // the first case A keeps its first place and takes the new path and name; it stays direct
  // although the incoming one is not, because either side's mark is enough. A package without a
  // match goes to the end.
  const std::vector<Case> cases{
      {"same project ID keeps position, replaces record, keeps direct",
       {withMetadata, package("C", "mods/c.jar")},
       {package("A", "mods/a-2.jar", "new", false)},
       {"A|mods/a-2.jar|new|direct", "C|mods/c.jar|"}},
      {"incoming direct stays direct",
       {package("A", "x", "old")},
       {package("A", "y", "new", true)},
       {"A|y|new|direct"}},
      {"no project ID matches on equal non-empty path",
       {package("", "mods/l.jar", "old"), package("A", "mods/a.jar")},
       {package("", "mods/l.jar", "new")},
       {"|mods/l.jar|new", "A|mods/a.jar|"}},
      {"no project ID never replaces a package with one",
       {package("A", "mods/a.jar", "old")},
       {package("", "mods/a.jar", "new")},
       {"A|mods/a.jar|old", "|mods/a.jar|new"}},
      {"a project ID never replaces a package without one",
       {package("", "mods/a.jar", "old")},
       {package("A", "mods/a.jar", "new")},
       {"|mods/a.jar|old", "A|mods/a.jar|new"}},
      {"empty paths never match", {package("", "", "old")}, {package("", "", "new")}, {"||old", "||new"}},
      {"second incoming replaces the first",
       {},
       {package("A", "x", "first", true), package("A", "y", "second")},
       {"A|y|second|direct"}},
      {"project IDs are case-sensitive",
       {package("abc", "x", "lower")},
       {package("ABC", "x", "upper")},
       {"abc|x|lower", "ABC|x|upper"}},
  };
  for (const Case& c : cases) {
    // Merging does not sort, so the expected lines also check the positions.
    Lock lock{.Version = 1, .Packages = c.existing};
    lock.MergePackages(c.incoming);
    EXPECT_EQ(summary(lock), c.result) << c.name;
  }
}

TEST(Lock, SaveSortsPackagesAndEdges) {
  ProjectDir dir;
  Package b = package("B", "mods/b.jar", "B");
  // Edges given out of order, with one project twice, so that the version has to settle the order
  // of the two.
  b.Dependencies = {{"Z", "", false}, {"A", "v2", true}, {"A", "v1", true}, {"", "v0", false}};
  Lock lock{.Version = 1,
            .Packages = {b, package("", "mods/z.jar", "Z"), package("A", "mods/a.jar", "A"),
                         package("", "mods/m.jar", "M"), package("a", "mods/a2.jar", "a")}};
  // Read back, a Modrinth package needs its digest.
  for (Package& p : lock.Packages) p.SHA512 = std::string(128, 'e');
  save(lock);

  // Packages without a project ID come first, ordered by path. The IDs are compared byte by byte,
  // so the capital B stands before the small a.
  EXPECT_EQ(summary(lock), (std::vector<std::string>{"|mods/m.jar|M", "|mods/z.jar|Z", "A|mods/a.jar|A",
                                                     "B|mods/b.jar|B", "a|mods/a2.jar|a"}));
  const std::vector<PackageDependency> edges{{"", "v0", false}, {"A", "v1", true}, {"A", "v2", true}, {"Z", "", false}};
  // Index 3 is B once sorted, after the two packages without an ID and A. Its edges go by project
  // ID and then by version, with the empty ID first.
  EXPECT_EQ(lock.Packages[3].Dependencies, edges);

  auto loaded = LoadLock();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().Message();
  EXPECT_EQ(*loaded, lock);
}

TEST(Lock, PackageSectionsOnlyWhenPresent) {
  ProjectDir dir;
  // The apostrophe cannot stand in a TOML literal string, so this name alone is written in double
  // quotes.
  Package plain = package("A", "mods/a.jar", "It's A");
  // An empty version ID is left out of the file, while empty `version`, `type` and `sha512` are
  // written as ''.
  plain.VersionID = "";
  plain.Size = -1;
  Package withEmptyMetadata = package("B", "mods/b.jar", "B", true);
  // Metadata that is present but empty still gets its section with empty values; the plain package
  // has no such section at all.
  withEmptyMetadata.Metadata = PackageMetadata{};
  Lock lock{.Version = 2, .Packages = {plain, withEmptyMetadata}};
  save(lock);
  // The file is compared but not loaded, as Modrinth packages with an empty digest would be
  // refused on reading.
  EXPECT_EQ(ReadFile("lumvex.lock"),
            "version = 2\n"
            "\n"
            "[[package]]\n"
            "name = \"It's A\"\n"
            "source = 'modrinth'\n"
            "project_id = 'A'\n"
            "version = ''\n"
            "type = ''\n"
            "path = 'mods/a.jar'\n"
            "size = -1\n"
            "sha512 = ''\n"
            "direct = false\n"
            "\n"
            "[[package]]\n"
            "name = 'B'\n"
            "source = 'modrinth'\n"
            "project_id = 'B'\n"
            "version = ''\n"
            "type = ''\n"
            "path = 'mods/b.jar'\n"
            "size = 0\n"
            "sha512 = ''\n"
            "direct = true\n"
            "\n"
            "[package.metadata]\n"
            "id = ''\n"
            "artifact_version = ''\n"
            "platform = ''\n"
            "inspected_sha512 = ''\n");
}

// The sides of a file as its pack gave them: both, one, or none at all
// (an empty table, which is not the same as no table).
TEST(Lock, PackSidesAreKeptAsTheyCame) {
  Package both = package("A", "mods/a.jar", "A");
  both.Env = PackageEnv{"optional", "unsupported"};
  Package one = package("B", "mods/b.jar", "B");
  // The side left empty gets no key in the table, where an empty string would not be one of the
  // accepted sides.
  one.Env = PackageEnv{"required", ""};
  Package none = package("C", "mods/c.jar", "C");
  none.Env = PackageEnv{};
  Lock lock{.Version = 1, .Packages = {both, one, none}};
  // Needed for reading the text back at the end of the test.
  for (Package& p : lock.Packages) p.SHA512 = std::string(128, 'a');
  const auto text = EncodeLock(lock);
  ASSERT_TRUE(text.has_value()) << text.error().Message();
  // Cuts out one package's env table: from its name to the next env heading and on to the next
  // package. After the last package no heading follows, so the find gives npos, and the huge
  // length that results is cut to the end of the text by substr.
  const auto tableOf = [&](const std::string& name) {
    const std::size_t at = text->find("name = '" + name + "'");
    const std::size_t env = text->find("\n[package.env]\n", at);
    return text->substr(env, text->find("[[package]]", env) - env);
  };
  EXPECT_EQ(tableOf("A"), "\n[package.env]\nclient = 'optional'\nserver = 'unsupported'\n\n");
  EXPECT_EQ(tableOf("B"), "\n[package.env]\nclient = 'required'\n\n");
  EXPECT_EQ(tableOf("C"), "\n[package.env]\n");
  const auto reread = DecodeLock(*text, "lumvex.lock");
  ASSERT_TRUE(reread.has_value()) << reread.error().Message();
  // Comparing the locks shows that the empty table of C came back as an empty PackageEnv and not
  // as none.
  EXPECT_EQ(*reread, lock);
}

TEST(Lock, UnknownKeysAreDroppedAtTheNextSave) {
  ProjectDir dir;
  // There is an unknown key at each level: the file, the package and the dependency. Loading
  // accepts them without an error, and they disappear because the file is written from the known
  // fields alone.
  WriteFile("lumvex.lock",
            "version = 1\n"
            "generator = 'x'\n"
            "[[package]]\n"
            "name = 'A'\n"
            "source = 'local'\n"
            "path = 'mods/a.jar'\n"
            "size = 1\n"
            "direct = true\n"
            "color = 'red'\n"
            "[[package.dependencies]]\n"
            "project_id = 'B'\n"
            "required = true\n"
            "why = 'x'\n");
  auto lock = LoadLock();
  ASSERT_TRUE(lock.has_value()) << lock.error().Message();
  save(*lock);
  // Keys that the input left out, such as `version`, `type` and `sha512`, are written with empty
  // values.
  EXPECT_EQ(ReadFile("lumvex.lock"),
            "version = 1\n"
            "\n"
            "[[package]]\n"
            "name = 'A'\n"
            "source = 'local'\n"
            "version = ''\n"
            "type = ''\n"
            "path = 'mods/a.jar'\n"
            "size = 1\n"
            "sha512 = ''\n"
            "direct = true\n"
            "\n"
            "[[package.dependencies]]\n"
            "project_id = 'B'\n"
            "required = true\n");
}

TEST(Lock, BadInputNamesFileLineAndColumn) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The position is that of the bad value, not of its key: in "size = '1'" the value starts at
  // column 8. For an array it is the element, so "[1]" gives column 12 and not 11. A table in
  // place of the array is reported at its heading. The dotted name gives the nesting, without the
  // number of the package.
  const std::vector<Case> cases{
      {"version = '1'\n", "lumvex.lock:1:11: version: expected an integer, found string"},
      {"package = 1\n", "lumvex.lock:1:11: package: expected an array of tables, found integer"},
      {"package = [1]\n", "lumvex.lock:1:12: package: expected a table, found integer"},
      {"[package]\nname = 'A'\n", "lumvex.lock:1:1: package: expected an array of tables, found table"},
      {"[[package]]\nsize = '1'\n", "lumvex.lock:2:8: package.size: expected an integer, found string"},
      {"[[package]]\nsize = 1.5\n", "lumvex.lock:2:8: package.size: expected an integer, found float"},
      {"[[package]]\ndirect = 1\n", "lumvex.lock:2:10: package.direct: expected a boolean, found integer"},
      {"[[package]]\n[package.metadata.requires]\nminecraft = 1\n",
       "lumvex.lock:3:13: package.metadata.requires.minecraft: expected a string, found integer"},
      {"[[package]]\n[[package.dependencies]]\nrequired = 'yes'\n",
       "lumvex.lock:3:12: package.dependencies.required: expected a boolean, found string"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that no lock file is left from the one before.
    ProjectDir dir;
    WriteFile("lumvex.lock", c.text);
    auto lock = LoadLock();
    ASSERT_FALSE(lock.has_value()) << c.text;
    EXPECT_EQ(lock.error().Message(), c.error);
  }

  ProjectDir dir;
  // One more than the largest signed 64-bit number, 9223372036854775807. The test fixes the file
  // and line at the start of the message and leaves the rest open.
  WriteFile("lumvex.lock", "version = 9223372036854775808\n");
  auto lock = LoadLock();
  ASSERT_FALSE(lock.has_value());
  EXPECT_TRUE(lock.error().Message().starts_with("lumvex.lock:1:")) << lock.error().Message();
}

// A package lumvex would act on wrongly is refused with one line naming it.
TEST(Lock, PackagesThatCannotBeTrustedAreRefusedByName) {
  const std::string digest(128, 'a');
  const auto package = [&](const std::string& name, const std::string& source, const std::string& path,
                           const std::string& sha512, const std::string& url = "") {
    return "[[package]]\nname = '" + name + "'\nsource = '" + source + "'\npath = '" + path + "'\nsha512 = '" + sha512 +
           "'\n" + (url.empty() ? "" : "url = '" + url + "'\n");
  };
  const std::string address = "https://raw.githubusercontent.com/o/r/main/a.jar";
  struct Case {
    std::string text;
    std::string error;  // empty: accepted
  };
  // The digest must have 128 hexadecimal digits, capitals allowed, and may be empty just for a
  // local package. Source names are matched with their case, and a url is required for "url" and
  // refused for "modrinth". Paths are compared in their cleaned form and across sources, so
  // "mods/./a.jar" and "mods\a.jar" both clash with "mods/a.jar"; the second package is the one
  // reported.
  const std::vector<Case> cases{
      {package("A", "modrinth", "mods/a.jar", ""),
       "lumvex.lock:1:1: package \"A\": sha512 is not 128 hexadecimal digits"},
      {package("A", "modrinth", "mods/a.jar", std::string(127, 'a')),
       "lumvex.lock:1:1: package \"A\": sha512 is not 128 hexadecimal digits"},
      {package("A", "local", "mods/a.jar", std::string(127, 'a') + "g"),
       "lumvex.lock:1:1: package \"A\": sha512 is not 128 hexadecimal digits"},
      {package("A", "modrinth", "mods/a.jar", std::string(128, 'F')), ""},
      // The user's own file, whose digest is not known.
      {package("A", "local", "mods/a.jar", ""), ""},
      {package("A", "Modrinth", "mods/a.jar", digest),
       "lumvex.lock:1:1: package \"A\": source \"Modrinth\" is not \"modrinth\", \"local\" or \"url\""},
      {package("A", "", "mods/a.jar", digest),
       "lumvex.lock:1:1: package \"A\": source \"\" is not \"modrinth\", \"local\" or \"url\""},
      {package("A", "url", "mods/a.jar", digest, address), ""},
      // A file fetched from an address is known by its digest alone.
      {package("A", "url", "mods/a.jar", "", address),
       "lumvex.lock:1:1: package \"A\": sha512 is not 128 hexadecimal digits"},
      {package("A", "url", "mods/a.jar", digest), "lumvex.lock:1:1: package \"A\": a \"url\" package needs its url"},
      {package("A", "modrinth", "mods/a.jar", digest, address),
       "lumvex.lock:1:1: package \"A\": only a \"url\" package has a url"},
      {package("A", "modrinth", "mods/a.jar", digest) + package("B", "local", "mods/./a.jar", digest),
       "lumvex.lock:6:1: package \"B\": path \"mods/./a.jar\" is also that of package \"A\""},
      {package("A", "modrinth", "mods/a.jar", digest) + package("B", "modrinth", "mods\\a.jar", digest),
       "lumvex.lock:6:1: package \"B\": path \"mods/a.jar\" is also that of package \"A\""},
      {package("A", "modrinth", "mods/a.jar", digest) + package("B", "modrinth", "mods/b.jar", digest), ""},
      {package("A", "modrinth", "mods/a.jar", digest) + "[package.env]\nserver = 'unsupported'\n", ""},
      {package("A", "modrinth", "mods/a.jar", digest) + "[package.env]\nclient = 'maybe'\n",
       "lumvex.lock:1:1: package \"A\": env side \"maybe\" is not \"required\", \"optional\" or \"unsupported\""},
  };
  for (const Case& c : cases) {
    const auto lock = DecodeLock(c.text, "lumvex.lock");
    if (c.error.empty()) {
      // The streamed text is evaluated when the expectation fails, so the error is not asked for
      // when the lock was accepted.
      EXPECT_TRUE(lock.has_value()) << c.text << lock.error().Message();
    } else {
      ASSERT_FALSE(lock.has_value()) << c.text;
      EXPECT_EQ(lock.error().Message(), c.error);
    }
  }
}

}  // namespace
}  // namespace lumvex::project
