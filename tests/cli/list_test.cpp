/*
 * Checks the ways a lock is listed: plain table, table fitted to a width, dependency tree and
 * JSON. The tests start from one small lock whose packages form a diamond and a cycle and include
 * a dependency the lock lacks; two of them alter their copy first. No files or service are
 * involved: each test passes a lock to a listing function and compares the returned text, or the
 * JSON parsed from it.
 */
#include <gtest/gtest.h>
#include <boost/json/parse.hpp>

#include "cli/package_listing.h"
#include "support/shown_path.h"

namespace lumvex::cli {
namespace {

// Derives the other fields from the ID: "A" gives version ID "Av" and path "mods/A.jar". Each
// entry of `needs` is a project ID, not a name, and becomes a required edge.
project::Package package(std::string name, std::string id, bool direct, std::vector<std::string> needs = {}) {
  project::Package p{.Name = std::move(name),
                     .Source = project::Source::Modrinth,
                     .ProjectID = id,
                     .VersionID = id + "v",
                     .Version = "1.0",
                     .Type = "mod",
                     .Path = "mods/" + id + ".jar",
                     .Direct = direct};
  for (std::string& target : needs) p.Dependencies.push_back({.ProjectID = std::move(target), .Required = true});
  return p;
}

// Alpha needs Beta and Gamma, both need Delta (a diamond), Delta needs
// Alpha back (a cycle); Echo needs a project the lock lacks and has an
// optional edge that is no requirement.
project::Lock diamondWithCycle() {
  project::Lock lock{.Version = 1};
  // The order is neither by title nor by dependency, and Alpha names G before B, so sorted output
  // can only come from the listing code. Echo has to stay last, because the next statement and a
  // test below reach it through `back()`.
  lock.Packages = {package("Delta", "D", false, {"A"}), package("Beta", "B", false, {"D"}),
                   package("Alpha", "A", true, {"G", "B"}), package("Gamma", "G", false, {"D"}),
                   package("Echo", "E", true, {"X"})};
  lock.Packages.back().Dependencies.push_back({.ProjectID = "B", .Required = false});
  return lock;
}

TEST(PackageListing, TableShowsWhatRequiresEachPackageInTitleOrder) {
  // The last column joins "direct" with the names of the packages that require the row's package.
  // Echo's optional edge to Beta does not count, so Beta lists only Alpha, and Echo's unknown
  // project X gets no row.
  EXPECT_EQ(PackageTable(diamondWithCycle()),
            "Packages (5)\n"
            "  Alpha     1.0     mod     " +
                lumvex::testing::ShownPath("mods/A.jar") +
                "     direct, Delta\n"
                "  Beta      1.0     mod     " +
                lumvex::testing::ShownPath("mods/B.jar") +
                "     Alpha\n"
                "  Delta     1.0     mod     " +
                lumvex::testing::ShownPath("mods/D.jar") +
                "     Beta, Gamma\n"
                "  Echo      1.0     mod     " +
                lumvex::testing::ShownPath("mods/E.jar") +
                "     direct\n"
                "  Gamma     1.0     mod     " +
                lumvex::testing::ShownPath("mods/G.jar") + "     Alpha\n");
}

// On a terminal the table has a header row and fits the width: the
// packages requiring one are shortened first, then columns go from the
// right, and last the lines are cut.
TEST(PackageListing, FittedTableKeepsWithinTheWidth) {
  const auto path = [](const std::string& id) { return lumvex::testing::ShownPath("mods/" + id + ".jar"); };
  struct Case {
    // The width given to the listing, also printed when a case fails so that the failing one can
    // be told apart.
    std::size_t columns;
    std::string table;
  };
  // The full row for Alpha is 61 characters wide, so 80 keeps it and 60 shortens it to "direct
  // +1". "Beta, Gamma" would end at 59 but is shortened along with it. The header "Required by"
  // also ends at 59, so at 50 that column goes and Path ends at 43. At 20, Type would end at 28
  // and goes too, leaving 19. At 5 the remaining lines are cut to five characters, but the
  // "Packages (5)" line is not.
  const Case cases[] = {
      {80,
       "Packages (5)\n"
       "  Name      Version     Type     Path           Required by\n"
       "  Alpha     1.0         mod      " +
           path("A") +
           "     direct, Delta\n"
           "  Beta      1.0         mod      " +
           path("B") +
           "     Alpha\n"
           "  Delta     1.0         mod      " +
           path("D") +
           "     Beta, Gamma\n"
           "  Echo      1.0         mod      " +
           path("E") +
           "     direct\n"
           "  Gamma     1.0         mod      " +
           path("G") + "     Alpha\n"},
      {60,
       "Packages (5)\n"
       "  Name      Version     Type     Path           Required by\n"
       "  Alpha     1.0         mod      " +
           path("A") +
           "     direct +1\n"
           "  Beta      1.0         mod      " +
           path("B") +
           "     Alpha\n"
           "  Delta     1.0         mod      " +
           path("D") +
           "     Beta +1\n"
           "  Echo      1.0         mod      " +
           path("E") +
           "     direct\n"
           "  Gamma     1.0         mod      " +
           path("G") + "     Alpha\n"},
      {50,
       "Packages (5)\n"
       "  Name      Version     Type     Path\n"
       "  Alpha     1.0         mod      " +
           path("A") +
           "\n"
           "  Beta      1.0         mod      " +
           path("B") +
           "\n"
           "  Delta     1.0         mod      " +
           path("D") +
           "\n"
           "  Echo      1.0         mod      " +
           path("E") +
           "\n"
           "  Gamma     1.0         mod      " +
           path("G") + "\n"},
      {20,
       "Packages (5)\n"
       "  Name      Version\n"
       "  Alpha     1.0\n"
       "  Beta      1.0\n"
       "  Delta     1.0\n"
       "  Echo      1.0\n"
       "  Gamma     1.0\n"},
      {5, "Packages (5)\n  Nam\n  Alp\n  Bet\n  Del\n  Ech\n  Gam\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FittedPackageTable(diamondWithCycle(), c.columns), c.table) << c.columns;
}

TEST(PackageListing, TreeMarksAPackageMetAgainInsteadOfRepeatingIt) {
  // Roots are the direct packages, and children come in title order. Delta is expanded under Beta
  // and only marked under Gamma; Alpha below Delta is marked as well, which is what ends the
  // cycle. X has no entry to take a name from, so its project ID is shown.
  EXPECT_EQ(PackageTree(diamondWithCycle()),
            "Alpha 1.0\n"
            "\u251c\u2500\u2500 Beta 1.0\n"
            "\u2502   \u2514\u2500\u2500 Delta 1.0\n"
            "\u2502       \u2514\u2500\u2500 Alpha 1.0 (*)\n"
            "\u2514\u2500\u2500 Gamma 1.0\n"
            "    \u2514\u2500\u2500 Delta 1.0 (*)\n"
            "Echo 1.0\n"
            "\u2514\u2500\u2500 X (not in lumvex.lock)\n");
}

TEST(PackageListing, TreeShowsAnOptionalDependencyNotInstalled) {
  project::Lock lock = diamondWithCycle();
  // Unlike the optional edge to B, which is in the lock and gets no line under Echo, this one
  // names a project the lock lacks. It is added after X but expected before it, so the edges are
  // sorted.
  lock.Packages.back().Dependencies.push_back({.ProjectID = "O", .VersionID = "Ov", .Required = false});
  const std::string tree = PackageTree(lock);
  // Echo is the last root, so the text from its name to the end is exactly its part of the tree.
  EXPECT_EQ(tree.substr(tree.find("Echo")),
            "Echo 1.0\n"
            "\u251c\u2500\u2500 O (optional, not installed)\n"
            "\u2514\u2500\u2500 X (not in lumvex.lock)\n");
}

TEST(PackageListing, JsonHoldsEveryPackageWithItsEdges) {
  const boost::json::value document = boost::json::parse(PackageJson(diamondWithCycle()));
  const auto& packages = document.at("packages").as_array();
  // Stops the test on a wrong count, since the fixed indexes below would otherwise read past the
  // end of the array.
  ASSERT_EQ(packages.size(), 5u);
  // The array is in title order: Delta is first in the lock but third here, and index 3 is Echo.
  // Packages that require one are given by name, while dependencies carry project IDs.
  EXPECT_EQ(packages[2].at("name"), "Delta");
  EXPECT_EQ(packages[2].at("required_by"), (boost::json::array{"Beta", "Gamma"}));
  EXPECT_EQ(packages[2].at("dependencies").at(0).at("project_id"), "A");
  EXPECT_EQ(packages[3].at("direct"), true);
}

// Each package's version type as the table shows it, and the address of a
// "url" package; a package outside Modrinth has no type.
TEST(PackageListing, JsonCarriesVersionTypesAndAddresses) {
  project::Lock lock = diamondWithCycle();
  // These indexes follow the lock, where 0 is Delta and 1 is Beta; the JSON read below is in title
  // order, with Beta at 1 and Delta at 2.
  lock.Packages[0].VersionType = "beta";
  lock.Packages[1].Source = project::Source::Url;
  lock.Packages[1].URL = "https://github.com/o/r/releases/download/v1/B.jar";
  const boost::json::value document = boost::json::parse(PackageJson(lock));
  const auto& packages = document.at("packages").as_array();
  struct Expected {
    std::string name, versionType, url;
  };
  // Alpha sets no version type and is expected as "release", whereas Beta, now from a plain
  // address, must have an empty one.
  const std::vector<Expected> expected = {{"Alpha", "release", ""},
                                          {"Beta", "", "https://github.com/o/r/releases/download/v1/B.jar"},
                                          {"Delta", "beta", ""}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(packages[i].at("name").as_string(), expected[i].name);
    EXPECT_EQ(packages[i].at("version_type").as_string(), expected[i].versionType) << expected[i].name;
    // `at()` throws on an absent key, so "url" has to be present, as an empty string, for the
    // Modrinth packages too.
    EXPECT_EQ(packages[i].at("url").as_string(), expected[i].url) << expected[i].name;
  }
}

}  // namespace
}  // namespace lumvex::cli
#include "support/shown_path.h"
