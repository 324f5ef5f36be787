/*
 * Tests how InspectInstalledFile() sorts what lies at a recorded path into intact, changed,
 * missing or not a file. None of these states is an error: a missing file still gives a value.
 */
#include "install/installed_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/digest.h"
#include "support/symbolic_links.h"
#include "support/temp_dir.h"

namespace lumvex::install {
namespace {

TEST(InspectInstalledFile, TellsWhatIsAtThePath) {
  LUMVEX_SKIP_WITHOUT_SYMBOLIC_LINKS();
  testing::ProjectDir dir;
  testing::WriteFile("mod.jar", "bytes");
  std::filesystem::create_directory("dir.jar");
  std::filesystem::create_symlink("mod.jar", "link.jar");
  const std::string digest = testing::HexSHA512("bytes");
  struct Case {
    std::string path;
    std::string sha512;
    FileState state;
  };
  // link.jar points to mod.jar, whose bytes match the digest, and still counts as NotAFile: the
  // link itself is judged, not its target. A directory gives the same state.
  const Case cases[] = {
      {"mod.jar", digest, FileState::Intact},
      {"mod.jar", std::string(128, '0'), FileState::Changed},
      // A local package written by hand may record no digest.
      {"mod.jar", "", FileState::Intact},
      {"gone.jar", digest, FileState::Missing},
      {"dir.jar", digest, FileState::NotAFile},
      {"link.jar", digest, FileState::NotAFile},
  };
  for (const Case& c : cases) {
    const Result<FileState> state = InspectInstalledFile(c.path, c.sha512);
    ASSERT_TRUE(state.has_value()) << c.path << ": " << state.error().Message();
    EXPECT_EQ(*state, c.state) << c.path << " " << c.sha512;
  }
}

}  // namespace
}  // namespace lumvex::install
