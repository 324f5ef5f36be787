/*
 * Checks version comparison and the two range syntaxes with tables of text and expected answer.
 * The first test fixes how two versions order; the next two parse a range and ask the result
 * whether it contains a version. The last two cover text that the parsers must refuse and lists of
 * ranges where one match is enough.
 */
#include "jarmeta/version_range.h"

#include <gtest/gtest.h>

namespace lumvex::jarmeta {
namespace {

TEST(CompareVersions, OrdersAsTheLoadersDo) {
  struct Case {
    std::string_view a, b;
    int order;
  };
  // Parts compare as numbers, so 1.9 is below 1.10 and 010 beats 9. A missing part counts as zero,
  // a pre-release sorts below its release, and text after a plus sign does not count.
  for (const Case& c : std::initializer_list<Case>{
           {"1.20.1", "1.20.1", 0},
           {"1.20", "1.20.0", 0},
           {"1.9", "1.10", -1},
           {"1.20.1", "1.20", 1},
           {"010", "9", 1},
           {"1.0.0-beta", "1.0.0", -1},
           {"1.0.0-beta.2", "1.0.0-beta.10", -1},
           {"1.0.0-beta", "1.0.0-beta.1", -1},
           {"1.0.0-alpha", "1.0.0-beta", -1},
           {"1.0.0+build.7", "1.0.0+build.8", 0},
           {"0.15.11", "0.14.21", 1},
       }) {
    EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    // The swapped call must give the negated order, so a comparison that is right one way round
    // only still fails.
    EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
  }
}

struct RangeCase {
  std::string_view range, version;
  bool contains;
};

TEST(FabricRange, MatchesItsPredicates) {
  // A tilde holds the minor version: ~1.20.1 takes 1.20.6, but not 1.21, nor 1.20, which lies
  // under its floor. A caret lets the minor version rise, so ^0.15.0 takes 0.16.2. Predicates
  // parted by a space must hold together.
  for (const RangeCase& c : std::initializer_list<RangeCase>{
           {"*", "1.0", true},
           {"", "1.0", true},
           {"1.20.1", "1.20.1", true},
           {"1.20.1", "1.20.2", false},
           {"=1.20.1", "1.20.1", true},
           {">=1.20", "1.20.1", true},
           {">=1.21", "1.20.1", false},
           {">1.20.1", "1.20.1", false},
           {"<=1.20.1", "1.20.1", true},
           {"<1.20.1", "1.20.1", false},
           {">=1.20 <1.21", "1.20.6", true},
           {">=1.20 <1.21", "1.21", false},
           {"~1.20.1", "1.20.6", true},
           {"~1.20.1", "1.21", false},
           {"~1.20.1", "1.20", false},
           {"^0.15.0", "0.16.2", true},
           {"^1.2", "2.0", false},
           {"1.20.x", "1.20.4", true},
           {"1.20.x", "1.21", false},
           {"1.x", "1.21.1", true},
           {"x", "3.0", true},
       }) {
    auto range = ParseFabricRange(c.range);
    // ASSERT leaves the test here, because after a failed parse there is no range to ask.
    ASSERT_TRUE(range) << c.range << ": " << range.error().Message();
    EXPECT_EQ(range->Contains(c.version), c.contains) << c.range << " with " << c.version;
  }
}

TEST(MavenRange, MatchesItsIntervals) {
  // A square bracket includes its end, a round one leaves it out, and an empty end is open. A bare
  // 1.0 sets no bound, so it contains even 0.1.
  for (const RangeCase& c : std::initializer_list<RangeCase>{
           {"[1.20,1.21)", "1.20.1", true},
           {"[1.20,1.21)", "1.21", false},
           {"[1.20,1.21]", "1.21", true},
           {"(1.20,1.21)", "1.20", false},
           {"[47,)", "47.2.0", true},
           {"[47,)", "46.0.1", false},
           {"(,2.0]", "1.5", true},
           {"[1.0]", "1.0", true},
           {"[1.0]", "1.0.1", false},
           {"[1,2),[3,4)", "3.5", true},
           {"[1,2),[3,4)", "2.5", false},
           {"1.0", "0.1", true},
           {"*", "9", true},
           {"[,)", "0", true},
       }) {
    auto range = ParseMavenRange(c.range);
    ASSERT_TRUE(range) << c.range << ": " << range.error().Message();
    EXPECT_EQ(range->Contains(c.version), c.contains) << c.range << " with " << c.version;
  }
}

TEST(VersionRanges, RefuseWhatTheirSyntaxDoesNotAllow) {
  for (std::string_view text : {">=", ">=1..2", ">=1.x", "~a.b"}) {
    EXPECT_FALSE(ParseFabricRange(text)) << text;
  }
  // "(1.0)" is refused although "[1.0]" parses: a single version needs both ends included.
  for (std::string_view text : {"[1.0", "(1.0)", "[1,2,3]", "[1,2) x", "[1,2),", "[]"}) {
    EXPECT_FALSE(ParseMavenRange(text)) << text;
  }
}

TEST(VersionRanges, AnyOfSeveralIsEnough) {
  EXPECT_EQ(MeetsAny(RangeSyntax::Fabric, {"1.19.x", "1.20.x"}, "1.20.4"), true);
  EXPECT_EQ(MeetsAny(RangeSyntax::Fabric, {"1.19.x", "1.20.x"}, "1.21"), false);
  // An empty list sets no condition, so the version meets it.
  EXPECT_EQ(MeetsAny(RangeSyntax::Maven, {}, "1.21"), true);
  EXPECT_FALSE(MeetsAny(RangeSyntax::Maven, {"[1"}, "1.21"));
}

}  // namespace
}  // namespace lumvex::jarmeta
