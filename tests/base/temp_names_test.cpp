#include "base/temp_names.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvex {
namespace {

// The names are on disk between runs: a later run, perhaps of another
// version, must know what an earlier one left.
TEST(TempNames, EachKindHasItsPrefix) {
  EXPECT_EQ(TempPrefix(TempKind::Download), ".lumvex-download-");
  EXPECT_EQ(TempPrefix(TempKind::Metadata), ".lumvex-metadata-");
  EXPECT_EQ(TempPrefix(TempKind::Backup), ".lumvex-backup-");
  EXPECT_EQ(TempPrefix(TempKind::CacheEntry), ".lumvex-cache-");
}

TEST(TempNames, RecoveryRemovesOnlyDownloadsAndFilesBeingWritten) {
  struct Case {
    std::string name;
    bool temporary;
    bool leftover;
  };
  const Case cases[] = {
      {".lumvex-download-a1b2c3d4e5", true, true},
      {".lumvex-metadata-a1b2c3d4e5", true, true},
      {".lumvex-backup-a1b2c3d4e5", true, false},  // the journal decides
      {".lumvex-cache-a1b2c3d4e5", true, false},
      {".lumvex-journal", true, false},
      {".lumvex-downloads", true, false},
      {"sodium.jar.lumvex-old", false, false},  // a user's file kept aside
      {".LUMVEX-download-a1b2c3d4e5", false, false},
      {"lumvex-download-a1b2c3d4e5", false, false},
      {"mods", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTemporaryName(c.name), c.temporary) << c.name;
    EXPECT_EQ(IsLeftover(c.name), c.leftover) << c.name;
  }
}

}  // namespace
}  // namespace lumvex
