/*
 * Checks the file digest against two known values, against the incremental hasher and on a missing
 * file, then checks the comparison built on it. Each test writes its input into its own temporary
 * directory. SHA512 returns the digest or an error, while MatchesSHA512 keeps a differing digest
 * (a false value) apart from a file that could not be read (an error).
 */
#include "downloader/sha512.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace lumvex::downloader {
namespace {

using testing::TempDir;
using testing::WriteFile;

constexpr std::string_view kAbcDigest =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
    "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
constexpr std::string_view kEmptyDigest =
    "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
    "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e";

TEST(SHA512, DigestsOfKnownFiles) {
  TempDir dir;
  WriteFile(dir.Path() / "abc", "abc");
  WriteFile(dir.Path() / "empty", "");
  EXPECT_EQ(SHA512((dir.Path() / "abc").string()), kAbcDigest);
  EXPECT_EQ(SHA512((dir.Path() / "empty").string()), kEmptyDigest);
}

TEST(SHA512, FileLargerThanOneReadMatchesOneShotDigest) {
  TempDir dir;
  std::string content;
  // Stops at the first size of at least 307217 bytes. The running numbers keep the content from
  // repeating, so a block lost, doubled or swapped between reads would change the digest.
  for (int i = 0; content.size() < 300 * 1024 + 17; ++i) content += std::to_string(i) + ",";
  WriteFile(dir.Path() / "big", content);
  SHA512Hasher whole;
  whole.Update(content);
  EXPECT_EQ(SHA512((dir.Path() / "big").string()), whole.HexDigest());
}

TEST(SHA512, MissingFileReportsDoesNotExist) {
  TempDir dir;
  const auto digest = SHA512((dir.Path() / "missing").string());
  ASSERT_FALSE(digest.has_value());
  EXPECT_TRUE(digest.error().IsNotExist());

  const auto matches = MatchesSHA512((dir.Path() / "missing").string(), kAbcDigest);
  ASSERT_FALSE(matches.has_value());
  EXPECT_TRUE(matches.error().IsNotExist());
}

TEST(SHA512, MatchesIgnoresCaseAndNeverMatchesEmpty) {
  TempDir dir;
  const std::string path = (dir.Path() / "abc").string();
  WriteFile(path, "abc");
  std::string upper(kAbcDigest);
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  struct Case {
    std::string expected;
    bool matches;
  };
  // The last case is the first half of the right digest: a prefix must not count as a match.
  for (const Case& c : std::vector<Case>{{std::string(kAbcDigest), true},
                                         {upper, true},
                                         {"", false},
                                         {std::string(kEmptyDigest), false},
                                         {std::string(kAbcDigest.substr(0, 64)), false}}) {
    const auto result = MatchesSHA512(path, c.expected);
    ASSERT_TRUE(result.has_value()) << c.expected;
    EXPECT_EQ(*result, c.matches) << c.expected;
  }
}

}  // namespace
}  // namespace lumvex::downloader
