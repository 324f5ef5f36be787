/*
 * Checks the limits on nesting depth and header length that TOML text has to meet before it is
 * parsed. CheckTomlLimits is tried directly on a table of generated texts, each either accepted or
 * refused with an exact position. A last test sends an oversized header through DecodeManifest and
 * DecodeLock, to show that both apply the check and put their own file name in the message.
 */
#include "project/toml_limits.h"

#include <gtest/gtest.h>

#include <string>

#include "project/lock.h"
#include "project/manifest.h"

namespace lumvex::project {
namespace {

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

struct LimitCase {
  std::string name;
  std::string text;
  std::string error;  // empty: within the limits
};

class TomlLimitsTest : public ::testing::TestWithParam<LimitCase> {};

// Each case just inside a limit has a partner just beyond it, so a limit shifted by one fails in
// either direction.
TEST_P(TomlLimitsTest, RefusesOnlyTextsBeyondTheLimits) {
  const auto checked = CheckTomlLimits(GetParam().text, "lumvex.toml");
  if (GetParam().error.empty()) {
    EXPECT_TRUE(checked.has_value()) << checked.error().Message();
  } else {
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().Message(), GetParam().error);
  }
}

const std::string kTooDeep = "tables and values nest deeper than 64 levels";

// Positions mark the character that opens level 65. In a header of 65 keys that is the 64th dot,
// at column 1 + 2 * 64 = 129; for nested arrays it is the 65th bracket, at 4 + 65 = 69. A dotted
// key adds to its header: 33 header keys and 32 dots make 65, at column 64. Header length includes
// brackets and quotes, so 1022 letters in brackets fit exactly, while 1021 letters in quotes and
// brackets come to 1025 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TomlLimitsTest,
    ::testing::Values(
        LimitCase{"HeaderOf64Keys", "[" + repeated("a.", 63) + "a]\nx = 1\n", ""},
        LimitCase{"HeaderOf65Keys", "[" + repeated("a.", 64) + "a]\n", "lumvex.toml:1:129: " + kTooDeep},
        LimitCase{"HeaderOf40000Keys", "x = 1\n[" + repeated("a.", 39999) + "a]\n", "lumvex.toml:2:129: " + kTooDeep},
        LimitCase{"ArrayOfTablesHeader", "[[" + repeated("a.", 64) + "a]]\n", "lumvex.toml:1:130: " + kTooDeep},
        LimitCase{"DottedKeyUnderAHeader", "[t." + repeated("a.", 31) + "a]\n" + repeated("b.", 32) + "b = 1\n",
                  "lumvex.toml:2:64: " + kTooDeep},
        LimitCase{"NestedArrays", "x = " + repeated("[", 64) + repeated("]", 64) + "\n", ""},
        LimitCase{"TooManyNestedArrays", "x = " + repeated("[", 65) + repeated("]", 65) + "\n",
                  "lumvex.toml:1:69: " + kTooDeep},
        LimitCase{"NestedInlineTables", "x = " + repeated("{a=", 70) + "1" + repeated("}", 70) + "\n",
                  "lumvex.toml:1:197: " + kTooDeep},
        LimitCase{"ArraysOnManyLines", "x = [\n" + repeated("[1, 2],\n", 500) + "]\n[t]\n", ""},
        LimitCase{"LongHeader", "[" + repeated("a", 1022) + "]\n", ""},
        LimitCase{"TooLongHeader", "\xEF\xBB\xBF# \xC2\xA7\n[\"" + repeated("a", 1021) + "\"]\n",
                  "lumvex.toml:2:1: table header longer than 1024 bytes"},
        LimitCase{"DotsAndBracketsInStringsAndComments",
                  "a = '" + repeated("[.", 100) + "'\nb = \"" + repeated("{.\\\"", 100) + "\"\nc = \"\"\"\n" +
                      repeated("[.\"\n", 100) + "\"\"\"\nd = '''" + repeated("{'.", 100) + "''''\n# " +
                      repeated("[.", 100) + "\n[\"" + repeated(".", 100) + "\"]\n",
                  ""},
        LimitCase{"FloatsAndDatesAreNoKeys",
                  "x = [" + repeated("1.5, ", 100) + "]\nt = { " + repeated("a = 1.5, ", 100) +
                      "b = 1979-05-27T07:32:00.999 }\n",
                  ""}),
    [](const auto& instance) { return instance.param.name; });

// Every project file is checked before it is parsed.
TEST(TomlLimits, ProjectFilesBeyondTheLimitsAreRefusedByName) {
  const std::string header = "[" + repeated("a.", 39999) + "a]\n";
  const auto manifest = DecodeManifest("version = 1\n" + header, "lumvex.toml");
  ASSERT_FALSE(manifest.has_value());
  EXPECT_EQ(manifest.error().Message(), "lumvex.toml:2:129: " + kTooDeep);
  const auto lock = DecodeLock("version = 1\n" + header, "lumvex.lock");
  ASSERT_FALSE(lock.has_value());
  EXPECT_EQ(lock.error().Message(), "lumvex.lock:2:129: " + kTooDeep);
}

}  // namespace
}  // namespace lumvex::project
