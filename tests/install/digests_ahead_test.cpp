#include "install/digests_ahead.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "downloader/sha512.h"
#include "support/digest.h"
#include "support/temp_dir.h"

namespace lumvex::install {
namespace {

using testing::HexSHA512;

TEST(DigestsAhead, AnswersAsHashingTheFileNowWould) {
  testing::ProjectDir dir;
  std::filesystem::create_directory("mods");
  testing::WriteFile("mods/listed.jar", "listed");
  testing::WriteFile("mods/unlisted.jar", "unlisted");
  std::filesystem::create_directory("mods/folder.jar");
  const std::string listed = HexSHA512("listed");
  std::string upper = listed;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  digestsAhead digests({"mods/listed.jar", "./mods/gone.jar", "mods/folder.jar"});
  struct Case {
    std::string path;
    std::string expected;
    // Empty: an error, as downloader::MatchesSHA512 gives.
    std::optional<bool> matches;
  };
  const Case cases[] = {
      {"mods/listed.jar", listed, true},
      {"./mods/listed.jar", upper, true},
      {"mods/listed.jar", HexSHA512("other"), false},
      {"mods/listed.jar", "", false},
      {"mods/unlisted.jar", HexSHA512("unlisted"), true},
      {"mods/unlisted.jar", listed, false},
      {"mods/gone.jar", listed, std::nullopt},
      {"mods/folder.jar", listed, std::nullopt},
  };
  for (const Case& c : cases) {
    const Result<bool> answer = digests.Matches(c.path, c.expected);
    const Result<bool> now = downloader::MatchesSHA512(c.path, c.expected);
    ASSERT_EQ(answer.has_value(), c.matches.has_value()) << c.path;
    ASSERT_EQ(now.has_value(), c.matches.has_value()) << c.path;
    if (c.matches) {
      EXPECT_EQ(*answer, *c.matches) << c.path << " " << c.expected;
    } else {
      EXPECT_EQ(answer.error().Message(), now.error().Message()) << c.path;
      EXPECT_EQ(answer.error().IsNotExist(), now.error().IsNotExist()) << c.path;
    }
  }
  EXPECT_TRUE(digests.Matches("mods/gone.jar", listed).error().IsNotExist());
}

// The caller's checks and the thread ahead share the files: every file
// gets its own digest, in whatever order the checks come, and a run that
// ends before checking everything stops the thread.
TEST(DigestsAhead, EveryFileGetsItsOwnDigestWhoeverHashesIt) {
  testing::ProjectDir dir;
  std::filesystem::create_directory("mods");
  std::vector<std::string> paths;
  for (int i = 0; i < 64; ++i) {
    paths.push_back("mods/" + std::to_string(i) + ".jar");
    testing::WriteFile(paths.back(), std::string(64 * 1024, static_cast<char>('a' + i % 26)) + std::to_string(i));
  }
  {
    digestsAhead digests(paths);
    for (std::size_t k = 0; k < paths.size(); ++k) {
      // From both ends, so the checks meet files hashed ahead, files being
      // hashed and files not started.
      const std::size_t i = k % 2 == 0 ? k / 2 : paths.size() - 1 - k / 2;
      const std::string bytes = testing::ReadFile(paths[i]);
      EXPECT_TRUE(digests.Matches(paths[i], HexSHA512(bytes)).value()) << paths[i];
      EXPECT_FALSE(digests.Matches(paths[i], HexSHA512(bytes + "x")).value()) << paths[i];
    }
  }
  digestsAhead abandoned(paths);
}

}  // namespace
}  // namespace lumvex::install
