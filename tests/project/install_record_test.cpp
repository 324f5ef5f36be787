#include "project/install_record.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvex::project {
namespace {

// The record's digest is what makes a file lumvex's to replace or remove:
// one that is no digest is refused, naming the file.
TEST(InstallRecord, AFileWithoutAFullDigestIsRefused) {
  const auto record = [](const std::string& sha512) {
    return DecodeInstallRecord(
        "version = 1\n\n[[file]]\npath = 'mods/a.jar'\nsha512 = '" + sha512 + "'\nproject_id = 'A'\n",
        ".lumvex/installed.toml");
  };
  const auto valid = record(std::string(128, '0'));
  ASSERT_TRUE(valid.has_value()) << valid.error().Message();
  EXPECT_EQ(valid->Files.at(0).SHA512, std::string(128, '0'));
  for (const std::string& digest : {std::string(), std::string(40, 'a'), std::string(127, 'a') + "z"}) {
    const auto refused = record(digest);
    ASSERT_FALSE(refused.has_value()) << digest;
    EXPECT_EQ(refused.error().Message(),
              ".lumvex/installed.toml:3:1: file \"mods/a.jar\": sha512 is not 128 hexadecimal digits");
  }
}

}  // namespace
}  // namespace lumvex::project
